#!/usr/bin/env bash
# An effect and Save As beside the sox command that does the same work, on a sox-made file at
# each length given in minutes (default 1, 10 and 60): WAVEDECK opens the file, runs the effect
# from its menu command, saves the result under a new name with Save As and quits.
#   Amplify 150 %                            sox -D in.wav out.wav vol 1.5
#   Echo (the dialog's default, Long Echo:   sox -D in.wav out.wav echo 1 1 340 0.39 680 0.15 1020 0.05
#     340, 680, 1020 ms at 39, 15, 5 %)
#   Convert To 22.05 kHz mono 16-bit         sox -D in.wav -r 22050 out.wav downsample 2 channels 1
#     (the nearest lower frame, no filter)
# Our side runs twice a round: on a machine folder made from nothing (first start) and again
# on the folder that run left (reused). Each output is compared whole with a model of the
# effect's arithmetic (check_output.py); sox's with the same model within its rounding.
#   bench/compare/effect_save_as.sh PXRUN [MINUTES...]
. "$(dirname "$0")/common.sh"
take_arguments effect_save_as.sh "$@"

# The lines that run an effect, by job.
effect_lines() {
  case $1 in
    amplify) printf 'command "PX-4100 Recorder" 3020\nwait idle\ndialog-set 102 150\ndialog-click 1\nwait idle\n' ;;
    echo) printf 'command "PX-4100 Recorder" 3100\nwait idle\ndialog-click 1\nwait idle\n' ;;
    convert) printf 'command "PX-4100 Recorder" 2130\nwait idle\ndialog-click 102\ndialog-click 105\ndialog-click 109\ndialog-click 1\nwait idle\n' ;;
  esac
}

# The same work by sox: output options, then the effect.
side_sox() {
  rm -f "$work/peer.wav"
  case $job in
    amplify) timed sox -D "$work/in.wav" "$work/peer.wav" vol 1.5 ;;
    echo) timed sox -D "$work/in.wav" "$work/peer.wav" echo 1 1 340 0.39 680 0.15 1020 0.05 ;;
    convert) timed sox -D "$work/in.wav" -r 22050 "$work/peer.wav" downsample 2 channels 1 ;;
  esac
}

# Our whole job; the output of the run before goes first, so Save As never asks to replace it.
run_ours() {
  rm -f "$work/m/C/SND/OUT.WAV"
  timed "$PXRUN" --headless --clock manual --machine "$work/m" --script "$work/job.txt"
}
side_first() { fresh_machine "$work/m" && run_ours; }
side_reused() { run_ours; }

describe_machine
for minutes in "${lengths[@]}"; do
  make_wave "$work/in.wav" $((minutes * 60))
  machine_with "$work/m" "$work/in.wav" IN.WAV
  for job in amplify echo convert; do
    {
      printf 'start WAVEDECK C:\\SND\\IN.WAV\nwait idle\n'
      effect_lines "$job"
      printf 'command "PX-4100 Recorder" 1050\nwait idle\ndialog-set 1152 c:\\snd\\out\ndialog-click 1\nwait idle\n'
      printf 'expect-file C:\\SND\\OUT.WAV\nquit\n'
    } >"$work/job.txt"
    paired_rounds "$RUNS" first reused sox
    check=$("$PYTHON" "$compare_dir/check_output.py" "$job" "$work/in.wav" "$work/m/C/SND/OUT.WAV" "$work/peer.wav")
    report "$job + Save As, $minutes min" "$check" first reused sox
  done
done
