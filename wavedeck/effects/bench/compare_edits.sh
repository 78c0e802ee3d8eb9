#!/usr/bin/env bash
# The effects and edits beside sox's nearest jobs on 16-bit stereo files of the same size, on
# the same disk: fade t, tempo and pitch by the same factors, echo with the presets' delays and
# levels, silence, remix (Split), -M of two mono halves (Merge), -m of two files (Mix), rate with
# remix and -b 8 (Convert To). The best of RUNS (default 3) sox runs each with its peak memory,
# then RUNS repetitions of the recorder's benchmark of the same size, a process per job.
# Usage: [RUNS=n] compare_edits.sh <effects_bench binary> [folder, default /tmp] [size in MB, default 100]
set -euo pipefail
bench=$(realpath "${1:?usage: compare_edits.sh <effects_bench> [folder] [MB]}")
here=$(cd "$(dirname "$0")" && pwd)
folder=${2:-/tmp}/edits-sox-$$
mb=${3:-100}
runs=${RUNS:-3}
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT
bytes=$((mb * 1024 * 1024))
cd "$folder"
python3 "$here/../../testsupport/make_wave.py" BIG.WAV "$bytes"
python3 "$here/../../testsupport/make_wave.py" BIG2.WAV "$bytes"
python3 "$here/../../testsupport/make_wave.py" HALF1.WAV $((bytes / 2)) 1
python3 "$here/../../testsupport/make_wave.py" HALF2.WAV $((bytes / 2)) 1
sync
seconds=$((bytes / 176400))
# The best wall time of the runs (s) and the largest peak resident memory (KB).
best() {
  local best='' peak=0
  for _ in $(seq "$runs"); do
    rm -f OUT.WAV
    /usr/bin/time -f "%e %M" -o time.txt "$@" 2>/dev/null
    read -r took kb < time.txt
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" = 1 ]; then best=$took; fi
    if [ "$kb" -gt "$peak" ]; then peak=$kb; fi
  done
  rm -f OUT.WAV
  echo "$best s, peak $((peak / 1024)) MB"
}
in=BIG.WAV
out=OUT.WAV
jobs=(
  "fade|$in $out fade t $seconds"
  "long echo|$in $out echo 1 1 340 0.39 680 0.15 1020 0.05"
  "resonance|$in $out echo 1 1 20 0.77 40 0.59 60 0.45 80 0.34 100 0.26"
  "stadium|$in $out echo 1 1 100 0.44 200 0.19 300 0.08 400 0.03"
  "speed -5|$in $out tempo 1.2"
  "speed +5|$in $out tempo 0.8333"
  "pitch +5|$in $out pitch 316"
  "pitch -5|$in $out pitch -316"
  "trim silence|$in $out silence -l 1 0.01 0 -1 0.01 0"
  "split (left)|$in $out remix 1"
  "split (right)|$in $out remix 2"
  "merge|-M HALF1.WAV HALF2.WAV $out"
  "mix|-m $in BIG2.WAV $out"
  "convert|$in -b 8 $out remix 1v0.5,2v0.5 rate -q 11025"
)
for entry in "${jobs[@]}"; do
  name=${entry%%|*}
  job=${entry#*|}
  # shellcheck disable=SC2086
  echo "sox $name (sox -D $job) of $mb MB: $(best sox -D $job)"
done
rm -f ./*.WAV
cd - >/dev/null
# One process per job, so that each row's peak memory is its own.
for job in Fade Pan LongEcho Resonance Stadium SpeedFaster5 SpeedSlower5 PitchHigher5 PitchLower5 RemoveNoise \
           TrimSilence ConvertTo Split Merge Mix; do
  EFFECTS_BENCH_DIR=${2:-/tmp} "$bench" --benchmark_counters_tabular=true --benchmark_repetitions="$runs" \
    --benchmark_filter="BM_$job/$mb/" 2>/dev/null | grep "^BM_"
done
