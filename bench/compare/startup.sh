#!/usr/bin/env bash
# Start-up beside `sox --i`: a headless WAVEDECK opens a one-second sox-made file and quits at
# once, against `sox --i` reading the same file's header: on a machine folder made from
# nothing (first start, which sets the machine up) and on the folder a run left (reused). Also
# pxrun --help (the process and its libraries alone).
#   bench/compare/startup.sh PXRUN
. "$(dirname "$0")/common.sh"
PXRUN=$(realpath "${1:?usage: startup.sh PXRUN}")
RUNS=${RUNS:-15}

make_wave "$work/in.wav" 1
machine_with "$work/m" "$work/in.wav" SEC.WAV
printf '%s\n' 'start WAVEDECK C:\SND\SEC.WAV' 'wait idle' 'expect-text SEC.WAV' 'quit' >"$work/open.txt"
run_ours() { timed "$PXRUN" --headless --clock manual --machine "$work/m" --script "$work/open.txt"; }
side_first() { fresh_machine "$work/m" && run_ours; }
side_reused() { run_ours; }
side_help() { timed "$PXRUN" --help; }
side_sox() { timed sox --i "$work/in.wav"; }

describe_machine
paired_rounds "$RUNS" first reused help sox
report "open a 1 s file and quit" "opened (expect-text SEC.WAV held)" first reused help sox
