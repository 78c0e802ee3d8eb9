#!/usr/bin/env bash
# The 5,000-record CD.DB beside cksum and cp of the same file, in one run: the start-up check
# reads the whole file as cksum does, compaction reads it and writes it twice (CD.TMP and the
# CD.BAK copy) where cp writes it once.
# Usage: compare_tools.sh <disc_db_bench binary> [folder, default /tmp]
set -euo pipefail
bench=${1:?usage: compare_tools.sh <disc_db_bench> [folder]}
folder=${2:-/tmp}/cddb-tools-$$
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
export DISC_DB_BENCH_DIR=$folder
"$bench" --benchmark_filter='/5000' --benchmark_repetitions=3 --benchmark_report_aggregates_only=true \
  --benchmark_counters_tabular=true
file=$(find "$folder" -name CD.DB | head -1)
echo "CD.DB: $(stat -c %s "$file") bytes"
best() {
  local best=
  for _ in 1 2 3; do
    local start end took
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    took=$(echo "($end - $start) * 1000" | bc)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" = 1 ]; then best=$took; fi
  done
  echo "$best"
}
echo "cksum: $(best cksum "$file") ms"
echo "cp:    $(best cp "$file" "$folder/COPY.DB") ms"
