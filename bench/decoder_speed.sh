#!/usr/bin/env bash
# Decoder speed beside the peers, on one 8 MB compressible file:
#   `arj x` (methods 1 and 4) against ArjExtractor, libmspack's SZDD expansion
#   (bench/compare/szdd_expand.c) against the SZDD expander.
# Builds bench/decoder_speed_bench.cpp optimised on its own (no sanitizers) and prints
# wall times of the peers, then the benchmark's own figures.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

python3 - "$work/data.txt" <<'PY'
import sys
words = [b"sound ", b"card ", b"wave ", b"mixer ", b"volume\r\n", b"line ", b"0x220 ", b"IRQ "]
state, out = 1, bytearray()
while len(out) < 8 * 1024 * 1024:
    state = (state * 1103515245 + 12345) & 0xFFFFFFFF
    out += words[(state >> 16) % 8]
open(sys.argv[1], "wb").write(out)
PY
cd "$work"
arj a -y -m1 m1.arj data.txt >/dev/null
arj a -y -m4 m4.arj data.txt >/dev/null
mscompress data.txt >/dev/null

. "$root/bench/best_ms.sh"
mkdir -p peer
echo "peer arj x -m1:   $(best_ms 5 arj x -y m1.arj peer/) ms"
echo "peer arj x -m4:   $(best_ms 5 arj x -y m4.arj peer/) ms"
cc -O2 "$root/bench/compare/szdd_expand.c" -lmspack -o szdd_expand
echo "peer libmspack:   $(best_ms 5 ./szdd_expand data.txt_ peer/out.txt) ms"
cmp -s peer/data.txt data.txt && cmp -s peer/out.txt data.txt && echo "peer outputs equal the original"

srcs=("$root"/install/arj/*.cpp "$root"/platform/lzexpand/szdd.cpp "$root"/platform/lzexpand/byte_stream.cpp)
c++ -std=c++20 -O2 -DNDEBUG -I"$root" "$root/bench/decoder_speed_bench.cpp" "${srcs[@]}" \
    -lbenchmark -lpthread -o decoder_bench
PX_BENCH_DIR="$work" ./decoder_bench --benchmark_min_time=0.5
/usr/bin/time -f "peak RSS of the benchmark: %M KB" ./decoder_bench --benchmark_filter=ArjMethod1 \
    --benchmark_min_time=0.01 >/dev/null
