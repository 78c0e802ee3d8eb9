# Sourced by the side-by-side scripts in this folder and the older speed scripts. Both sides
# run as whole processes, each started from nothing, on the same input, interleaved round by
# round so that a change of the machine's load falls on both; each figure is the best of RUNS
# rounds (default 5) of wall time, with the peak resident memory of that run measured on the
# process itself (run_timed.c: wait4 of the exec'd child, so sox's 3 MB shows as 3 MB) and
# the least processor time of the rounds (user + system; less inflated by a busy machine).
# A run that fails ends the script with its messages; so does a wrong output.
#
#   timed CMD...                 one run: "SECONDS PEAK_KB CPU_SECONDS"
#   timed_under WRAP... -- CMD...  the same with CMD started through WRAP (xvfb-run -a ...);
#                                the figures are still CMD's own
#   best_of RUNS SIDE...         RUNS rounds of the functions side_SIDE... (each prints one
#                                timed line); the best line of each goes into best[SIDE]
#   report NAME CHECK SIDE...    one line: each side's best time, memory and processor time
#                                and its ratio to the last side (the peer), then CHECK
#   fresh_machine DIR            DIR emptied but for C/SND, as a machine folder before its first start
#   machine_with DIR FILE NAME   a machine folder DIR that holds FILE as C:\SND\NAME only
#   make_wave FILE SECONDS       a 44.1 kHz stereo 16-bit sweep and noise made by sox
#   take_arguments NAME ARGS...  PXRUN from the first argument, `lengths` (minutes) from the
#                                rest, 1, 10 and 60 when none are given
#   describe_machine             the date, the core count and the load, for the figures' heading
#   $PYTHON                      a python3 with numpy, for the output checks (check_output.py)

set -euo pipefail
shopt -s inherit_errexit

RUNS=${RUNS:-5}
compare_dir=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
  echo "$*" >&2
  exit 1
}

require_tool() {
  command -v "$1" >/dev/null || fail "${0##*/}: $1 is needed (tools/setup.sh installs it)"
}

require_tool cc
cc -O2 -o "$work/run_timed" "$compare_dir/run_timed.c" || fail "${0##*/}: cannot build run_timed"

PYTHON=
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null && "$candidate" -c 'import numpy' 2>/dev/null; then
    PYTHON=$candidate
    break
  fi
done
[ -n "$PYTHON" ] || fail "${0##*/}: the output checks need python3 with numpy (python3-numpy)"

timed() { timed_under -- "$@"; }

timed_under() {
  local wrap=() out rc=0
  while [ "$1" != "--" ]; do
    wrap+=("$1")
    shift
  done
  shift
  out=$("${wrap[@]}" "$work/run_timed" "$@" 2>"$work/stderr") || rc=$?
  if [ "$rc" -ne 0 ]; then
    echo "${0##*/}: failed with exit status $rc: $*" >&2
    tail -n 20 "$work/stderr" >&2
    return 1
  fi
  echo "$out"
}

declare -A best best_cpu
best_of() {
  local runs=$1 side out
  shift
  best=()
  best_cpu=()
  for _ in $(seq "$runs"); do
    for side in "$@"; do
      out=$("side_$side") || exit 1
      local wall=${out%% *} cpu=${out##* }
      if [ -z "${best[$side]:-}" ] || awk -v a="$wall" -v b="${best[$side]%% *}" 'BEGIN { exit !(a < b) }'; then
        best[$side]="$wall $(echo "$out" | cut -d' ' -f2)"
      fi
      if [ -z "${best_cpu[$side]:-}" ] || awk -v a="$cpu" -v b="${best_cpu[$side]}" 'BEGIN { exit !(a < b) }'; then
        best_cpu[$side]=$cpu
      fi
    done
  done
}

report() {
  local name=$1 check=$2
  shift 2
  local figures=() side
  for side in "$@"; do figures+=("$side" ${best[$side]} "${best_cpu[$side]}"); done
  "$PYTHON" - "$name" "$check" "${figures[@]}" <<'PY'
import sys
name, check, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
sides = [(rest[i], float(rest[i + 1]), int(rest[i + 2]), float(rest[i + 3])) for i in range(0, len(rest), 4)]
peer_s, peer_cpu = sides[-1][1], sides[-1][3]
parts = []
for side, seconds, kb, cpu in sides:
    ratio = "" if side == sides[-1][0] else " (%.2f, cpu %.2f)" % (seconds / max(peer_s, 1e-4), cpu / max(peer_cpu, 1e-4))
    parts.append("%s %.3f s %.1f MB cpu %.3f s%s" % (side, seconds, kb / 1024, cpu, ratio))
print("%-30s %s | %s" % (name, "   ".join(parts), check))
PY
}

make_wave() {
  sox -R -r 44100 -n -b 16 -e signed-integer -c 2 "$1" synth "$2" sine 200-5000 pinknoise gain -4 \
    remix 1 1v0.6,2 2>/dev/null
}

fresh_machine() {
  local machine=$1
  mv "$machine/C/SND" "$work/snd.keep"
  rm -rf "$machine"
  mkdir -p "$machine/C"
  mv "$work/snd.keep" "$machine/C/SND"
}

machine_with() {
  local machine=$1 file=$2 name=$3
  rm -rf "$machine"
  mkdir -p "$machine/C/SND"
  cp "$file" "$machine/C/SND/$name"
}

take_arguments() {
  local name=$1
  shift
  PXRUN=$(realpath "${1:?usage: $name PXRUN [MINUTES...]}")
  shift
  lengths=("$@")
  [ ${#lengths[@]} -gt 0 ] || lengths=(1 10 60)
}

describe_machine() {
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load $(cut -d' ' -f1-3 /proc/loadavg), best of $RUNS, interleaved"
}
