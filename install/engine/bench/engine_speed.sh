#!/usr/bin/env bash
# Engine speed beside the peers on one compressible file (default 100 MB; MB=n to change):
# `arj x` per method against ExtractArchive through the file slots on a virtual drive,
# libmspack's SZDD expansion (bench/compare/szdd_expand.c) against the LZ stage copy, and a
# plain CopyFileWithProgress. Builds the engine optimised in build-engine-speed/ (no
# sanitizers; BUILD=dir to use another).
set -euo pipefail
root=$(cd "$(dirname "$0")/../../.." && pwd)
size_mb=${MB:-100}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
build="${BUILD:-$root/build-engine-speed}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" --target px_install_engine >/dev/null
libs=("$build"/install/libpx_install_engine.a "$build"/install/libpx_install_arj.a
      "$build"/platform/lzexpand/libpx_lzexpand.a "$build"/platform/kernel/libpx_kernel.a
      "$build"/platform/core/libpx_core.a)
c++ -std=c++20 -O2 -DNDEBUG -I"$root" "$root/install/engine/bench/engine_speed.cpp" "${libs[@]}" "${libs[@]}" \
    -lpthread -o "$work/engine_speed"

mkdir -p "$work/fixtures" "$work/machine"
cd "$work/fixtures"
python3 - DATA.TXT "$size_mb" <<'PY'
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

ms() { local t0 t1; t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N); echo $(( (t1 - t0) / 1000000 )); }
mkdir -p peer
for m in 0 1 2 3 4; do echo "peer arj x -m$m: $(ms arj x -y M$m.ARJ peer/) ms"; done
cc -O2 "$root/bench/compare/szdd_expand.c" -lmspack -o "$work/szdd_expand"
echo "peer libmspack: $(ms "$work/szdd_expand" DATA.TX_ peer/lz.txt) ms"
cmp -s peer/lz.txt DATA.TXT && echo "peer libmspack output equals the original"
/usr/bin/time -f "peak RSS of the engine run: %M KB" "$work/engine_speed" "$work/fixtures" "$work/machine"
cmp -s "$work/machine/C/OUT.TXT" DATA.TXT && cmp -s "$work/machine/C/COPY.TXT" DATA.TXT && \
  cmp -s "$work/machine/C/LZ.TXT" DATA.TXT && echo "engine outputs equal the original"
