#!/usr/bin/env bash
# Speed at a high-resolution rate, as a person meets it: a script opens a 384 kHz 16-bit stereo
# file made by sox (segments of 3200 frames, so a block holds five and no cycle of ten), asks
# Speed (3080) one step faster, checks the dialog's new length, saves with Ctrl+S and quits.
# The run must end by itself (pxrun runs under timeout); soxi then finds one segment in ten
# dropped: 576,000 frames become 518,400. Headless and under Xvfb in the SDL2 window.
#   programs/recorder-high-rates.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-high-rates sox soxi timeout
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A splice that never ends fails the script instead of hanging it.
limit_pxrun 300

run_one() {  # MODE DIR
  local name="$1" dir="$2"
  mkdir -p "$dir/machine/C/SND"
  sox -D -n -r 384000 -c 2 -b 16 "$dir/machine/C/SND/HIGH.WAV" synth 1.5 sine 440 sine 660 gain -3
  cat >"$dir/script.txt" <<'SCRIPT'
start WAVEDECK C:\SND\HIGH.WAV
wait idle
expect-text 384.000 kHz
command "PX-4100 Recorder" 3080
wait idle
# Focus on the bar; one step left is faster by one: 1.500 s lose 18 segments of 3200 frames.
key left
wait idle
expect-text 00:01.350
dialog-click 1
wait idle
key ctrl+s
wait idle
quit
SCRIPT
  if ! run_pxrun recorder-high-rates "$name" "$dir" --script "$dir/script.txt"; then
    echo "recorder-high-rates ($name): pxrun failed or did not end" >&2
    return 1
  fi
  local frames
  frames="$(soxi -s "$dir/machine/C/SND/HIGH.WAV")"
  if [ "$frames" != 518400 ]; then
    echo "recorder-high-rates ($name): the saved file has $frames frames, not 518400" >&2
    return 1
  fi
  echo "recorder-high-rates ($name): Speed -1 at 384 kHz ended, 518400 frames saved"
}

for_each_mode recorder-high-rates run_one
