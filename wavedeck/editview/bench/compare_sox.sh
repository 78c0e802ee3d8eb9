#!/usr/bin/env bash
# The edit view's peak table beside sox on the same files: a 100 MB and a 1 GB 16-bit stereo
# WAV at 44.1 kHz in a machine's C:\, read in place by the recorder. sox's "stat" over the
# 100 seconds from 60 s (the best of three) against the recorder's zoom to the same range; the
# table at fit on both files (it must read the same bytes and take about the same time).
# Usage: compare_sox.sh <editview_bench binary> [folder, default /tmp]
set -euo pipefail
bench=${1:?usage: compare_sox.sh <editview_bench> [folder]}
folder=${2:-/tmp}/editview-sox-$$
mkdir -p "$folder/machine/C"
trap 'rm -rf "$folder"' EXIT
for pair in "MID.WAV $((100 * 1024 * 1024))" "BIG.WAV $((1024 * 1024 * 1024))"; do
  set -- $pair
  python3 "$(dirname "$0")/../../testsupport/make_wave.py" "$folder/machine/C/$1" "$2"
done
sync
. "$(dirname "$0")/../../testsupport/best_of_three.sh"
best=$(best_of_three "" sox "$folder/machine/C/BIG.WAV" -n trim 60 100 stat 2>/dev/null)
echo "sox trim 60 100 stat of the 1 GB file: $best s"
EDITVIEW_BENCH_MACHINE="$folder/machine" "$bench" --benchmark_counters_tabular=true
