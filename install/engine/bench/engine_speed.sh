#!/usr/bin/env bash
# Engine speed beside the peers on one compressible file (default 100 MB; MB=n to change),
# both sides as whole processes started from nothing, in paired rounds (bench/compare/common.sh;
# RUNS, default 5), each side deleting its output before its timer: `arj x` per method against ExtractArchive through the file slots on a
# virtual drive, libmspack's SZDD expansion (bench/compare/szdd_expand.c) against the LZ stage
# copy, `cp` against CopyFileWithProgress. Each of our jobs is one run of engine_speed.cpp.
# Builds the engine optimised (no sanitizers) outside the checkout, in BUILD (default
# ${TMPDIR:-/tmp}/px-engine-speed-build-HASH, one for each checkout, kept for the next run).
# Every output is compared with the original; a difference fails.
#   install/engine/bench/engine_speed.sh
root=$(cd "$(dirname "$0")/../../.." && pwd)
. "$root/bench/compare/common.sh"
require_tool arj
require_tool mscompress
size_mb=${MB:-100}
build="${BUILD:-${TMPDIR:-/tmp}/px-engine-speed-build-$(printf %s "$root" | md5sum | cut -c1-8)}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPX_TESTS=OFF >/dev/null
cmake --build "$build" --target px_install_engine >/dev/null
libs=("$build"/install/libpx_install_engine.a "$build"/install/libpx_install_arj.a
      "$build"/platform/lzexpand/libpx_lzexpand.a "$build"/platform/kernel/libpx_kernel.a
      "$build"/platform/core/libpx_core.a)
c++ -std=c++20 -O2 -DNDEBUG -I"$root" "$root/install/engine/bench/engine_speed.cpp" "${libs[@]}" "${libs[@]}" \
    -lpthread -o "$work/engine_speed"
cc -O2 "$root/bench/compare/szdd_expand.c" -lmspack -o "$work/szdd_expand"

mkdir -p "$work/fixtures" "$work/machine" "$work/peer"
cd "$work/fixtures"
"$PYTHON" - DATA.TXT "$size_mb" <<'PY'
import sys
words = [b"sound ", b"card ", b"wave ", b"mixer ", b"volume\r\n", b"line ", b"0x220 ", b"IRQ "]
state, out, size = 1, bytearray(), int(sys.argv[2]) * 1024 * 1024
while len(out) < size:
    state = (state * 1103515245 + 12345) & 0xFFFFFFFF
    out += words[(state >> 16) % 8]
open(sys.argv[1], "wb").write(out[:size])
PY
for m in 0 1 2 3 4; do arj a -y -m$m M$m.ARJ DATA.TXT >/dev/null; done
mscompress DATA.TXT >/dev/null && mv DATA.TXT_ DATA.TX_

ours() { timed "$work/engine_speed" "$work/fixtures" "$work/machine" "$1"; }
for m in 0 1 2 3 4; do
  eval "side_ours_m$m() { rm -f \"\$work/machine/C/OUT.TXT\" && ours arj$m; }"
  eval "side_arj_m$m() { rm -f \"\$work/peer/DATA.TXT\" && timed arj x -y M$m.ARJ \"\$work/peer/\"; }"
done
side_ours_copy() { rm -f "$work/machine/C/COPY.TXT" && ours copy; }
side_cp() { rm -f "$work/peer/copy.txt" && timed cp DATA.TXT "$work/peer/copy.txt"; }
side_ours_lz() { rm -f "$work/machine/C/LZ.TXT" && ours lz; }
side_libmspack() { rm -f "$work/peer/lz.txt" && timed "$work/szdd_expand" DATA.TX_ "$work/peer/lz.txt"; }

same() {
  local file
  for file in "$@"; do cmp -s "$file" DATA.TXT || fail "engine_speed: $file differs from the original"; done
  echo "outputs = the original"
}

describe_machine
for m in 0 1 2 3 4; do
  paired_rounds "$RUNS" ours_m$m arj_m$m
  check=$(same "$work/machine/C/OUT.TXT" "$work/peer/DATA.TXT")
  report "ARJ method $m, $size_mb MB" "$check" ours_m$m arj_m$m
done
paired_rounds "$RUNS" ours_copy cp
check=$(same "$work/machine/C/COPY.TXT" "$work/peer/copy.txt")
report "copy with progress, $size_mb MB" "$check" ours_copy cp
paired_rounds "$RUNS" ours_lz libmspack
check=$(same "$work/machine/C/LZ.TXT" "$work/peer/lz.txt")
report "LZ stage copy, $size_mb MB" "$check" ours_lz libmspack
