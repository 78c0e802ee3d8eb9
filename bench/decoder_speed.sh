#!/usr/bin/env bash
# Decoder speed beside the peers on one 8 MB compressible file, both sides as whole processes
# started from nothing, in paired rounds (bench/compare/common.sh; RUNS, default 5): `arj x` (methods
# 1 and 4) against ArjExtractor, libmspack's SZDD expansion (bench/compare/szdd_expand.c)
# against the SZDD expander, ours run by decoder_run.cpp, built optimised into the work folder
# (no sanitizers). Every output is compared with the original; a difference fails.
#   bench/decoder_speed.sh
root=$(cd "$(dirname "$0")/.." && pwd)
. "$root/bench/compare/common.sh"
require_tool arj
require_tool mscompress

"$PYTHON" - "$work/data.txt" <<'PY'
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

cc -O2 "$root/bench/compare/szdd_expand.c" -lmspack -o szdd_expand
srcs=("$root"/install/arj/*.cpp "$root"/platform/lzexpand/szdd.cpp "$root"/platform/lzexpand/byte_stream.cpp)
c++ -std=c++20 -O2 -DNDEBUG -I"$root" "$root/bench/decoder_run.cpp" "${srcs[@]}" -o decoder_run

mkdir -p peer ours
side_ours_m1() { rm -f ours/m1.txt && timed ./decoder_run arj "$work/m1.arj" DATA.TXT "$work/ours/m1.txt"; }
side_arj_m1() { rm -f peer/data.txt && timed arj x -y m1.arj peer/; }
side_ours_m4() { rm -f ours/m4.txt && timed ./decoder_run arj "$work/m4.arj" DATA.TXT "$work/ours/m4.txt"; }
side_arj_m4() { rm -f peer/data.txt && timed arj x -y m4.arj peer/; }
side_ours_szdd() { rm -f ours/lz.txt && timed ./decoder_run szdd data.txt_ ours/lz.txt; }
side_libmspack() { rm -f peer/lz.txt && timed ./szdd_expand data.txt_ peer/lz.txt; }

same() {
  local file
  for file in "$@"; do cmp -s "$file" data.txt || fail "decoder_speed: $file differs from the original"; done
  echo "outputs = the original"
}

describe_machine
paired_rounds "$RUNS" ours_m1 arj_m1
check=$(same ours/m1.txt peer/data.txt)
report "ARJ method 1, 8 MB" "$check" ours_m1 arj_m1
paired_rounds "$RUNS" ours_m4 arj_m4
check=$(same ours/m4.txt peer/data.txt)
report "ARJ method 4, 8 MB" "$check" ours_m4 arj_m4
paired_rounds "$RUNS" ours_szdd libmspack
check=$(same ours/lz.txt peer/lz.txt)
report "SZDD expand, 8 MB" "$check" ours_szdd libmspack
