#!/usr/bin/env bash
# Start-up beside `sox --i`: a headless WAVEDECK opens a one-second sox-made file and quits at
# once, against `sox --i` reading the same file's header. Also pxrun --help (the process and
# its libraries alone).
#   bench/compare/startup.sh PXRUN
set -euo pipefail
PXRUN=$(realpath "${1:?usage: startup.sh PXRUN}")
. "$(dirname "$0")/common.sh"
RUNS=${RUNS:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

make_wave "$work/in.wav" 1
machine_with "$work/m" "$work/in.wav" SEC.WAV
printf '%s\n' 'start WAVEDECK C:\SND\SEC.WAV' 'wait idle' 'expect-text SEC.WAV' 'quit' >"$work/open.txt"
"$PXRUN" --headless --clock manual --machine "$work/m" --script "$work/open.txt" >/dev/null
peer=$(best "$RUNS" sox --i "$work/in.wav")
report "open a 1 s file and quit" "$(best "$RUNS" "$PXRUN" --headless --clock manual --machine "$work/m" \
  --script "$work/open.txt")" "$peer"
report "pxrun --help" "$(best "$RUNS" "$PXRUN" --help)" "$peer"
