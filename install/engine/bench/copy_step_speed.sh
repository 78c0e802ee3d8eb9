#!/usr/bin/env bash
# The whole copy step beside the peers on one medium of 300 files and about 50 MB (MB=n to
# change): 100 plain files copied, 100 members of an ARJ archive (arj a -m1) extracted, and an
# archive of 100 members (arj a -m4) compressed with mscompress, staged into the Windows
# directory and extracted from there. The peers do the same work in one run: cp of the plain
# files, arj x of the first archive, msexpand and arj x of the second. Builds the engine
# optimised in build-engine-speed/ (BUILD=dir to use another).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
size_mb=${MB:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build="${BUILD:-$root/build-engine-speed}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target px_install_engine >/dev/null
libs=("$build"/install/libpx_install_engine.a "$build"/install/libpx_install_arj.a
      "$build"/platform/lzexpand/libpx_lzexpand.a "$build"/platform/kernel/libpx_kernel.a
      "$build"/platform/core/libpx_core.a)
c++ -std=c++20 -O2 -DNDEBUG -I"$root" "$root/install/engine/bench/copy_step_speed.cpp" "${libs[@]}" "${libs[@]}" \
    -lpthread -o "$work/copy_step_speed"

medium="$work/medium"
mkdir -p "$medium" "$work/plain" "$work/arj1" "$work/arj4" "$work/machine"
python3 - "$work" "$size_mb" <<'PY'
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
lines = ["[Install Options]", "1=main,Main,default,C:\\APP", "[Disks]", "Disk1=Disk 1,INSTALL", "[Archive]",
         "1=Disk1,,,main,,1"]
for group, folder in (("P", "plain"), ("A", "arj1"), ("S", "arj4")):
    for n in range(100):
        name = "%s%03d.TXT" % (group, n)
        open(os.path.join(work, folder, name), "wb").write(text(each))
for n in range(100):
    lines.append("1=Disk1,P%03d.TXT,P%03d.TXT,main,P%03d.TXT,%d" % (n, n, n, each))
for n in range(100):
    lines.append("1=Disk1,A1.ARJ,A%03d.TXT,main,A%03d.TXT,%d" % (n, n, each))
lines.append("1=Disk1,S4.ARJ,,,,1")
for n in range(100):
    lines.append("1=TEMP,S4.ARJ,S%03d.TXT,main,S%03d.TXT,%d" % (n, n, each))
open(os.path.join(work, "medium", "INSTALL.INI"), "w", newline="\r\n").write("\n".join(lines) + "\n")
PY
cp "$work"/plain/* "$medium/"
(cd "$work/arj1" && arj a -y -m1 "$medium/A1.ARJ" '*.TXT' >/dev/null)
(cd "$work/arj4" && arj a -y -m4 "$work/S4.ARJ" '*.TXT' >/dev/null)
(cd "$work" && mscompress S4.ARJ >/dev/null && mv S4.ARJ_ "$medium/S4.ARJ")

ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000000 )); }
mkdir -p "$work/peer"
peer_cp=$(ms sh -c "cp '$work'/plain/*.TXT '$work/peer/'")
peer_arj1=$(ms arj x -y "$medium/A1.ARJ" "$work/peer/")
peer_lz=$(ms sh -c "msexpand < '$medium/S4.ARJ' > '$work/peer/S4.ARJ'")
peer_arj4=$(ms arj x -y "$work/peer/S4.ARJ" "$work/peer/")
echo "peers: cp ${peer_cp} ms, arj x -m1 ${peer_arj1} ms, msexpand ${peer_lz} ms, arj x -m4 ${peer_arj4} ms," \
     "together $((peer_cp + peer_arj1 + peer_lz + peer_arj4)) ms"
/usr/bin/time -f "peak RSS of the engine run: %M KB" "$work/copy_step_speed" "$medium" "$work/machine"
same=1
for f in "$work"/plain/*.TXT "$work"/arj1/*.TXT "$work"/arj4/*.TXT; do
  cmp -s "$f" "$work/machine/C/APP/$(basename "$f")" || { same=0; echo "differs: $(basename "$f")"; break; }
done
[[ $same == 1 ]] && echo "all 300 installed files equal the originals"
