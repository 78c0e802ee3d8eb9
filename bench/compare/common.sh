# Sourced by the side-by-side scripts in this folder. Both sides run as whole processes on the
# same input; each time is the best of RUNS runs (default 5) of wall time, with the peak
# resident memory of that run.
#
#   measure CMD...        one run: "SECONDS PEAK_KB" (output dropped; a failed run fails)
#   best RUNS CMD...      the best of RUNS runs: "SECONDS PEAK_KB"
#   report NAME OURS PEER prints both figures and ratio OURS / PEER
#   make_wave FILE SECONDS  a 44.1 kHz stereo 16-bit sweep and noise made by sox
#   take_arguments NAME ARGS...  PXRUN from the first argument, `lengths` (minutes) from the
#                                rest, 1 and 10 when none are given
#   write_our_job RUNNER OUTPUT  a script RUNNER PXRUN WORK that removes WORK/m/C/SND/OUTPUT and
#                                runs WORK/job.txt headless on the machine WORK/m

RUNS=${RUNS:-5}

measure() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys, time
start = time.monotonic()
subprocess.run(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
took = time.monotonic() - start
print("%.3f %d" % (took, resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))
PY
}

best() {
  local runs=$1 best_s= best_kb=
  shift
  for _ in $(seq "$runs"); do
    local out
    out=$(measure "$@")
    if [ -z "$best_s" ] || python3 -c "import sys; sys.exit(0 if ${out% *} < $best_s else 1)"; then
      best_s=${out% *}
      best_kb=${out#* }
    fi
  done
  echo "$best_s $best_kb"
}

report() {
  local name=$1 ours=$2 peer=$3
  python3 - "$name" $ours $peer <<'PY'
import sys
name, ours_s, ours_kb, peer_s, peer_kb = sys.argv[1], float(sys.argv[2]), int(sys.argv[3]), float(sys.argv[4]), int(sys.argv[5])
print("%-34s ours %7.3f s %6d MB   peer %7.3f s %6d MB   ratio %.2f" %
      (name, ours_s, ours_kb // 1024, peer_s, peer_kb // 1024, ours_s / max(peer_s, 0.001)))
PY
}

make_wave() {
  sox -R -r 44100 -n -b 16 -e signed-integer -c 2 "$1" synth "$2" sine 200-5000 pinknoise gain -4 \
    remix 1 1v0.6,2 2>/dev/null
}

# A fresh machine folder for pxrun with FILE as C:\SND\NAME.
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
  [ ${#lengths[@]} -gt 0 ] || lengths=(1 10)
}

write_our_job() {
  local runner=$1 output=$2
  cat >"$runner" <<SH
#!/usr/bin/env bash
set -e
rm -f "\$2/m/C/SND/$output"
exec "\$1" --headless --clock manual --machine "\$2/m" --script "\$2/job.txt"
SH
  chmod +x "$runner"
}
