#!/usr/bin/env bash
# Playback into a file beside sox's copy of it: WAVEDECK opens a sox-made file, plays it to
# the end into --wave-out and quits, against `sox in.wav out.wav`, at each length given in
# minutes (default 1 and 10). The sink must hold the file's samples up to the last frame (which
# is not played), sox's copy all of them. The peak memory of our side must not grow with the
# length.
#   bench/compare/play_to_file.sh PXRUN [MINUTES...]
set -euo pipefail
. "$(dirname "$0")/common.sh"
take_arguments play_to_file.sh "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

for minutes in "${lengths[@]}"; do
  make_wave "$work/in.wav" $((minutes * 60))
  machine_with "$work/m" "$work/in.wav" PLAY.WAV
  # Play sits at (552, 428) on the screen; the play lasts the file's length.
  printf 'start WAVEDECK C:\\SND\\PLAY.WAV\nwait idle\nclick 552 428\nadvance %d\nquit\n' \
    $((minutes * 60000 + 1000)) >"$work/play.txt"
  ours=$(best "$RUNS" "$PXRUN" --headless --clock manual --machine "$work/m" --wave-out "$work/ours.wav" \
    --script "$work/play.txt")
  peer=$(best "$RUNS" sox "$work/in.wav" "$work/peer.wav")
  python3 - "$work/in.wav" "$work/ours.wav" "$work/peer.wav" <<'PY'
import sys, wave
source, ours, peer = (wave.open(p) for p in sys.argv[1:4])
frames = source.getnframes()
expected = source.readframes(frames)
if ours.getparams()[:3] != source.getparams()[:3] or ours.readframes(frames) != expected[:(frames - 1) * 4]:
    sys.exit("play_to_file: our sink does not hold the file's samples")
if peer.readframes(frames) != expected:
    sys.exit("play_to_file: sox's copy differs from the file")
PY
  report "play to file, $minutes min" "$ours" "$peer"
done
