#!/usr/bin/env bash
# The CD player plays a disc into a file: a script starts DISCDECK with a disc of three WAV
# tracks made by sox, skips twice to track 3, plays, ejects, inserts a second disc (one raw
# BIN with a MODE1/2352 data track 1 written by python3 and two sox tracks) and takes a
# screenshot. The drive's audio must hold track 3's samples from frame 5 on right after the
# last probe's five muted frames, and the screenshot the player's panel. The same script runs headless and under
# Xvfb in the SDL2 window with SDL's dummy audio driver.
#   programs/discdeck-play.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools discdeck-play sox python3 convert
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

make_discs() {
  local d="$1/discs"
  mkdir -p "$d"
  # Three tracks of distinct seeded noise; lengths in samples (588 a frame).
  sox -R -r 44100 -c 2 -n -b 16 "$d/T1.WAV" synth $((588 * 75 * 4))s whitenoise vol 0.3
  sox -R -r 44100 -c 2 -n -b 16 "$d/T2.WAV" synth $((588 * 75 * 3))s pinknoise vol 0.3
  sox -R -r 44100 -c 2 -n -b 16 "$d/T3.WAV" synth $((588 * 75 * 5))s brownnoise vol 0.3
  cat >"$d/WAVES.CUE" <<CUE
FILE "T1.WAV" WAVE
  TRACK 01 AUDIO
    INDEX 01 00:00:00
FILE "T2.WAV" WAVE
  TRACK 02 AUDIO
    INDEX 01 00:00:00
FILE "T3.WAV" WAVE
  TRACK 03 AUDIO
    INDEX 01 00:00:00
CUE
  # One raw BIN: a two-second data track, then two audio tracks as raw little-endian samples.
  python3 - "$d/DATA.BIN" <<'PY'
import sys
sync = bytes([0]) + bytes([0xFF]) * 10 + bytes([0])
with open(sys.argv[1], 'wb') as f:
    for sector in range(150):
        body = bytes(((sector + i) * 7) & 0xFF for i in range(2352 - 16))
        f.write(sync + bytes([0, 2, sector % 75, 1]) + body)
PY
  sox -R -r 44100 -c 2 -n -t raw -e signed -b 16 -c 2 -r 44100 -L - synth $((588 * 75 * 3))s sine 440 vol 0.3 >>"$d/DATA.BIN"
  sox -R -r 44100 -c 2 -n -t raw -e signed -b 16 -c 2 -r 44100 -L - synth $((588 * 75 * 3))s sine 660 vol 0.3 >>"$d/DATA.BIN"
  cat >"$d/DATA.CUE" <<CUE
FILE "DATA.BIN" BINARY
  TRACK 01 MODE1/2352
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 01 00:02:00
  TRACK 03 AUDIO
    INDEX 01 00:05:00
CUE
}

write_script() {
  cat >"$1/play.txt" <<SCRIPT
start DISCDECK
wait idle
command zvCDPlayer 242
command zvCDPlayer 242
command zvCDPlayer 246
advance 1500
eject
advance 2500
insert-disc $1/discs/DATA.CUE
advance 2500
screenshot $1/panel.png
quit
SCRIPT
}

check_run() {
  local name="$1" dir="$2"
  python3 - "$dir/discs/T3.WAV" "$dir/cd.wav" "$name" <<'PY'
import sys, wave
track, out, name = wave.open(sys.argv[1]), wave.open(sys.argv[2]), sys.argv[3]
if out.getparams()[:3] != (2, 2, 44100):
    sys.exit(f"discdeck-play ({name}): the drive's file is {out.getparams()}, not 44.1 kHz 16-bit stereo")
played = out.readframes(out.getnframes())
samples = track.readframes(track.getnframes())
frame5 = samples[5 * 2352:]
start = played.rfind(frame5[:4 * 2352])
if start < 0:
    sys.exit(f"discdeck-play ({name}): track 3 from frame 5 is not in the drive's audio")
run = 0
while start + run < len(played) and run < len(frame5) and played[start + run] == frame5[run]:
    run += 1
if run < 2352 * 75:
    sys.exit(f"discdeck-play ({name}): only {run} bytes of track 3 follow its frame 5")
# Before it, the last probe played frames 0 to 5 of track 3 with the CD line muted: silence.
if start < 5 * 2352 or any(played[start - 5 * 2352:start]):
    sys.exit(f"discdeck-play ({name}): no muted probe of five frames comes just before track 3")
print(f"discdeck-play ({name}): {run // 2352} frames of track 3 played from frame 5 after its muted probe")
PY
  local colours
  colours="$(convert "$dir/panel.png" -crop 577x149+30+142 +repage -format %k info:)"
  echo "discdeck-play ($name): the panel shows $colours colours"
  [ "$colours" -ge 16 ] || { echo "discdeck-play ($name): no panel in the screenshot" >&2; exit 1; }
}

run_mode() {
  local mode="$1" dir="$2"
  make_discs "$dir"
  write_script "$dir"
  run_pxrun discdeck-play "$mode" "$dir" --cd "$dir/discs/WAVES.CUE" --cd-out "$dir/cd.wav" --script "$dir/play.txt"
  check_run "$mode" "$dir"
}

# No sound device: the player plays on (its window stays up) and the drive's audio still goes
# to --cd-out.
without_sound() {
  local dir="$work/nosound"
  mkdir -p "$dir"
  make_discs "$dir"
  cat >"$dir/silent.txt" <<SCRIPT
start DISCDECK
wait idle
command zvCDPlayer 246
advance 1500
expect-window zvCDPlayer
quit
SCRIPT
  run_pxrun_without_sound discdeck-play "$dir" --cd "$dir/discs/WAVES.CUE" --script "$dir/silent.txt"
  write_script "$dir"
  run_pxrun_without_sound discdeck-play "$dir" --cd "$dir/discs/WAVES.CUE" --cd-out "$dir/cd.wav" --script "$dir/play.txt"
  check_run "no sound device" "$dir"
  echo "discdeck-play: without a sound device the player stayed up and --cd-out captured"
}

for_each_mode discdeck-play run_mode
without_sound
