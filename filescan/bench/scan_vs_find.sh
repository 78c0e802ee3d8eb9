#!/usr/bin/env bash
# The FINDFILE program's Scan and the browse library's scan beside `find`, every side a whole
# process started from nothing, in paired rounds (bench/compare/common.sh; RUNS, default 5:
# medians of the per-round ratios with their spread), on one tree of 1,000 directories of
# FILES_PER_FOLDER files each (default 50: 50,000 files), one *.wav in each directory, so that
# the program's list holds all 1,000 it finds (a list that fills up stops the program's scan
# early, which would leave it less work than find).
#   findfile    the program as a user runs it: pxrun starts FINDFILE with D:\TREE\*.WAV (the
#               tree's folder as drive D), presses Scan, waits for the "files found:" line and
#               quits; the machine folder was made by a run before, as a user's is
#   scan        the library bench alone: filescan_scan_run scans C:\TREE\*.WAV (cap lifted)
#               and prints each entry's path and size as the scan hands it to its store
#   scan_kept   the same, keeping every entry in the scanner's own list and printing them at
#               the end
# Each DOS find record carries the entry's size and date, so both ask the host for the status
# of every entry they are handed. Beside them: `find -size +1000k` (the status of every entry,
# nothing printed), `find -iname '*.wav' -printf '%p %s'` (the same listing, the same output)
# and plain `find -iname '*.wav'`. The scan's list is compared whole with find's, and the
# program's Scan must have drawn its "files found:" line. Peak memory of each side is measured
# on the process itself (run_timed.c).
#   filescan/bench/scan_vs_find.sh BUILD_BENCH_DIR   (a Release build with -DPX_BENCH=ON,
#                                                     targets filescan_scan_run and pxrun)
. "$(dirname "$0")/../../bench/compare/common.sh"
build="$(realpath "${1:?usage: scan_vs_find.sh BUILD_BENCH_DIR}")"
run="$build/bench/filescan_scan_run"
pxrun="$build/bin/pxrun"
[ -x "$run" ] || fail "scan_vs_find: build $run first (cmake -DPX_BENCH=ON, target filescan_scan_run)"
[ -x "$pxrun" ] || fail "scan_vs_find: build $pxrun first (target pxrun)"
per_folder=${FILES_PER_FOLDER:-50}

"$PYTHON" - "$work/C/TREE" "$per_folder" <<'PY'
import os, sys
root, per_folder = sys.argv[1], int(sys.argv[2])
for d in range(1000):
    sub = os.path.join(root, "GROUP%d" % (d // 100), "take %d" % d)
    os.makedirs(sub)
    for f in range(per_folder):
        with open(os.path.join(sub, "sample%d.%s" % (f, "wav" if f == 0 else "txt")), "w") as out:
            out.write("x")
PY

printf '%s\n' 'start FINDFILE D:\TREE\*.WAV' 'wait idle' 'expect-text Browse Disk for Files' 'dialog-click 3' \
  'wait idle' 'expect-text 1000 files found:' 'quit' >"$work/findfile.txt"
findfile() { "$@" "$pxrun" --headless --machine "$work/m" --drive "D=$work/C" --script "$work/findfile.txt"; }
findfile timeout 600 >/dev/null || fail "scan_vs_find: FINDFILE's Scan did not run"

side_findfile() { findfile timed; }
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
echo "tree: $((1000 * per_folder)) files in 1,000 folders"
paired_rounds "$RUNS" findfile scan scan_kept find_size find_listing find_plain
report "FINDFILE Scan vs find -size +1000k" "the program: Scan drew \"1000 files found:\"" findfile find_size
report "library scan vs find -size +1000k" "$check" scan scan_kept find_size
report "library scan vs find -iname -printf" "same listing" scan find_listing
report "library scan vs find -iname" "find prints paths only" scan find_plain
