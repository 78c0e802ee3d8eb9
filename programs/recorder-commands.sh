#!/usr/bin/env bash
# The recorder's commands reach it through a script that names its window class in quotes:
# 1081 starts the mixer, 1075 (Switch To) the task list, and 106 starts a recording whose
# Record button shows the same lit picture as one started by a click.
#   programs/recorder-commands.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-commands sox compare
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/machine/C/SND"
sox -n -r 22050 -c 1 -b 8 "$work/machine/C/SND/A.WAV" synth 1 sine 440

# Record sits at (464, 428) on the screen and Stop at (501, 428) (the panel at (30, 291)).
cat >"$work/commands.txt" <<SCRIPT
start WAVEDECK C:\\SND\\A.WAV
wait idle
screenshot $work/idle.png
command "PX-4100 Recorder" 1081
wait idle
expect-window zvMixerWClass
command "PX-4100 Recorder" 1075
wait idle
expect-log "kind":"taskman"
command "PX-4100 Recorder" 106
advance 500
screenshot $work/by-command.png
click 501 428
wait idle
click 464 428
advance 500
screenshot $work/by-click.png
click 501 428
wait idle
command "PX-4100 Recorder" 1060
answer no
wait idle
quit
SCRIPT
"$pxrun" --headless --machine "$work/machine" --script "$work/commands.txt"

record="45x32+442+412"  # the Record button
differ() { [ "$(compare -metric AE -crop "$record" "$1" "$2" null: 2>&1)" != 0 ]; }
if ! differ "$work/idle.png" "$work/by-click.png"; then
  echo "recorder-commands: a click-started recording does not light Record" >&2
  exit 1
fi
if differ "$work/by-command.png" "$work/by-click.png"; then
  echo "recorder-commands: Record looks different when the recording was started by command" >&2
  exit 1
fi
echo "recorder-commands: mixer and task list started, Record lit alike by command and by click"
