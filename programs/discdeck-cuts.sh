#!/usr/bin/env bash
# The CD player's sound across cuts: a script plays a disc of sox-made noise (one raw BIN of
# three tracks) and cuts it at odd milliseconds with Next, Previous, Pause, Play while playing,
# Stop, an eject and a second insert, playing on after each. python3 then walks the drive's
# file: every stretch of sound must be found in the BIN bit for bit, starting at a CD frame
# (2352 bytes), and must hold whole stereo frames, so that nothing after a cut is shifted.
# Play after Pause and Play while playing go on at the very byte where the sound stopped:
# that stretch runs on unbroken, nothing heard twice and nothing skipped. Headless, then the
# same under Xvfb in the SDL2 window with SDL's dummy audio driver.
#   programs/discdeck-cuts.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools discdeck-cuts sox python3
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

make_disc() {
  local d="$1/discs"
  mkdir -p "$d"
  # Three tracks of 6 s of distinct noise, raw little-endian 16-bit stereo (588 samples a frame).
  local kind
  for kind in whitenoise pinknoise brownnoise; do
    sox -R -r 44100 -c 2 -n -t raw -e signed -b 16 -L - synth $((588 * 75 * 6))s "$kind" vol 0.5 >>"$d/NOISE.BIN"
  done
  cat >"$d/NOISE.CUE" <<CUE
FILE "NOISE.BIN" BINARY
  TRACK 01 AUDIO
    INDEX 01 00:00:00
  TRACK 02 AUDIO
    INDEX 01 00:06:00
  TRACK 03 AUDIO
    INDEX 01 00:12:00
CUE
}

write_script() {
  cat >"$1/cuts.txt" <<SCRIPT
start DISCDECK
wait idle
command zvCDPlayer 246
advance 1333
command zvCDPlayer 242
advance 777
command zvCDPlayer 241
advance 1111
command zvCDPlayer 245
advance 503
command zvCDPlayer 246
advance 601
command zvCDPlayer 246
advance 408
command zvCDPlayer 247
advance 251
command zvCDPlayer 246
advance 1597
eject
advance 2500
insert-disc $1/discs/NOISE.CUE
advance 2500
command zvCDPlayer 242
command zvCDPlayer 246
advance 1203
command zvCDPlayer 247
quit
SCRIPT
}

check_run() {
  local name="$1" dir="$2"
  python3 - "$dir/discs/NOISE.BIN" "$dir/cd.wav" "$name" <<'PY'
import sys, wave
disc = open(sys.argv[1], 'rb').read()
out, name = wave.open(sys.argv[2]), sys.argv[3]
if out.getparams()[:3] != (2, 2, 44100):
    sys.exit(f"discdeck-cuts ({name}): the drive's file is {out.getparams()}, not 44.1 kHz 16-bit stereo")
played = out.readframes(out.getnframes())
if len(played) % 4:
    sys.exit(f"discdeck-cuts ({name}): the drive's file ends inside a stereo frame")
pos, stretches, runs = 0, [], []
while pos < len(played):
    if played[pos:pos + 4] == bytes(4):   # the muted probes and the stops give silence
        pos += 4
        continue
    needle = played[pos:pos + 2352]
    start = disc.find(needle)
    while start >= 0 and start % 2352:
        start = disc.find(needle, start + 1)
    if start < 0:
        sys.exit(f"discdeck-cuts ({name}): the sound at byte {pos} of the file does not start at a frame of the BIN")
    run = 0
    while pos + run < len(played) and start + run < len(disc) and played[pos + run] == disc[start + run]:
        run += 1
    if run % 4 and pos + run < len(played):
        sys.exit(f"discdeck-cuts ({name}): the stretch from frame {start // 2352} ends inside a stereo frame")
    stretches.append((start // 2352, run // 2352))
    runs.append(run - run % 4)
    pos += run - run % 4
# Play, Next, Previous (with Pause, Play, and Play again while playing), Play after Stop,
# Play after the second insert.
if len(stretches) != 5:
    sys.exit(f"discdeck-cuts ({name}): {len(stretches)} stretches of sound {stretches}, not the five plays "
             "(a resume that repeats or skips sound breaks its stretch in two)")
# The Previous stretch lasts its three plays: 1111 + 601 + 408 ms.
resumed_ms = runs[2] / 176.4
if not 2100 <= resumed_ms <= 2160:
    sys.exit(f"discdeck-cuts ({name}): the stretch through Pause and Play lasts {resumed_ms:.1f} ms, not 2120")
print(f"discdeck-cuts ({name}): {len(stretches)} stretches (BIN frame, frames) all found: {stretches}; "
      f"the one through Pause and Play runs {runs[2]} bytes unbroken")
PY
}

run_mode() {
  local mode="$1" dir="$2"
  make_disc "$dir"
  write_script "$dir"
  run_pxrun discdeck-cuts "$mode" "$dir" --cd "$dir/discs/NOISE.CUE" --cd-out "$dir/cd.wav" --script "$dir/cuts.txt"
  check_run "$mode" "$dir"
}

for_each_mode discdeck-cuts run_mode
