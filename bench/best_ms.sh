# Sourced by the benchmarks' comparison scripts.
#
#   best_ms RUNS COMMAND...: runs COMMAND RUNS times, its output dropped, and prints the shortest
#     wall time in ms.

best_ms() {
  local runs=$1 best=999999
  shift
  for _ in $(seq "$runs"); do
    local t0 t1
    t0=$(date +%s%N); "$@" >/dev/null 2>&1; t1=$(date +%s%N)
    local ms=$(( (t1 - t0) / 1000000 ))
    (( ms < best )) && best=$ms
  done
  echo "$best"
}
