#!/usr/bin/env bash
# The whole copy step beside the peers on one medium of 300 files and about 50 MB (MB=n to
# change): 100 plain files copied, 100 members of an ARJ archive (arj a -m1) extracted, and an
# archive of 100 members (arj a -m4) compressed with mscompress, staged into the Windows
# directory and extracted from there. The peers do the same work in one run: cp of the plain
# files, arj x of the first archive, libmspack's SZDD expansion (bench/compare/szdd_expand.c)
# and arj x of the second.
# The medium then goes through the engine alone (copy_step_speed, with a progress routine that
# counts its calls), beside the peers' four steps, each a whole process started from nothing,
# interleaved round by round (best of RUNS, default 5; bench/compare/common.sh: the peak memory
# of each process itself, a failed run fails the script); the peers' figure is their four
# steps' added. Then through INSTALL under pxrun as a user runs it, the progress dialog drawn:
# headless, and in the SDL2 window under Xvfb when xvfb-run is there. The installer's copy
# step is read from pxrun's event log on the real clock: from the end of the package dialog to
# the final box, with the time of each third (plain, ARJ, staged ARJ) taken at the repaint the
# progress dialog gets before each file. Every installed tree is compared with the originals.
# Builds the engine and pxrun optimised in build-engine-speed/ (BUILD=dir to use another).
root=$(cd "$(dirname "$0")/../../.." && pwd)
. "$root/bench/compare/common.sh"
require_tool arj
require_tool mscompress
size_mb=${MB:-50}
build="${BUILD:-$root/build-engine-speed}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target px_install_engine pxrun >/dev/null
libs=("$build"/install/libpx_install_engine.a "$build"/install/libpx_install_arj.a
      "$build"/platform/lzexpand/libpx_lzexpand.a "$build"/platform/kernel/libpx_kernel.a
      "$build"/platform/core/libpx_core.a)
c++ -std=c++20 -O2 -DNDEBUG -I"$root" "$root/install/engine/bench/copy_step_speed.cpp" "${libs[@]}" "${libs[@]}" \
    -lpthread -o "$work/copy_step_speed"

medium="$work/medium"
mkdir -p "$medium" "$work/plain" "$work/arj1" "$work/arj4"
"$PYTHON" - "$work" "$size_mb" <<'PY'
import sys, os
work, total = sys.argv[1], int(sys.argv[2]) * 1024 * 1024
words = [b"sound ", b"card ", b"wave ", b"mixer ", b"volume\r\n", b"line ", b"0x220 ", b"IRQ "]
state = 1
def text(size):
    global state
    out = bytearray()
    while len(out) < size:
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out += words[(state >> 16) % 8]
    return bytes(out[:size])
each = total // 300
lines = ["[Product Info]", "Company=tarvo AG", "Package=PX-4100", "Version=1.20", "Date=Dec 1995", "Disks=1",
         "Maindisk=Disk 1", "[Default]", "language=English", "Packages=0x0001", "Board=0x0100", "[Language]",
         "English=0x4000", "[English]", "CancelKey=C", "[Settings]", "Windows31Packages=Packages",
         "Windows95Packages=Packages", "[Packages]", "Main=0x0001,1.20,Main files",
         "[Install Options]", "0xFFFF=main,Program directory,default,C:\\APP", "[Disks]", "Disk 1=Disk 1,DISK",
         "[Archive]", "0xC101=Disk 1,,,main,,0"]
for group, folder in (("P", "plain"), ("A", "arj1"), ("S", "arj4")):
    for n in range(100):
        name = "%s%03d.TXT" % (group, n)
        open(os.path.join(work, folder, name), "wb").write(text(each))
for n in range(100):
    lines.append("0xC101=Disk 1,P%03d.TXT,P%03d.TXT,main,P%03d.TXT,%d" % (n, n, n, each))
for n in range(100):
    lines.append("0xC101=Disk 1,A1.ARJ,A%03d.TXT,main,A%03d.TXT,%d" % (n, n, each))
lines.append("0xC101=Disk 1,S4.ARJ,,,,0")
for n in range(100):
    lines.append("0xC101=TEMP,S4.ARJ,S%03d.TXT,main,S%03d.TXT,%d" % (n, n, each))
