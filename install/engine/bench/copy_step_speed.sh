#!/usr/bin/env bash
# The whole copy step beside the peers on one medium of FILES files (default 300; FILES=3000
# for ten times as many in the one target folder) and about MB megabytes (default 50): a third
# plain files copied, a third members of an ARJ archive (arj a -m1) extracted, and an archive
# of the last third (arj a -m4) compressed with mscompress, staged into the Windows directory
# and extracted from there. The peers do the same work: cp of the plain files, arj x of the
# first archive, libmspack's SZDD expansion (bench/compare/szdd_expand.c) and arj x of the
# second; their figure is their four steps' added, round by round.
# In each round (bench/compare/common.sh: paired rounds, RUNS, default 5; the peak memory of
# each process itself; a failed run fails the script) the peers' steps run, then the engine
# alone (copy_step_speed, with a progress routine that counts its calls) and INSTALL under
# headless pxrun as a user runs it, the progress dialog drawn; each side starts from an empty
# target. INSTALL's copy step is read from pxrun's event log on the real clock: from the end of
# the package dialog to the final box, with the time of each third (plain, ARJ, staged ARJ)
# taken at the repaint the progress dialog gets before each file. The ratios are per round,
# their median and spread reported. One more INSTALL runs in the SDL2 window under Xvfb when
# xvfb-run is there. Every installed tree is compared with the originals.
# Builds the engine and pxrun optimised outside the checkout, in
# ${TMPDIR:-/tmp}/px-copy-step-build-HASH, one for each checkout (BUILD=dir to use another),
# with the usual parallel level (CMAKE_BUILD_PARALLEL_LEVEL, else one compiler per usable core).
root=$(cd "$(dirname "$0")/../../.." && pwd)
. "$root/bench/compare/common.sh"
. "$root/tools/setup.sh"
require_tool arj
require_tool mscompress
size_mb=${MB:-50}
files=${FILES:-300}
third=$((files / 3))
[ "$third" -gt 0 ] || fail "copy_step_speed: FILES must be 3 or more"
build="${BUILD:-${TMPDIR:-/tmp}/px-copy-step-build-$(printf %s "$root" | md5sum | cut -c1-8)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPX_TESTS=OFF -DPX_BENCH=OFF >/dev/null
cmake --build "$build" -j "$(px_jobs)" --target px_install_engine pxrun >/dev/null
libs=("$build"/install/libpx_install_engine.a "$build"/install/libpx_install_arj.a
      "$build"/platform/lzexpand/libpx_lzexpand.a "$build"/platform/kernel/libpx_kernel.a
      "$build"/platform/core/libpx_core.a)
c++ -std=c++20 -O2 -DNDEBUG -I"$root" "$root/install/engine/bench/copy_step_speed.cpp" "${libs[@]}" "${libs[@]}" \
    -lpthread -o "$work/copy_step_speed"

medium="$work/medium"
mkdir -p "$medium" "$work/plain" "$work/arj1" "$work/arj4"
"$PYTHON" - "$work" "$size_mb" "$third" <<'PY'
import sys, os
work, total, third = sys.argv[1], int(sys.argv[2]) * 1024 * 1024, int(sys.argv[3])
words = [b"sound ", b"card ", b"wave ", b"mixer ", b"volume\r\n", b"line ", b"0x220 ", b"IRQ "]
state = 1
def text(size):
    global state
    out = bytearray()
    while len(out) < size:
        state = (state * 1103515245 + 12345) & 0xFFFFFFFF
        out += words[(state >> 16) % 8]
    return bytes(out[:size])
each = total // (3 * third)
lines = ["[Product Info]", "Company=tarvo AG", "Package=PX-4100", "Version=1.20", "Date=Dec 1995", "Disks=1",
         "Maindisk=Disk 1", "[Default]", "language=English", "Packages=0x0001", "Board=0x0100", "[Language]",
         "English=0x4000", "[English]", "CancelKey=C", "[Settings]", "Windows31Packages=Packages",
         "Windows95Packages=Packages", "[Packages]", "Main=0x0001,1.20,Main files",
         "[Install Options]", "0xFFFF=main,Program directory,default,C:\\APP", "[Disks]", "Disk 1=Disk 1,DISK",
         "[Archive]", "0xC101=Disk 1,,,main,,0"]
for group, folder in (("P", "plain"), ("A", "arj1"), ("S", "arj4")):
    for n in range(third):
        name = "%s%04d.TXT" % (group, n)
        open(os.path.join(work, folder, name), "wb").write(text(each))
for n in range(third):
    lines.append("0xC101=Disk 1,P%04d.TXT,P%04d.TXT,main,P%04d.TXT,%d" % (n, n, n, each))
for n in range(third):
    lines.append("0xC101=Disk 1,A1.ARJ,A%04d.TXT,main,A%04d.TXT,%d" % (n, n, each))
lines.append("0xC101=Disk 1,S4.ARJ,,,,0")
for n in range(third):
    lines.append("0xC101=TEMP,S4.ARJ,S%04d.TXT,main,S%04d.TXT,%d" % (n, n, each))
