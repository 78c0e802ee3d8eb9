#!/usr/bin/env bash
# A conversion whose result cannot be held, as a person meets it: a script opens a 100 Hz 8-bit
# mono file made by sox, asks Convert To (2130) for 48 kHz in the dialog's user rate, and gets
# the message that there is no room; the panel still shows 0.100 kHz and Close asks nothing,
# so the document is as it was, and the file on disk is unchanged. 8,947,849 frames at 100 Hz
# make 4,294,967,520 at 48 kHz, more than a frame count holds. Headless and under Xvfb in the
# SDL2 window.
#   programs/recorder-limits.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-limits sox soxi cmp
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run_one() {  # MODE DIR
  local name="$1" dir="$2"
  mkdir -p "$dir/machine/C/SND"
  # sox synthesises slowly at 100 Hz: the samples are made at 8 kHz and written at 100 Hz.
  local raw=(-t raw -c 1 -b 8 -e unsigned-integer)
  sox -D -n -r 8000 "${raw[@]}" "$dir/tone.raw" synth 1118.49 sine 560 gain -3
  sox -D -r 100 "${raw[@]}" "$dir/tone.raw" "$dir/original.wav" trim 0 8947849s
  if [ "$(soxi -s "$dir/original.wav")" != 8947849 ]; then
    echo "recorder-limits ($name): sox did not make 8,947,849 frames" >&2
    return 1
  fi
  cp "$dir/original.wav" "$dir/machine/C/SND/LOW.WAV"
  cat >"$dir/script.txt" <<'SCRIPT'
start WAVEDECK C:\SND\LOW.WAV
wait idle
expect-text 0.100 kHz
command "PX-4100 Recorder" 2130
wait idle
dialog-click 104
dialog-set 107 48
dialog-click 1
wait idle
expect-box Not enough disk space
answer ok
wait idle
expect-text 0.100 kHz
# Close asks nothing: the document was not changed.
command "PX-4100 Recorder" 1030
wait idle
expect-no-window #32770
quit
SCRIPT
  run_pxrun recorder-limits "$name" "$dir" --script "$dir/script.txt"
  if ! cmp -s "$dir/original.wav" "$dir/machine/C/SND/LOW.WAV"; then
    echo "recorder-limits ($name): the file differs from the original" >&2
    return 1
  fi
  echo "recorder-limits ($name): Convert To 48 kHz refused, document and file unchanged"
}

for_each_mode recorder-limits run_one
