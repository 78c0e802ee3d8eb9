#!/usr/bin/env bash
# The edit view while a document plays: a script opens a file made by sox, slides the view out,
# starts Play, presses Zoom In while it plays, stops, drags over the waveform and reads the
# selection back in the Cursor & Selection dialog. The picture could not be rebuilt during play,
# so the view keeps its range and the selection is the frames under the drag in the picture
# shown. Headless and under Xvfb in the SDL2 window.
#   programs/recorder-editview-play.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-editview-play sox
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The view "Pro" lies at (100, 298) of the screen; its waveform area is (3, 20)-(320, 115) and
# Zoom In is the button at (248, 150)-(285, 166). 44100 frames show 140 to a column: x 50 is
# frame 47 x 140 = 6580, x 150 frame 147 x 140 = 20580.
run_one() {  # MODE DIR
  local name="$1" dir="$2"
  mkdir -p "$dir/machine/C/SND"
  sox -D -n -r 22050 -c 1 -b 16 "$dir/machine/C/SND/TEST.WAV" synth 2 sine 440 sine 1330 gain -3
  cat >"$dir/script.txt" <<'SCRIPT'
start WAVEDECK C:\SND\TEST.WAV
wait idle
click 397 431
advance 1000
wait idle
command "PX-4100 Recorder" 101
advance 200
click 366 455
advance 200
command "PX-4100 Recorder" 102
wait idle
drag 150 358 250 358
wait idle
command "PX-4100 Recorder" 2140
wait idle
expect-control 106 6580
expect-control 108 20580
dialog-click 2
wait idle
quit
SCRIPT
  run_pxrun recorder-editview-play "$name" "$dir" --script "$dir/script.txt"
  echo "recorder-editview-play ($name): frames 6580..20580 selected under the drag after Zoom In during play"
}

for_each_mode recorder-editview-play run_one
