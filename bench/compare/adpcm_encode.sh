#!/usr/bin/env bash
# Microsoft ADPCM encoding: WAVEDECK opens a sox-made file and saves it with Save As and
# "4-bits ADPCM Compression.", at each length given in minutes (default 1, 10 and 60), beside
# both peers in every round: `sox -e ms-adpcm`, which like ours tries the standard predictors
# for every block, and `ffmpeg -c:a adpcm_ms`, which keeps predictor 0 and searches nothing
# (so it does less work). Our side runs on a machine folder made from nothing (first start)
# and again on the folder that run left (reused). Our file is compared byte for byte with a
# model of the recorder's block encoder (check_output.py); every encoder's file is checked for
# its format and length and decoded by sox, and its signal-to-noise ratio against the input
# is reported beside the times, so a faster encoder that searches less shows what it costs.
# Each side deletes its output before its timer. Ratios are to sox.
#   bench/compare/adpcm_encode.sh PXRUN [MINUTES...]
. "$(dirname "$0")/common.sh"
take_arguments adpcm_encode.sh "$@"

printf '%s\n' 'start WAVEDECK C:\SND\IN.WAV' 'wait idle' 'command "PX-4100 Recorder" 1050' 'wait idle' \
  'dialog-click 101' 'wait idle' 'dialog-click 102' 'dialog-click 1' 'wait idle' 'dialog-set 1152 c:\snd\packed' \
  'dialog-click 1' 'wait idle' 'expect-file C:\SND\PACKED.WAV' 'quit' >"$work/job.txt"

run_ours() {
  rm -f "$work/m/C/SND/PACKED.WAV"
  timed "$PXRUN" --headless --clock manual --machine "$work/m" --script "$work/job.txt"
}
side_first() { fresh_machine "$work/m" && run_ours; }
side_reused() { run_ours; }
side_ffmpeg() { rm -f "$work/ffmpeg.wav" && timed ffmpeg -v error -y -i "$work/in.wav" -c:a adpcm_ms "$work/ffmpeg.wav"; }
side_sox() { rm -f "$work/sox.wav" && timed sox -D "$work/in.wav" -e ms-adpcm "$work/sox.wav"; }

describe_machine
for minutes in "${lengths[@]}"; do
  make_wave "$work/in.wav" $((minutes * 60))
  machine_with "$work/m" "$work/in.wav" IN.WAV
  paired_rounds "$RUNS" first reused ffmpeg sox
  check=$("$PYTHON" "$compare_dir/check_output.py" adpcm "$work/in.wav" "$work/m/C/SND/PACKED.WAV" "$work/sox.wav")
  quality=$("$PYTHON" "$compare_dir/check_output.py" quality "$work/in.wav" ours="$work/m/C/SND/PACKED.WAV" \
    sox="$work/sox.wav" ffmpeg="$work/ffmpeg.wav")
  report "ADPCM encode, $minutes min" "$check; $quality" first reused ffmpeg sox
done
