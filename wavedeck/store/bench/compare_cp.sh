#!/usr/bin/env bash
# Times cp of a 1 GB PCM wave file beside the store's duplicate and saves of the same file,
# on the same disk. Neither waits for the disk: both end when the page cache holds the bytes.
# Usage: compare_cp.sh <wave_store_bench binary> [folder, default /tmp]
set -euo pipefail
bench=${1:?usage: compare_cp.sh <wave_store_bench> [folder]}
folder=${2:-/tmp}/wavestore-cp-$$
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
file=$folder/BIG.WAV

# 16-bit stereo 44.1 kHz, 1 GB of data with real blocks on disk.
bytes=$((1024 * 1024 * 1024))
python3 - "$file" "$bytes" <<'PY'
import struct, sys
path, n = sys.argv[1], int(sys.argv[2])
with open(path, 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + n) + b'WAVEfmt ' +
            struct.pack('<IHHIIHH', 16, 1, 2, 44100, 176400, 4, 16) + b'data' + struct.pack('<I', n))
    block = bytes((i * 7 + 3) & 0xFF for i in range(1 << 20))
    for _ in range(n >> 20):
        f.write(block)
PY
sync

# The best of three runs of each, the caches warm.
. "$(dirname "$0")/../../testsupport/best_of_three.sh"
best() { best_of_three "$folder/COPY.WAV" "$@"; }
echo "cp of 1 GB:                  $(best cp "$file" "$folder/COPY.WAV") s"
echo "cp --reflink=never of 1 GB:  $(best cp --reflink=never "$file" "$folder/COPY.WAV") s"
echo "dd bs=16k of 1 GB:           $(best dd if="$file" of="$folder/COPY.WAV" bs=16k status=none) s"
echo "dd bs=1M of 1 GB:            $(best dd if="$file" of="$folder/COPY.WAV" bs=1M status=none) s"
sync

WAVE_STORE_BENCH_FILE=$file "$bench" --benchmark_filter='Duplicate|Save(InPlace|TemporaryFile|Memory)Buffer' --benchmark_repetitions=3 \
  --benchmark_report_aggregates_only=true --benchmark_counters_tabular=true
