# Sourced by the side-by-side scripts in this folder and the older speed scripts. Both sides
# run as whole processes, each started from nothing, on the same input, in rounds: each round
# runs every side once, back to back, so that a change of the machine's load falls on both.
# A figure is paired: the ratio of a side to the peer is taken within each round, and the
# report gives the median of those ratios with their spread (lowest to highest) over RUNS
# rounds (default 5), beside each side's median wall time, its peak resident memory (the
# largest of the rounds, measured on the process itself: run_timed.c, wait4 of the exec'd
# child, so sox's 3 MB shows as 3 MB) and the median ratio of processor time (user + system,
# less inflated by a busy machine). A side function does the same file work on every side:
# where one deletes its output before the timer, so does the other.
# A run that fails ends the script with its messages; so does a wrong output.
#
#   timed CMD...                 one run: "SECONDS PEAK_KB CPU_SECONDS"
#   timed_under WRAP... -- CMD...  the same with CMD started through WRAP (xvfb-run -a ...);
#                                the figures are still CMD's own
#   paired_rounds RUNS SIDE...   RUNS rounds of the functions side_SIDE... (each prints one
#                                timed line), every side once a round; the figures of round r
#                                go into wall[SIDE], peak[SIDE] and cpu[SIDE] (lists, r-th item)
#   add_sides NAME SIDE...       a side NAME whose figures in each round are the sides' added
#                                (times) and the largest (memory): several peer steps as one
#   report NAME CHECK SIDE...    one line: each side's median time, memory and processor time,
#                                and for each but the last (the peer) the median of its
#                                per-round ratios to the peer with their spread; then CHECK
#   fresh_machine DIR            DIR emptied but for C/SND, as a machine folder before its first start
#   machine_with DIR FILE NAME   a machine folder DIR that holds FILE as C:\SND\NAME only
#   make_wave FILE SECONDS       a 44.1 kHz stereo 16-bit sweep and noise made by sox
#   take_arguments NAME ARGS...  PXRUN from the first argument, `lengths` (minutes) from the
#                                rest, 1, 10 and 60 when none are given
#   usable_cores                 how many cores this process may run on (its affinity mask)
#   describe_machine             the date, the usable cores and the load, for the figures' heading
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

declare -A wall peak cpu
paired_rounds() {
  local runs=$1 side out
  shift
  wall=()
  peak=()
  cpu=()
  for _ in $(seq "$runs"); do
    for side in "$@"; do
      out=$("side_$side") || exit 1
      read -r seconds kb processor <<<"$out"
      wall[$side]+="$seconds "
      peak[$side]+="$kb "
      cpu[$side]+="$processor "
    done
  done
}

add_sides() {
  local name=$1
  shift
  local sums
  sums=$(for side in "$@"; do echo "${wall[$side]}|${peak[$side]}|${cpu[$side]}"; done | "$PYTHON" -c '
import sys
rows = [[list(map(float, part.split())) for part in line.rstrip("\n").split("|")] for line in sys.stdin]
rounds = len(rows[0][0])
wall = [sum(r[0][i] for r in rows) for i in range(rounds)]
peak = [max(r[1][i] for r in rows) for i in range(rounds)]
cpu = [sum(r[2][i] for r in rows) for i in range(rounds)]
print(" ".join("%.6f" % x for x in wall), "|", " ".join("%d" % x for x in peak), "|", " ".join("%.6f" % x for x in cpu))
')
  IFS='|' read -r wall[$name] peak[$name] cpu[$name] <<<"$sums"
}

report() {
  local name=$1 check=$2
  shift 2
  local figures=() side
  for side in "$@"; do figures+=("$side" "${wall[$side]}" "${peak[$side]}" "${cpu[$side]}"); done
  "$PYTHON" - "$name" "$check" "${figures[@]}" <<'PY'
import statistics, sys
name, check, rest = sys.argv[1], sys.argv[2], sys.argv[3:]
sides = [(rest[i], list(map(float, rest[i + 1].split())), list(map(float, rest[i + 2].split())),
          list(map(float, rest[i + 3].split()))) for i in range(0, len(rest), 4)]
_, peer_wall, _, peer_cpu = sides[-1]
parts = []
for side, walls, kbs, cpus in sides:
    text = "%s %.3f s %.1f MB cpu %.3f s" % (side, statistics.median(walls), max(kbs) / 1024, statistics.median(cpus))
    if side != sides[-1][0]:
        ratios = [w / max(p, 1e-4) for w, p in zip(walls, peer_wall)]
        cpu_ratios = [c / max(p, 1e-4) for c, p in zip(cpus, peer_cpu)]
        text += " (%.2f [%.2f-%.2f], cpu %.2f)" % (statistics.median(ratios), min(ratios), max(ratios),
                                                 statistics.median(cpu_ratios))
    parts.append(text)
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

usable_cores() {
  "$PYTHON" -c 'import os; print(len(os.sched_getaffinity(0)))'
}

describe_machine() {
  echo "$(date -u '+%Y-%m-%d %H:%M UTC'), $(usable_cores) usable cores, load $(cut -d' ' -f1-3 /proc/loadavg)," \
    "$RUNS paired rounds: medians of the per-round ratios to the peer [lowest-highest]"
}
