#!/usr/bin/env bash
# The browse library's recursive scan beside `find`, in one run on one tree of 100,000 files
# (1,000 directories, half of the files *.wav): the best of three wall times of
# `find TREE -iname '*.wav'` and of the scan engine (cap lifted) over the same tree on the C
# drive, and their ratio. Each DOS find record carries the entry's size and date, so the
# scan asks the host for the status of every entry it is handed (every file and directory
# in the subdirectory pass, the matching files again in the file pass); plain find never
# does. For comparison, find doing that host work too: the size and date of each *.wav, and
# of every entry, and `find -size +1000k`, which asks for the status of every entry and prints
# nothing. Then the peak memory of the process without a scan, of a scan that finds
# 50,000 entries and of one that finds none on the same tree, and of the sort alone.
#   filescan/bench/scan_vs_find.sh BUILD_BENCH_DIR   (a Release build with -DPX_BENCH=ON)
set -euo pipefail
bench="$1/bench/filescan_scan_bench"
[ -x "$bench" ] || { echo "scan_vs_find: build $bench first (cmake -DPX_BENCH=ON, target filescan_scan_bench)" >&2; exit 1; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

python3 - "$work/C/TREE" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(1000):
    sub = os.path.join(root, "GROUP%d" % (d // 100), "take %d" % d)
    os.makedirs(sub)
    for f in range(100):
        with open(os.path.join(sub, "sample%d.%s" % (f, "wav" if f % 2 else "txt")), "w") as out:
            out.write("x")
PY

. "$(dirname "$0")/../../bench/best_ms.sh"

found=$(find "$work/C/TREE" -iname '*.wav' | wc -l)
find_ms=$(best_ms 3 find "$work/C/TREE" -iname '*.wav')
find_wav_stat_ms=$(best_ms 3 find "$work/C/TREE" -iname '*.wav' -printf '%s %TY-%Tm-%Td %TT\n')
find_all_stat_ms=$(best_ms 3 find "$work/C/TREE" -printf '%s %TY-%Tm-%Td %TT\n')
find_size_ms=$(best_ms 3 find "$work/C/TREE" -size +1000k)
scan_ms=$(FILESCAN_BENCH_MACHINE="$work" "$bench" --benchmark_filter=BM_ScanForWaves --benchmark_format=json |
  python3 -c 'import json,sys; print(int(round(min(b["real_time"] for b in json.load(sys.stdin)["benchmarks"] if b.get("run_type") == "iteration"))))')
echo "find -iname '*.wav': $found files, best $find_ms ms"
echo "scan engine, cap lifted: best $scan_ms ms"
python3 -c "print('ratio scan / find: %.2f' % ($scan_ms / max($find_ms, 1)))"
echo "find -iname '*.wav' -printf size and date: best $find_wav_stat_ms ms"
echo "find -printf size and date of every entry: best $find_all_stat_ms ms"
python3 -c "print('ratio scan / find with size and date of every entry: %.2f' % ($scan_ms / max($find_all_stat_ms, 1)))"
echo "find -size +1000k (the status of every entry, nothing printed): best $find_size_ms ms"
python3 -c "print('ratio scan / find -size +1000k: %.2f' % ($scan_ms / max($find_size_ms, 1)))"
for filter in NoBenchmark BM_SortFullIndex/150 BM_ScanForWaves BM_ScanForNothing; do
  FILESCAN_BENCH_MACHINE="$work" /usr/bin/time -o "$work/rss" -f "$filter peak RSS: %M KB" "$bench" \
    --benchmark_filter="$filter" >/dev/null 2>&1 || true
  cat "$work/rss"
done
"$bench" --benchmark_filter=BM_Sort
