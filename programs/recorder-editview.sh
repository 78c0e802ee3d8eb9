#!/usr/bin/env bash
# The edit view as a person uses it: a script opens a file made by sox, clicks the panel's
# edit-view button and lets the view slide out, drags a selection over the waveform, zooms to
# it and plays it to the wave-out sink, taking a screenshot while it plays. python3 checks that
# the sink holds the selected frames but the last; ImageMagick finds the red position line and
# the inverted band in the screenshot. Headless and under Xvfb in the SDL2 window.
#   programs/recorder-editview.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-editview sox python3 convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The view "Pro" lies at (100, 298) of the screen; its waveform area is (3, 20)-(320, 115).
# 44100 frames show 140 to a column: x 50 is frame 47 x 140, x 150 frame 147 x 140.
write_script() {
  cat >"$1" <<'SCRIPT'
start WAVEDECK C:\SND\TEST.WAV
wait idle
# The panel's edit-view button; the animation takes seven steps of 100 ms.
click 397 431
advance 1000
wait idle
drag 150 358 250 358
wait idle
# Zoom to selection, then play the selection.
click 200 455
wait idle
click 246 455
advance 300
screenshot SHOT
advance 3000
wait idle
quit
SCRIPT
  sed -i "s|SHOT|$2|" "$1"
}

check() {
  local name="$1" dir="$2"
  python3 - "$dir/original.wav" "$dir/sink.wav" "$name" <<'PY'
import sys, wave
original, sink, name = sys.argv[1:4]
with wave.open(original) as w:
    frames = w.readframes(w.getnframes())
with wave.open(sink) as w:
    played = w.readframes(w.getnframes())
first, last = 47 * 140, 147 * 140
wanted = frames[first * 2:last * 2]
if played != wanted:
    sys.exit(f"recorder-editview ({name}): the sink holds {len(played) // 2} frames, not frames {first}..{last - 1}")
print(f"recorder-editview ({name}): frames {first}..{last - 1} played")
PY
  # Colours of the waveform area (y 20..114 of the view) in the screenshot.
  local pixels="$dir/pixels.txt"
  convert "$dir/shot.png" -crop 316x95+103+318 +repage txt:- >"$pixels"
  local red inverted
  red=$(grep -c '#FF0000' "$pixels" || true)
  inverted=$(grep -c '#3F3F3F' "$pixels" || true)
  # One full column of red: the position line.
  if ! awk -F'[,:]' '/#FF0000/ { n[$1]++ } END { for (x in n) if (n[x] == 95) found = 1; exit !found }' "$pixels"; then
    echo "recorder-editview ($name): no red position line in the view ($red red pixels)" >&2
    return 1
  fi
  if [ "$inverted" -lt 5000 ]; then
    echo "recorder-editview ($name): the selection band is not inverted ($inverted inverted grey pixels)" >&2
    return 1
  fi
  echo "recorder-editview ($name): position line and inverted band in the screenshot"
}

run_one() {  # MODE DIR
  local name="$1" dir="$2"
  mkdir -p "$dir/machine/C/SND"
  sox -D -n -r 22050 -c 1 -b 16 "$dir/original.wav" synth 2 sine 440 sine 1330 gain -3
  cp "$dir/original.wav" "$dir/machine/C/SND/TEST.WAV"
  write_script "$dir/script.txt" "$dir/shot.png"
  run_pxrun recorder-editview "$name" "$dir" --wave-out "$dir/sink.wav" --script "$dir/script.txt"
  check "$name" "$dir"
}

for_each_mode recorder-editview run_one
