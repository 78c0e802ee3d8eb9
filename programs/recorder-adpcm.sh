#!/usr/bin/env bash
# The recorder opens a Microsoft ADPCM file made by sox: a script starts WAVEDECK with the
# file's name, checks that the panel shows an 8-bit document and plays it to a sink file. The
# sink must be 8-bit with the file's channels and rate, and hold python3's narrowing of sox's
# own decoding of the file, ((s >> 8) + 128) & 0xFF, up to the last frame, which is not played.
#   programs/recorder-adpcm.sh PXRUN
set -euo pipefail
pxrun="$1"
for tool in sox python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "recorder-adpcm: $tool is missing" >&2; exit 77; }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/machine/C/SND"
sox -R -r 22050 -n -b 16 -c 2 "$work/source.wav" synth 1.2 sine 300-3000 sine 440 gain -3
sox -D "$work/source.wav" -e ms-adpcm "$work/machine/C/SND/ADPCM.WAV"
sox "$work/machine/C/SND/ADPCM.WAV" -t raw -e signed-integer -b 16 "$work/decoded.raw"

# Play sits at (486, 121)-(558, 152) on the panel, the panel at (30, 291) on the screen.
cat >"$work/play.txt" <<SCRIPT
start WAVEDECK C:\\SND\\ADPCM.WAV
wait idle
expect-text 8-bit
click 552 428
advance 3000
quit
SCRIPT
"$pxrun" --headless --machine "$work/machine" --wave-out "$work/out.wav" --script "$work/play.txt"

python3 - "$work/machine/C/SND/ADPCM.WAV" "$work/decoded.raw" "$work/out.wav" <<'PY'
import struct, sys, wave
adpcm, decoded, sink = sys.argv[1], sys.argv[2], wave.open(sys.argv[3])
b = open(adpcm, 'rb').read()
frames = struct.unpack('<I', b[b.index(b'fact') + 8:][:4])[0]
d = open(decoded, 'rb').read()
samples = struct.unpack('<%dh' % (len(d) // 2), d)
narrowed = bytes(((s >> 8) + 128) & 0xFF for s in samples)[:frames * 2]
if sink.getnchannels() != 2 or sink.getsampwidth() != 1 or sink.getframerate() != 22050:
    sys.exit(f"recorder-adpcm: sink is {sink.getparams()}, not 8-bit stereo 22050 Hz")
played = sink.readframes(sink.getnframes())
expected = narrowed[:(frames - 1) * 2]
if played != expected:
    sys.exit(f"recorder-adpcm: {len(played)} bytes played, {len(expected)} expected, or they differ")
print(f"recorder-adpcm: {sink.getnframes()} 8-bit frames played as sox decodes the file")
PY
