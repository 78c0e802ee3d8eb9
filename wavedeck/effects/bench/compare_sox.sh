#!/usr/bin/env bash
# The four effects beside sox doing the same job on a 16-bit stereo file of the same size, on
# the same disk: vol 1.5 (Amplify 150 %), vol -1 (Inverse), reverse, dcshift 0.25 (DC Offset
# +25 %). The best of three sox runs each, then the recorder's benchmark on 100 MB and 1 GB.
# Usage: compare_sox.sh <effects_bench binary> [folder, default /tmp]
set -euo pipefail
bench=${1:?usage: compare_sox.sh <effects_bench> [folder]}
folder=${2:-/tmp}/effects-sox-$$
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
file=$folder/BIG.WAV
bytes=$((1024 * 1024 * 1024))
python3 "$(dirname "$0")/../../testsupport/make_wave.py" "$file" "$bytes"
sync

. "$(dirname "$0")/../../testsupport/best_of_three.sh"
for job in "vol 1.5" "vol -1" "reverse" "dcshift 0.25"; do
  # shellcheck disable=SC2086
  echo "sox $job of 1 GB: $(best_of_three "$folder/OUT.WAV" sox -D "$file" "$folder/OUT.WAV" $job 2>/dev/null) s"
done
rm -f "$file"
EFFECTS_BENCH_DIR=${2:-/tmp} "$bench" --benchmark_counters_tabular=true \
  --benchmark_filter='Amplify|Inverse|Reverse|DcOffset'
