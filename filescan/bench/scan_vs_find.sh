#!/usr/bin/env bash
# The browse library's recursive scan beside `find`, both as whole processes started from
# nothing, interleaved round by round (best of RUNS, default 5), on one tree of 100,000 files
# (1,000 directories, half of the files *.wav). Our side, filescan_scan_run, scans
# C:\TREE\*.WAV (cap lifted) and prints each entry's path and size as the scan hands it to its
# store (scan), or keeps every entry in the scanner's own list and prints them at the end
# (scan_kept); each DOS find record carries the entry's size and date, so the scan asks the
# host for the status of every entry it is handed. Beside it: `find -iname '*.wav' -printf
# '%p %s'` (the same listing, the same output), `find -size +1000k` (the status of every
# entry, nothing printed) and plain `find -iname '*.wav'`. The scan's list is compared whole with find's. Peak memory of each
# side is measured on the process itself (run_timed.c).
#   filescan/bench/scan_vs_find.sh BUILD_BENCH_DIR   (a Release build with -DPX_BENCH=ON,
#                                                     target filescan_scan_run)
. "$(dirname "$0")/../../bench/compare/common.sh"
run="$(realpath "${1:?usage: scan_vs_find.sh BUILD_BENCH_DIR}")/bench/filescan_scan_run"
[ -x "$run" ] || fail "scan_vs_find: build $run first (cmake -DPX_BENCH=ON, target filescan_scan_run)"

"$PYTHON" - "$work/C/TREE" <<'PY'
import os, sys
root = sys.argv[1]
for d in range(1000):
    sub = os.path.join(root, "GROUP%d" % (d // 100), "take %d" % d)
    os.makedirs(sub)
    for f in range(100):
        with open(os.path.join(sub, "sample%d.%s" % (f, "wav" if f % 2 else "txt")), "w") as out:
            out.write("x")
PY

side_scan() { timed "$run" "$work" 'C:\TREE\*.WAV'; }
side_scan_kept() { timed "$run" --keep "$work" 'C:\TREE\*.WAV'; }
side_find_listing() { timed find "$work/C/TREE" -iname '*.wav' -printf '%p %s\n'; }
side_find_plain() { timed find "$work/C/TREE" -iname '*.wav'; }
side_find_size() { timed find "$work/C/TREE" -size +1000k; }

# The scan's list against find's: the same files with the same sizes, in as many directories.
# A host directory whose name DOS cannot hold ("take 0") has a DOS alias (TAKE0~1), so the
# directories are counted, not named.
"$run" "$work" 'C:\TREE\*.WAV' >"$work/scan.txt"
"$run" --keep "$work" 'C:\TREE\*.WAV' | cmp -s - "$work/scan.txt" || fail "scan_vs_find: the kept list differs from the one printed as found"
find "$work/C/TREE" -iname '*.wav' -printf '%h %f %s\n' >"$work/find.txt"
check=$("$PYTHON" - "$work/scan.txt" "$work/find.txt" <<'PY'
import collections, sys
scan, found = [], []
for line in open(sys.argv[1]):
    path, size = line.rsplit(" ", 1)
    folder, name = path.rsplit("\\", 1)
    scan.append((folder, name.lower(), int(size)))
for line in open(sys.argv[2]):
    rest, name, size = line.rsplit(" ", 2)
    found.append((rest, name.lower(), int(size)))
files = lambda entries: collections.Counter((name, size) for _, name, size in entries)
folders = lambda entries: len({folder for folder, _, _ in entries})
if files(scan) != files(found) or folders(scan) != folders(found):
    sys.exit(f"scan_vs_find: the scan lists {len(scan)} files in {folders(scan)} directories, "
             f"find {len(found)} in {folders(found)}, or their names and sizes differ")
print(f"scan = find's list ({len(scan)} files with their sizes in {folders(scan)} directories)")
PY
)

describe_machine
best_of "$RUNS" scan scan_kept find_size find_listing find_plain
report "scan vs find -size +1000k" "$check" scan scan_kept find_size
report "scan vs find -iname -printf" "same listing" scan find_listing
report "scan vs find -iname" "find prints paths only" scan find_plain
