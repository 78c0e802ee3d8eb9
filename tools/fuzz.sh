#!/usr/bin/env bash
# Builds every libFuzzer entry of the tree with clang (the libraries instrumented too) and runs
# each from its seed corpus for SECONDS (default 60), at most PX_FUZZ_JOBS (default 3) at once.
#
#   tools/fuzz.sh [SECONDS] [ENTRY...]      e.g. tools/fuzz.sh 600, tools/fuzz.sh 30 dib_fuzz
#
# The build goes to build-fuzz (PX_FUZZ_BUILD), what each run finds to build-fuzz/fuzz-runs:
# <entry>/corpus (the grown corpus), <entry>/log, and crash-/leak-/timeout- files. The seed
# corpora are read, never written: a crash worth keeping is copied into its corpus by hand,
# under a name that says what it is. The exit status is 1 when any entry failed to build or
# left a crash, leak or timeout.
set -euo pipefail

seconds=${1:-60}
shift || true
root=$(cd "$(dirname "$0")/.." && pwd)
build=${PX_FUZZ_BUILD:-$root/build-fuzz}
jobs=${PX_FUZZ_JOBS:-3}

if ! command -v clang++ >/dev/null; then
  echo "fuzz.sh: installing clang" >&2
  if [ "$(id -u)" -eq 0 ]; then apt-get install -y clang; else sudo apt-get install -y clang; fi
fi

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DPX_FUZZ=ON -DPX_SANITIZE=ON -DPX_TESTS=OFF -DPX_BENCH=OFF >/dev/null

manifest=$build/fuzz_entries.txt
if [ $# -gt 0 ]; then
  entries=("$@")
else
  mapfile -t entries < <(cut -f1 "$manifest")
fi
cmake --build "$build" -j "${PX_FUZZ_BUILD_JOBS:-4}" --target "${entries[@]}"

runs=$build/fuzz-runs
mkdir -p "$runs"

# One entry: a fresh working corpus seeded from the entry's corpus folder, then the run. The
# run's length and folders come from the environment, so paths with blanks pass whole.
run_entry() {
  local name=$1 seeds=$2
  local dir=$runs/$name
  rm -rf "$dir"
  mkdir -p "$dir/corpus"
  local from=()
  [ -d "$seeds" ] && from=("$seeds")
  set +e
  "$build/fuzz/$name" "$dir/corpus" "${from[@]}" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2560 \
    -print_final_stats=1 -artifact_prefix="$dir/" >"$dir/log" 2>&1
  local status=$?
  set -e
  local cov features runs_done
  cov=$(grep -o 'cov: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
  features=$(grep -o 'ft: [0-9]*' "$dir/log" | tail -1 | cut -d' ' -f2)
  runs_done=$(grep -o 'stat::number_of_executed_units: [0-9]*' "$dir/log" | cut -d' ' -f2)
  local found
  found=$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)
  printf '%-22s %6ss  cov %6s  ft %7s  runs %10s  exit %3s  findings %s\n' \
    "$name" "$seconds" "${cov:-?}" "${features:-?}" "${runs_done:-?}" "$status" "$found"
}
export -f run_entry
export seconds runs build

failed=0
summary=$runs/summary.txt
: >"$summary"
for name in "${entries[@]}"; do
  seeds=$(awk -F '\t' -v n="$name" '$1 == n { print $2 }' "$manifest")
  printf '%s\0%s\0' "$name" "${seeds:-none}"
done | xargs -0 -n 2 -P "$jobs" bash -c 'run_entry "$0" "$1"' | tee -a "$summary"

if grep -qv 'exit   0  findings 0$' "$summary"; then failed=1; fi
echo "fuzz.sh: details in $runs"
exit $failed
