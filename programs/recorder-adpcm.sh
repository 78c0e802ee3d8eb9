#!/usr/bin/env bash
# The recorder opens a Microsoft ADPCM file made by sox: a script starts WAVEDECK with the
# file's name, checks that the panel shows an 8-bit document and plays it to a sink file. The
# sink must be 8-bit with the file's channels and rate, and hold python3's narrowing of sox's
# own decoding of the file, ((s >> 8) + 128) & 0xFF, up to the last frame, which is not played.
# The same script runs headless and under Xvfb in the SDL2 window with SDL's dummy audio driver.
#   programs/recorder-adpcm.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-adpcm sox python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

prepare() {
  mkdir -p "$1/machine/C/SND"
  sox -R -r 22050 -n -b 16 -c 2 "$1/source.wav" synth 1.2 sine 300-3000 sine 440 gain -3
  sox -D "$1/source.wav" -e ms-adpcm "$1/machine/C/SND/ADPCM.WAV"
  sox "$1/machine/C/SND/ADPCM.WAV" -t raw -e signed-integer -b 16 "$1/decoded.raw"
  # Play sits at (486, 121)-(558, 152) on the panel, the panel at (30, 291) on the screen.
  cat >"$1/play.txt" <<SCRIPT
start WAVEDECK C:\\SND\\ADPCM.WAV
wait idle
expect-text 8-bit
click 552 428
advance 3000
quit
SCRIPT
}

check_run() {
  python3 - "$2/machine/C/SND/ADPCM.WAV" "$2/decoded.raw" "$2/out.wav" "$1" <<'PY'
import struct, sys, wave
adpcm, decoded, sink, name = sys.argv[1], sys.argv[2], wave.open(sys.argv[3]), sys.argv[4]
b = open(adpcm, 'rb').read()
frames = struct.unpack('<I', b[b.index(b'fact') + 8:][:4])[0]
d = open(decoded, 'rb').read()
samples = struct.unpack('<%dh' % (len(d) // 2), d)
narrowed = bytes(((s >> 8) + 128) & 0xFF for s in samples)[:frames * 2]
if sink.getnchannels() != 2 or sink.getsampwidth() != 1 or sink.getframerate() != 22050:
    sys.exit(f"recorder-adpcm ({name}): sink is {sink.getparams()}, not 8-bit stereo 22050 Hz")
played = sink.readframes(sink.getnframes())
expected = narrowed[:(frames - 1) * 2]
if played != expected:
    sys.exit(f"recorder-adpcm ({name}): {len(played)} bytes played, {len(expected)} expected, or they differ")
print(f"recorder-adpcm ({name}): {sink.getnframes()} 8-bit frames played as sox decodes the file")
PY
}

run_mode() {  # MODE DIR
  prepare "$2"
  run_pxrun recorder-adpcm "$1" "$2" --wave-out "$2/out.wav" --script "$2/play.txt"
  check_run "$1" "$2"
}

for_each_mode recorder-adpcm run_mode
