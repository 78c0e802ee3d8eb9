#!/usr/bin/env bash
# Microsoft ADPCM encoding beside ffmpeg: WAVEDECK opens a sox-made file and saves it with
# Save As and "4-bits ADPCM Compression.", against `ffmpeg -c:a adpcm_ms`, at each length
# given in minutes (default 1 and 10). sox's encoder (`sox -e ms-adpcm`) is timed too. Checks:
# sox decodes our file to as many frames as the source has (ffmpeg's to at least as many), and
# ours lies near the source as ffmpeg's does: a root-mean-square difference over the first ten
# seconds at most twice ffmpeg's (its encoder searches harder than the recorder's).
#   bench/compare/adpcm_encode.sh PXRUN [MINUTES...]
set -euo pipefail
. "$(dirname "$0")/common.sh"
take_arguments adpcm_encode.sh "$@"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf '%s\n' 'start WAVEDECK C:\SND\IN.WAV' 'wait idle' 'command "PX-4100 Recorder" 1050' 'wait idle' \
  'dialog-click 101' 'wait idle' 'dialog-click 102' 'dialog-click 1' 'wait idle' 'dialog-set 1152 c:\snd\packed' \
  'dialog-click 1' 'wait idle' 'expect-file C:\SND\PACKED.WAV' 'quit' >"$work/job.txt"
write_our_job "$work/ours.sh" PACKED.WAV

for minutes in "${lengths[@]}"; do
  make_wave "$work/in.wav" $((minutes * 60))
  machine_with "$work/m" "$work/in.wav" IN.WAV
  ours=$(best "$RUNS" "$work/ours.sh" "$PXRUN" "$work")
  peer=$(best "$RUNS" ffmpeg -v error -y -i "$work/in.wav" -c:a adpcm_ms "$work/peer.wav")
  sox_encode=$(best 1 sox -D "$work/in.wav" -e ms-adpcm "$work/sox.wav")
  sox -D "$work/m/C/SND/PACKED.WAV" -t raw "$work/ours.raw"
  sox -D "$work/peer.wav" -t raw "$work/peer.raw"
  sox -D "$work/in.wav" -t raw "$work/in.raw"
  python3 - "$work/in.raw" "$work/ours.raw" "$work/peer.raw" <<'PY'
import array, math, sys
def samples(path, count=None):
    data = array.array('h')
    with open(path, 'rb') as f:
        data.frombytes(f.read() if count is None else f.read(2 * count))
    return data
source_bytes = len(open(sys.argv[1], 'rb').read())
ours_bytes, peer_bytes = (len(open(p, 'rb').read()) for p in sys.argv[2:4])
# ffmpeg fills its last block with silence.
if ours_bytes != source_bytes or peer_bytes < source_bytes:
    sys.exit(f"adpcm_encode: decoded {ours_bytes} (ours) and {peer_bytes} (ffmpeg) bytes, the source has {source_bytes}")
ten = 2 * 441000
source, ours, peer = (samples(p, ten) for p in sys.argv[1:4])
rms = lambda a: math.sqrt(sum((x - y) ** 2 for x, y in zip(a, source)) / len(source))
if rms(ours) > 2 * rms(peer):
    sys.exit(f"adpcm_encode: our error {rms(ours):.1f} against ffmpeg's {rms(peer):.1f}")
PY
  report "ADPCM encode, $minutes min" "$ours" "$peer"
  echo "   (sox -e ms-adpcm: ${sox_encode% *} s)"
done
