#!/usr/bin/env bash
# The CD player on a disc with gaps and a data track between audio tracks: one raw BIN made by
# sox and python3 holds track 1 (4 s, then a POSTGAP), track 2 (12 s after a PREGAP), track 3
# (7 s after a second of INDEX 00), track 4 (MODE1/2352: a second of INDEX 00, its pregap,
# then 5 s, all random bytes, as a mixed-mode rip keeps a data track's pregap) and track 5
# (6 s). Intro, normal play, shuffle (repeat off) and a keypad selection of track 4 each play
# it into --cd-out; python3 then walks every file against the BIN: no run of track 4's bytes
# (its pregap included) anywhere, every intro stretch inside its own track and at most 10 s,
# and track 5 played by normal play and by shuffle. Headless, then the same under Xvfb in the
# SDL2 window.
#   programs/discdeck-tracks.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools discdeck-tracks sox python3
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT

# Raw little-endian 16-bit stereo noise of SECONDS, appended to the BIN.
noise() {
  sox -R -r 44100 -c 2 -n -t raw -e signed -b 16 -L - synth $((588 * 75 * $1))s "$2" vol "$3" >>"$4"
}

make_disc() {
  local d="$1/discs"
  mkdir -p "$d"
  local bin="$d/TRACKS.BIN"
  noise 4 whitenoise 0.5 "$bin"       # track 1: 0-4 s of the BIN
  noise 12 pinknoise 0.5 "$bin"       # track 2: 4-16 s
  noise 1 brownnoise 0.3 "$bin"       # track 3's INDEX 00: 16-17 s
  noise 7 brownnoise 0.6 "$bin"       # track 3: 17-24 s
  python3 - "$bin" <<'PY'
import random, sys
random.seed(4)
with open(sys.argv[1], 'ab') as f:   # track 4: its pregap 24-25 s, its data 25-30 s
    f.write(random.randbytes(2352 * 75 * 6))
PY
  noise 6 whitenoise 0.3 "$bin"       # track 5: 30-36 s
  cat >"$d/TRACKS.CUE" <<CUE
FILE "TRACKS.BIN" BINARY
  TRACK 01 AUDIO
    INDEX 01 00:00:00
    POSTGAP 00:01:00
  TRACK 02 AUDIO
    PREGAP 00:02:00
    INDEX 01 00:04:00
  TRACK 03 AUDIO
    INDEX 00 00:16:00
    INDEX 01 00:17:00
  TRACK 04 MODE1/2352
    INDEX 00 00:24:00
    INDEX 01 00:25:00
  TRACK 05 AUDIO
    INDEX 01 00:30:00
CUE
}

# The four runs: each starts the player on the disc, does one thing and quits.
write_scripts() {
  local dir="$1"
  printf 'start DISCDECK\nwait idle\ncommand zvCDPlayer 202\nadvance 60000\nquit\n' >"$dir/intro.txt"
  printf 'start DISCDECK\nwait idle\ncommand zvCDPlayer 246\nadvance 60000\nquit\n' >"$dir/normal.txt"
  printf 'start DISCDECK\nwait idle\ncommand zvCDPlayer 201\nadvance 90000\nquit\n' >"$dir/shuffle.txt"
  cat >"$dir/keypad.txt" <<SCRIPT
start DISCDECK
wait idle
command zvCDPlayer 246
advance 1500
command zvCDPlayer 104
expect-box This track is either data track or damaged.
answer ok
advance 1500
command zvCDPlayer 247
quit
SCRIPT
}

