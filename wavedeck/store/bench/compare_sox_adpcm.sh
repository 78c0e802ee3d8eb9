#!/usr/bin/env bash
# Decoding and encoding Microsoft ADPCM beside sox (and ffmpeg), on the same disk: a 10-minute
# 44.1 kHz 16-bit stereo sound, and a 1-minute one to show that working memory does not grow
# with the length. Times are the best of three runs; "rss" is the peak resident memory.
# Usage: compare_sox_adpcm.sh <wave_store_bench binary> [folder, default /tmp]
set -euo pipefail
bench=${1:?usage: compare_sox_adpcm.sh <wave_store_bench> [folder]}
folder=${2:-/tmp}/adpcm-cmp-$$
mkdir -p "$folder"
trap 'rm -rf "$folder"' EXIT

for minutes in 1 10; do
  sox -R -r 44100 -n -b 16 -e signed-integer -c 2 "$folder/PCM$minutes.WAV" \
    synth $((minutes * 60)) sine 200-5000 pinknoise gain -4 remix 1 1v0.6,2 2>/dev/null
  sox -D "$folder/PCM$minutes.WAV" -e ms-adpcm "$folder/ADPCM$minutes.WAV"
done
sync

# Wall seconds and peak resident kilobytes of one run of a command.
measure() {
  python3 -c '
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
print("%.3f %d" % (time.monotonic() - start, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
' "$@"
}

best() {
  local best= rss=
  for _ in 1 2 3; do
    local out took
    out=$(measure "$@")
    took=${out% *}
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" = 1 ]; then best=$took; rss=${out#* }; fi
  done
  echo "$best s, rss $((rss / 1024)) MB"
}

for minutes in 1 10; do
  echo "== $minutes min, ADPCM $(($(stat -c %s "$folder/ADPCM$minutes.WAV") >> 20)) MB"
  echo "sox decode (sox in.wav -t raw /dev/null):  $(best sox "$folder/ADPCM$minutes.WAV" -t raw /dev/null)"
  echo "sox encode (sox -e ms-adpcm):               $(best sox -D "$folder/PCM$minutes.WAV" -e ms-adpcm "$folder/OUT.WAV")"
  echo "ffmpeg encode (-c:a adpcm_ms):              $(best ffmpeg -v error -y -i "$folder/PCM$minutes.WAV" -c:a adpcm_ms "$folder/OUT.WAV")"
  rm -f "$folder/OUT.WAV"
  ADPCM_BENCH_FILE=$folder/ADPCM$minutes.WAV ADPCM_BENCH_PCM=$folder/PCM$minutes.WAV \
    "$bench" --benchmark_filter=Adpcm --benchmark_repetitions=3 --benchmark_report_aggregates_only=true --benchmark_counters_tabular=true 2>&1 |
    grep -E "Benchmark|_median" || true
done
