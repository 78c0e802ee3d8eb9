#!/usr/bin/env bash
# Playback into a file beside sox's copy of it: WAVEDECK opens a sox-made file, plays it to
# the end into --wave-out and quits, against `sox in.wav out.wav`, at each length given in
# minutes (default 1, 10 and 60). Our side runs twice a round: on a machine folder made from
# nothing (first start) and on the folder that run left (reused). The sink must hold the
# file's samples up to the last frame (which is not played), sox's copy all of them; the peak
# memory of our side must not grow with the length.
#   bench/compare/play_to_file.sh PXRUN [MINUTES...]
. "$(dirname "$0")/common.sh"
take_arguments play_to_file.sh "$@"

run_ours() {
  rm -f "$work/ours.wav"
  timed "$PXRUN" --headless --clock manual --machine "$work/m" --wave-out "$work/ours.wav" --script "$work/play.txt"
}
side_first() { fresh_machine "$work/m" && run_ours; }
side_reused() { run_ours; }
side_sox() { rm -f "$work/peer.wav" && timed sox "$work/in.wav" "$work/peer.wav"; }

describe_machine
for minutes in "${lengths[@]}"; do
  make_wave "$work/in.wav" $((minutes * 60))
  machine_with "$work/m" "$work/in.wav" PLAY.WAV
  # Play sits at (552, 428) on the screen; the play lasts the file's length.
  printf 'start WAVEDECK C:\\SND\\PLAY.WAV\nwait idle\nclick 552 428\nadvance %d\nquit\n' \
    $((minutes * 60000 + 1000)) >"$work/play.txt"
  paired_rounds "$RUNS" first reused sox
  check=$("$PYTHON" "$compare_dir/check_output.py" play "$work/in.wav" "$work/ours.wav" "$work/peer.wav")
  report "play to file, $minutes min" "$check" first reused sox
done