check_runs() {
  local name="$1" dir="$2"
  python3 - "$dir/discs/TRACKS.BIN" "$dir" "$name" <<'PY'
import sys, wave
disc, folder, name = open(sys.argv[1], 'rb').read(), sys.argv[2], sys.argv[3]
SECOND = 2352 * 75
# Each audio track's own bytes in the BIN (from its INDEX 01 to the next track's INDEX 00 or 01).
own = {1: (0, 4 * SECOND), 2: (4 * SECOND, 16 * SECOND), 3: (17 * SECOND, 24 * SECOND), 5: (30 * SECOND, 36 * SECOND)}
data = (24 * SECOND, 30 * SECOND)   # track 4 with its pregap

def fail(why):
    sys.exit(f"discdeck-tracks ({name}): {why}")

def stretches(run):
    """The output's stretches of sound as (BIN byte, bytes); silence (the probes, the gaps) skipped."""
    out = wave.open(f"{folder}/{run}.wav")
    if out.getparams()[:3] != (2, 2, 44100):
        fail(f"the {run} file is {out.getparams()}, not 44.1 kHz 16-bit stereo")
    played = out.readframes(out.getnframes())
    # No run of track 4: every 32 bytes at a stereo frame of track 4, looked for in the output.
    chunks = {disc[i:i + 32] for i in range(data[0], data[1] - 32, 4)}
    for p in range(0, len(played) - 32, 4):
        if played[p:p + 32] in chunks:
            fail(f"the {run} file holds track 4's data at byte {p}")
    pos, found = 0, []
    while pos < len(played):
        if played[pos:pos + 4] == bytes(4):
            pos += 4
            continue
        start = disc.find(played[pos:pos + 2352])
        while start >= 0 and start % 4:
            start = disc.find(played[pos:pos + 2352], start + 1)
        if start < 0:
            fail(f"the {run} sound at byte {pos} is not in the BIN")
        length = 0
        while played[pos + length:pos + length + 2352] == disc[start + length:start + length + 2352] and \
                pos + length + 2352 <= len(played):
            length += 2352
        while pos + length < len(played) and start + length < len(disc) and played[pos + length] == disc[start + length]:
            length += 1
        length -= length % 4
        if start < data[1] and start + length > data[0]:
            fail(f"the {run} stretch at BIN byte {start} runs into track 4")
        found.append((start, length))
        pos += max(length, 4)
    return found

def track_of(start):
    return next((t for t, (a, b) in own.items() if a <= start < b), None)

def seconds(stretch):
    return f"{stretch[0] / SECOND:.2f}-{(stretch[0] + stretch[1]) / SECOND:.2f} s"

intro = stretches("intro")
if [track_of(s) for s, _ in intro] != [1, 2, 3, 5]:
    fail(f"intro played {[seconds(s) for s in intro]}, not tracks 1, 2, 3 and 5")
for stretch in intro:
    a, b = own[track_of(stretch[0])]
    if stretch[0] + stretch[1] > b or stretch[1] > 10 * SECOND:
        fail(f"the intro stretch {seconds(stretch)} leaves its track ({a / SECOND:.0f}-{b / SECOND:.0f} s) or passes 10 s")
for run in ("normal", "shuffle"):
    played = stretches(run)
    tracks = {track_of(s) for s, _ in played}
    if 5 not in tracks:
        fail(f"{run} play never reached track 5: {[seconds(s) for s in played]}")
    if run == "shuffle" and tracks != {1, 2, 3, 5}:
        fail(f"shuffle started tracks {sorted(t for t in tracks if t)}, not 1, 2, 3 and 5")
    print(f"discdeck-tracks ({name}): {run} play: {[seconds(s) for s in played]}")
keypad = stretches("keypad")
if [track_of(s) for s, _ in keypad] != [1]:
    fail(f"the keypad run played {[seconds(s) for s in keypad]}, not track 1 alone")
print(f"discdeck-tracks ({name}): intro: {[seconds(s) for s in intro]}; no byte of track 4 in any run")
PY
}

run_mode() {
  local mode="$1" dir="$2" run
  make_disc "$dir"
  write_scripts "$dir"
  for run in intro normal shuffle keypad; do
    rm -rf "$dir/machine"
    run_pxrun discdeck-tracks "$mode" "$dir" --cd "$dir/discs/TRACKS.CUE" --cd-out "$dir/$run.wav" --script "$dir/$run.txt"
  done
  check_runs "$mode" "$dir"
}

for_each_mode discdeck-tracks run_mode