open(os.path.join(work, "medium", "INSTALL.INI"), "w", newline="\r\n").write("\n".join(lines) + "\n")
PY
cp "$work"/plain/* "$medium/"
(cd "$work/arj1" && arj a -y -m1 "$medium/A1.ARJ" '*.TXT' >/dev/null)
(cd "$work/arj4" && arj a -y -m4 "$work/S4.ARJ" '*.TXT' >/dev/null)
(cd "$work" && mscompress S4.ARJ >/dev/null && mv S4.ARJ_ "$medium/S4.ARJ")
printf 'PXMODULE INSTALL\r\n' >"$medium/INSTALL.EXE"

cc -O2 "$root/bench/compare/szdd_expand.c" -lmspack -o "$work/szdd_expand"

# same_tree DIR: the installed files equal the originals.
same_tree() {
  local f
  for f in "$work"/plain/*.TXT "$work"/arj1/*.TXT "$work"/arj4/*.TXT; do
    cmp -s "$f" "$1/$(basename "$f")" || fail "copy_step_speed: $1/$(basename "$f") differs from the original"
  done
  echo "all $((3 * third)) installed files equal the originals"
}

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

# copy_step LOG: INSTALL's copy step from its log in seconds, then the three thirds in ms.
copy_step() {
  "$PYTHON" - "$1" "$third" <<'PY'
import json, sys
log, third = sys.argv[1], int(sys.argv[2])
entries = [json.loads(line) for line in open(log)]
start = [e["time"] for e in entries if e["kind"] == "dialog"][-1]
end = [e["time"] for e in entries if e["kind"] == "msgbox" and e.get("text") == "Installation Ok"][0]
repaints = [e["time"] for e in entries if e["kind"] == "text" and e.get("text") == "Help: install progress"]
print("%.3f %d %d %d %d" % ((end - start) / 1000, repaints[third] - repaints[0], repaints[2 * third] - repaints[third],
                            end - repaints[2 * third], len(repaints)))
PY
}

# installer NAME WRAP... -- PXRUN [ARGUMENTS...]: INSTALL from the medium in A: on an empty
# machine, pxrun started through WRAP (nothing, or xvfb-run); pxrun's "SECONDS PEAK_KB CPU".
installer() {
  local name="$1" dir="$work/$1"
  shift
  rm -rf "$dir" && mkdir -p "$dir/machine/C"
  timed_under "$@" --clock real --machine "$dir/machine" --drive "A=$medium" --log "$dir/log.jsonl" \
    --script "$work/install.txt" || fail "installer ($name): pxrun failed"
  cp "$work/stderr" "$dir/stderr.txt"
}

# The install's side: its copy step (from the log) as its time, pxrun's memory and processor time.
side_install() {
  local figures step
  figures=$(installer headless -- "$build/bin/pxrun" --headless) || exit 1
  step=$(copy_step "$work/headless/log.jsonl")
  echo "${step%% *} $(echo "$figures" | cut -d' ' -f2-3)"
}
side_engine() { rm -rf "$work/engine" && timed "$work/copy_step_speed" "$medium" "$work/engine"; }
side_cp() { rm -rf "$work/peer" && mkdir "$work/peer" && timed cp "$work"/plain/*.TXT "$work/peer/"; }
side_arj1() { timed arj x -y "$medium/A1.ARJ" "$work/peer/"; }
side_libmspack() { timed "$work/szdd_expand" "$medium/S4.ARJ" "$work/peer/S4.ARJ"; }
side_arj4() { timed arj x -y "$work/peer/S4.ARJ" "$work/peer/"; }

median_ms() { "$PYTHON" -c 'import statistics, sys; print(round(1000 * statistics.median(map(float, sys.argv[1:]))))' ${wall[$1]}; }

describe_machine
echo "medium: $((3 * third)) files, $size_mb MB, one target folder"
paired_rounds "$RUNS" cp arj1 libmspack arj4 engine install
engine_check=$(same_tree "$work/engine/C/APP")
install_check=$(same_tree "$work/headless/machine/C/APP")
peer_check=$(same_tree "$work/peer")
add_sides staged libmspack arj4
add_sides peers cp arj1 staged
report "engine copy step, $((3 * third)) files" "engine: $engine_check; peers: $peer_check" engine peers
report "INSTALL copy step, $((3 * third)) files" "INSTALL (headless): $install_check" install peers
echo "peers (medians): cp $(median_ms cp) ms, arj x -m1 $(median_ms arj1) ms," \
  "libmspack + arj x -m4 $(median_ms staged) ms, together $(median_ms peers) ms"
read -r _ plain arj staged repaints <<<"$(copy_step "$work/headless/log.jsonl")"
echo "INSTALL (headless, last round): plain $plain ms, ARJ -m1 $arj ms, staged ARJ -m4 $staged ms, $repaints repaints"

if command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1; then
  figures=$(SDL_AUDIODRIVER=dummy installer window xvfb-run -a -s "-screen 0 1024x768x24" -- "$build/bin/pxrun")
  grep -q "running headless" "$work/window/stderr.txt" && echo "installer (window): pxrun fell back to headless"
  read -r step plain arj staged repaints <<<"$(copy_step "$work/window/log.jsonl")"
  echo "INSTALL (SDL2 window, one run): copy step $step s; plain $plain ms, ARJ -m1 $arj ms, staged $staged ms;" \
    "peak RSS $(echo "$figures" | cut -d' ' -f2) KB; $(same_tree "$work/window/machine/C/APP")"
else
  echo "xvfb-run is missing: the run in the SDL2 window is left out"
fi
