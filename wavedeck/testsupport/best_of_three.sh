# Sourced by the benchmarks' comparison scripts.
#
#   best_of_three SCRATCH COMMAND...: runs COMMAND three times and prints the shortest wall time
#     in seconds; SCRATCH (a file the command writes, or "" for none) is removed before each run
#     and after the last, and the disk synced before each run (no run pays for the writes of the
#     one before).

best_of_three() {
  local scratch="$1" best=
  shift
  for _ in 1 2 3; do
    [ -z "$scratch" ] || rm -f "$scratch"
    sync
    local start end took
    start=$(date +%s.%N)
    "$@"
    end=$(date +%s.%N)
    took=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$took < $best" | bc)" = 1 ]; then best=$took; fi
  done
  [ -z "$scratch" ] || rm -f "$scratch"
  echo "$best"
}
