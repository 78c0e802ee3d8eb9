#!/usr/bin/env bash
# The Fade, Pan, Echo, Speed, Pitch, Remove Noise, Trim Silence, Split and Convert To
# benchmarks beside sox's nearest effects on a 16-bit stereo file of the same size, on the same
# disk: fade t, echo with the presets' delays and levels, tempo and pitch by the same factors,
# silence, remix and rate with -b 8. One sox run each (SIZE_MB, default 100), then the
# recorder's benchmark.
# Usage: compare_edits.sh <effects_bench binary> [folder, default /tmp] [size in MB]
set -euo pipefail
bench=${1:?usage: compare_edits.sh <effects_bench> [folder] [MB]}
folder=${2:-/tmp}/edits-sox-$$
mb=${3:-100}
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
file=$folder/BIG.WAV
bytes=$((mb * 1024 * 1024))
python3 - "$file" "$bytes" <<'PY'
import struct, sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + n) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, 2, 44100, 176400, 4, 16) + b'data' + struct.pack('<I', n))
    block = bytes((i * 7 + (i >> 9)) & 0xFF for i in range(1 << 20))
    for _ in range(n >> 20):
        f.write(block)
PY
sync
seconds=$((bytes / 176400))
timed() {
  local start end
  start=$(date +%s.%N)
  "$@" 2>/dev/null
  end=$(date +%s.%N)
  echo "$end - $start" | bc
}
jobs=(
  "fade:fade t $seconds"
  "long echo:echo 1 1 340 0.39 680 0.15 1020 0.05"
  "resonance:echo 1 1 20 0.77 40 0.59 60 0.45 80 0.34 100 0.26"
  "stadium:echo 1 1 100 0.44 200 0.19 300 0.08 400 0.03"
  "speed -5:tempo 1.2"
  "speed +5:tempo 0.8333"
  "pitch +5:pitch 316"
  "pitch -5:pitch -316"
  "trim silence:silence -l 1 0.01 0 -1 0.01 0"
  "split (left):remix 1"
  "split (right):remix 2"
)
for entry in "${jobs[@]}"; do
  name=${entry%%:*}
  job=${entry#*:}
  # shellcheck disable=SC2086
  echo "sox $name ($job) of $mb MB: $(timed sox -D "$file" "$folder/OUT.WAV" $job) s"
  rm -f "$folder/OUT.WAV"
done
echo "sox convert (-b 8 remix 1v0.5,2v0.5 rate -q 11025) of $mb MB: $(timed sox -D "$file" -b 8 "$folder/OUT.WAV" remix 1v0.5,2v0.5 rate -q 11025) s"
rm -f "$file" "$folder/OUT.WAV"
EFFECTS_BENCH_DIR=${2:-/tmp} "$bench" --benchmark_counters_tabular=true \
  --benchmark_filter='Fade|Pan|Echo|Resonance|Stadium|Speed|Pitch|Noise|Trim|Convert|Split'
