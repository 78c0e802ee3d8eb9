#!/usr/bin/env bash
# The clipboard commands beside sox on the same jobs and the same disk: Cut of 1 s from the
# middle of a 10-minute 16-bit stereo file (sox trim 0 =300 =301, which keeps the rest) and
# Paste Mix of a 1-minute clip (sox -m of two 1-minute files). The best of three sox runs
# each, then the recorder's benchmark.
# Measured (Release, 8 cores under load, /tmp on the same disk): Cut 0.13 s against sox's 0.22-0.25 s,
# Paste Mix 0.05 s against 0.08 s; Copy of 600 MB (0.1-1.6 s) grows the peak by 0.4 MB; the 100 MB render
# takes 0.36 s and grows the peak by 100 MB (the one image).
# Usage: compare_sox.sh <clipboard_bench binary> [folder, default /tmp]
set -euo pipefail
bench=${1:?usage: compare_sox.sh <clipboard_bench> [folder]}
folder=${2:-/tmp}/clipboard-sox-$$
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
sox -D -n -r 44100 -c 2 -b 16 "$folder/TEN.WAV" synth 600 sine 440 sine 660 gain -3
sox -D -n -r 44100 -c 2 -b 16 "$folder/A.WAV" synth 60 sine 300 gain -3
sox -D -n -r 44100 -c 2 -b 16 "$folder/B.WAV" synth 60 sine 500 gain -3
sync

. "$(dirname "$0")/../../testsupport/best_of_three.sh"
out=$folder/OUT.WAV
echo "sox trim 0 =300 =301 of 10 minutes: $(best_of_three "$out" sox -D "$folder/TEN.WAV" "$out" trim 0 =300 =301) s"
echo "sox -m of two 1-minute files: $(best_of_three "$out" sox -D -m "$folder/A.WAV" "$folder/B.WAV" "$out") s"
echo "cp of 10 minutes: $(best_of_three "$out" cp "$folder/TEN.WAV" "$out") s"
rm -f "$folder"/*.WAV
# One process per benchmark: the peak resident memory of one does not hide another's growth.
for name in BM_CutOneSecondFromTenMinutes BM_PasteMixOneMinuteIntoTen BM_CopySelection BM_RenderImage; do
  CLIPBOARD_BENCH_DIR=${2:-/tmp} "$bench" --benchmark_filter="^$name/" --benchmark_counters_tabular=true
done
