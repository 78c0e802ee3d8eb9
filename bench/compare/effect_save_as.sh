#!/usr/bin/env bash
# An effect and Save As beside the sox command that does the same job, on a sox-made file at
# each length given in minutes (default 1 and 10): WAVEDECK opens the file, runs the effect
# from its menu command, saves the result under a new name with Save As and quits.
#   Amplify 150 %                      sox -D in.wav out.wav vol 1.5
#   Echo (the dialog's defaults)       sox -D in.wav out.wav echo 0.8 0.7 100 0.5
#   Convert To 22.05 kHz mono 16-bit   sox -D in.wav -r 22050 -c 1 out.wav
# Checks: each output has the format and length the job gives; Amplify's samples lie within
# one step of sox's (sox rounds, the recorder truncates) in the first and last ten seconds,
# or at a rail where the recorder clips a little earlier.
#   bench/compare/effect_save_as.sh PXRUN [MINUTES...]
set -euo pipefail
. "$(dirname "$0")/common.sh"
take_arguments effect_save_as.sh "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The lines that run an effect, by job.
effect_lines() {
  case $1 in
    amplify) printf 'command "PX-4100 Recorder" 3020\nwait idle\ndialog-set 102 150\ndialog-click 1\nwait idle\n' ;;
    echo) printf 'command "PX-4100 Recorder" 3100\nwait idle\ndialog-click 1\nwait idle\n' ;;
    convert) printf 'command "PX-4100 Recorder" 2130\nwait idle\ndialog-click 102\ndialog-click 105\ndialog-click 109\ndialog-click 1\nwait idle\n' ;;
  esac
}

peer_command() {
  case $1 in
    amplify) echo "vol 1.5" ;;
    echo) echo "echo 0.8 0.7 100 0.5" ;;
    convert) echo "-r 22050 -c 1" ;;
  esac
}

# Our whole job; the output of the run before goes first, so Save As never asks to replace it.
write_our_job "$work/ours.sh" OUT.WAV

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
    ours=$(best "$RUNS" "$work/ours.sh" "$PXRUN" "$work")
    # shellcheck disable=SC2046
    peer=$(best "$RUNS" sox -D "$work/in.wav" $( [ "$job" = convert ] && peer_command convert ) "$work/peer.wav" \
      $( [ "$job" != convert ] && peer_command "$job" ))
    python3 - "$work/in.wav" "$work/m/C/SND/OUT.WAV" "$work/peer.wav" "$job" <<'PY'
import array, sys, wave
source, ours, peer, job = wave.open(sys.argv[1]), wave.open(sys.argv[2]), wave.open(sys.argv[3]), sys.argv[4]
got = ours.getparams()[:3]
if job == "convert":
    want, frames = (1, 2, 22050), source.getnframes() // 2
else:
    want, frames = source.getparams()[:3], source.getnframes()
longer = job == "echo"  # the echo's tail follows the sound
if got != want or (ours.getnframes() < frames if longer else abs(ours.getnframes() - frames) > 1):
    sys.exit(f"effect_save_as ({job}): saved {got} x {ours.getnframes()} frames, expected {want} x {frames}")
if job == "amplify":
    ten = 441000
    for start in (0, frames - ten):
        ours.setpos(start); peer.setpos(start)
        a, b = array.array('h', ours.readframes(ten)), array.array('h', peer.readframes(ten))
        # The recorder clips from the limit its formula names, a step or two before sox.
        if len(a) != len(b) or any(abs(x - y) > 1 and x not in (-32768, 32767) for x, y in zip(a, b)):
            sys.exit("effect_save_as (amplify): samples differ from sox's by more than one step")
PY
    report "$job + Save As, $minutes min" "$ours" "$peer"
  done
done
