#!/usr/bin/env bash
# The level meter shows what comes in while recording: a script records 700 ms of silence made
# by sox, and in a second run 700 ms of a full-scale square wave, and takes a screenshot at the
# end of each take. Compared cell by cell with the panel before the take, the 24 cells of each
# meter are all unlit for the silence and all lit for the square. Each take is then saved and
# must be the input's first frames.
#   programs/recorder-meter.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-meter sox python3 convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
limit_pxrun 120

# Made at the recording's rate, so no resampling rounds the square's corners off.
sox -D -r 44100 -c 2 -n -b 16 "$work/silence.wav" trim 0 3
sox -D -r 44100 -c 2 -n -b 16 "$work/square.wav" synth 3 square 441

# A new document of 44.1 kHz, stereo, 16 bits records: its transfer blocks of 65,530 bytes
# last 371.5 ms, so the second block, which holds the position at 700 ms, began between two of
# the input device's 20 ms fills. The panel at (30, 291): Record (464, 428), Stop (501, 428).
# The meters' cells are 6 pixels apart from x 164, the left meter's row at y 329 and the right
# one's at y 345.
lit_cells() {  # IDLE.png TAKE.png: the cells of each meter that differ from the idle panel
  python3 - "$1" "$2" <<'PY'
import subprocess, sys
def row(png, y):
    out = subprocess.run(["convert", png, "-crop", f"144x1+164+{y}", "+repage", "-depth", "8", "rgb:-"],
                         check=True, capture_output=True).stdout
    return [out[3 * (6 * cell + 2):3 * (6 * cell + 2) + 3] for cell in range(24)]
idle, take = sys.argv[1], sys.argv[2]
print(" ".join(str(sum(a != b for a, b in zip(row(idle, y), row(take, y)))) for y in (329, 345)))
PY
}

step() {  # MODE DIR
  local mode="$1" dir="$2" input cells expected
  for input in silence square; do
    mkdir -p "$dir/$input/machine/C/SND"
    cat >"$dir/$input/script.txt" <<SCRIPT
start WAVEDECK
wait idle
command "PX-4100 Recorder" 1010
wait idle
dialog-click 103
dialog-click 106
dialog-click 109
dialog-click 1
wait idle
screenshot $dir/$input/idle.png
click 464 428
advance 700
screenshot $dir/$input/take.png
click 501 428
wait idle
command "PX-4100 Recorder" 1050
wait idle
dialog-click 1
wait idle
dialog-set 1152 c:\\snd\\take.wav
dialog-click 1
wait idle
quit
SCRIPT
    run_pxrun recorder-meter "$mode" "$dir/$input" --wave-in "$work/$input.wav" --script "$dir/$input/script.txt"
    cells="$(lit_cells "$dir/$input/idle.png" "$dir/$input/take.png")"
    if [ "$input" = silence ]; then expected="0 0"; else expected="24 24"; fi
    [ "$cells" = "$expected" ] || {
      echo "recorder-meter ($mode): recording $input lights $cells cells of the meters, not $expected" >&2
      exit 1
    }
    python3 - "$work/$input.wav" "$dir/$input/machine/C/SND/TAKE.WAV" "$input" <<'PY'
import sys, wave
source, take = wave.open(sys.argv[1]), wave.open(sys.argv[2])
frames = take.getnframes()
if frames == 0:
    sys.exit(f"recorder-meter: the {sys.argv[3]} take is empty")
if take.getsampwidth() != 2 or take.getnchannels() != 2 or take.getframerate() != source.getframerate():
    sys.exit(f"recorder-meter: the {sys.argv[3]} take is {take.getparams()}")
if take.readframes(frames) != source.readframes(frames):
    sys.exit(f"recorder-meter: the {sys.argv[3]} take is not the input's first {frames} frames")
PY
    echo "recorder-meter ($mode): $input lights $cells cells of the two meters; the take is the input"
  done
}

for_each_mode recorder-meter step