open(os.path.join(work, "medium", "INSTALL.INI"), "w", newline="\r\n").write("\n".join(lines) + "\n")
PY
cp "$work"/plain/* "$medium/"
(cd "$work/arj1" && arj a -y -m1 "$medium/A1.ARJ" '*.TXT' >/dev/null)
(cd "$work/arj4" && arj a -y -m4 "$work/S4.ARJ" '*.TXT' >/dev/null)
(cd "$work" && mscompress S4.ARJ >/dev/null && mv S4.ARJ_ "$medium/S4.ARJ")
printf 'PXMODULE INSTALL\r\n' >"$medium/INSTALL.EXE"

cc -O2 "$root/bench/compare/szdd_expand.c" -lmspack -o "$work/szdd_expand"

# same_tree DIR: the 300 installed files equal the originals.
same_tree() {
  local f
  for f in "$work"/plain/*.TXT "$work"/arj1/*.TXT "$work"/arj4/*.TXT; do
    cmp -s "$f" "$1/$(basename "$f")" || fail "copy_step_speed: $1/$(basename "$f") differs from the original"
  done
  echo "all 300 installed files equal the originals"
}

side_engine() { rm -rf "$work/engine" && timed "$work/copy_step_speed" "$medium" "$work/engine"; }
side_cp() { rm -rf "$work/peer" && mkdir "$work/peer" && timed cp "$work"/plain/*.TXT "$work/peer/"; }
side_arj1() { timed arj x -y "$medium/A1.ARJ" "$work/peer/"; }
side_libmspack() { timed "$work/szdd_expand" "$medium/S4.ARJ" "$work/peer/S4.ARJ"; }
side_arj4() { timed arj x -y "$work/peer/S4.ARJ" "$work/peer/"; }

# add_sides NAME SIDE...: best[NAME] and best_cpu[NAME] from the sides' best figures, times
# added, the largest peak memory.
add_sides() {
  local name=$1 side seconds=0 kb=0 cpu=0
  shift
  for side in "$@"; do
    seconds=$(awk -v a="$seconds" -v b="${best[$side]%% *}" 'BEGIN { print a + b }')
    kb=$(awk -v a="$kb" -v b="${best[$side]##* }" 'BEGIN { print (b > a ? b : a) }')
    cpu=$(awk -v a="$cpu" -v b="${best_cpu[$side]}" 'BEGIN { print a + b }')
  done
  best[$name]="$seconds $kb"
  best_cpu[$name]=$cpu
}
ms() { awk -v s="${best[$1]%% *}" 'BEGIN { printf "%d", s * 1000 + 0.5 }'; }

describe_machine
best_of "$RUNS" engine cp arj1 libmspack arj4
engine_check=$(same_tree "$work/engine/C/APP")
peer_check=$(same_tree "$work/peer")
add_sides staged libmspack arj4
add_sides peers cp arj1 staged
report "copy step, 300 files, $size_mb MB" "engine: $engine_check; peers: $peer_check" engine peers
peers=$(ms peers) peer_cp=$(ms cp) peer_arj1=$(ms arj1) peer_staged=$(ms staged)
echo "peers: cp ${peer_cp} ms, arj x -m1 ${peer_arj1} ms, libmspack + arj x -m4 ${peer_staged} ms, together ${peers} ms"

cat >"$work/install.txt" <<'SCRIPT'
start A:\INSTALL.EXE
wait idle
expect-window INSTALL
key enter
wait idle
expect-text Select software packages
dialog-click 1011
wait idle
expect-box Installation Ok
answer ok
wait idle
expect-no-window INSTALL
SCRIPT

# installer NAME WRAP... -- PXRUN [ARGUMENTS...]: INSTALL from the medium in A:, pxrun started
# through WRAP (nothing, or xvfb-run), the copy step read from the log.
installer() {
  local name="$1" dir="$work/$1" figures
  shift
  mkdir -p "$dir/machine/C"
  figures=$(timed_under "$@" --clock real --machine "$dir/machine" --drive "A=$medium" --log "$dir/log.jsonl" \
    --script "$work/install.txt") || fail "installer ($name): pxrun failed"
  cp "$work/stderr" "$dir/stderr.txt"
  "$PYTHON" - "$name" "$dir/log.jsonl" "$peers" "$peer_cp" "$peer_arj1" "$peer_staged" "$(echo "$figures" | cut -d' ' -f2)" <<'PY'
import json, sys
name, log, peers, cp, arj1, staged, rss = sys.argv[1], sys.argv[2], *map(int, sys.argv[3:])
entries = [json.loads(line) for line in open(log)]
start = [e["time"] for e in entries if e["kind"] == "dialog"][-1]
end = [e["time"] for e in entries if e["kind"] == "msgbox" and e.get("text") == "Installation Ok"][0]
repaints = [e["time"] for e in entries if e["kind"] == "text" and e.get("text") == "Help: install progress"]
whole = end - start
print("INSTALL %s, progress drawn: copy step %d ms (%.2fx the peers), %d repaints; plain %d ms (cp %d), "
      "ARJ -m1 %d ms (arj x %d), staged ARJ -m4 %d ms (libmspack + arj x %d); peak RSS %d KB"
      % (name, whole, whole / max(peers, 1), len(repaints), repaints[100] - repaints[0], cp,
         repaints[200] - repaints[100], arj1, end - repaints[200], staged, rss))
PY
  same_tree "$dir/machine/C/APP"
}

installer headless -- "$build/bin/pxrun" --headless
if command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1; then
  SDL_AUDIODRIVER=dummy installer window xvfb-run -a -s "-screen 0 1024x768x24" -- "$build/bin/pxrun"
  if grep -q "running headless" "$work/window/stderr.txt"; then echo "installer (window): pxrun fell back to headless"; fi
else
  echo "xvfb-run is missing: the run in the SDL2 window is left out"
fi
