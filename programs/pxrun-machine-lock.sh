#!/usr/bin/env bash
# One run to a machine folder. While a pxrun works on a machine, a second pxrun on the same
# folder exits non-zero naming the process that holds it, and changes no file (not the
# machine's, not its own --log). Once the first has ended, by itself or killed with SIGKILL,
# a new run on the folder works.
#   programs/pxrun-machine-lock.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools pxrun-machine-lock timeout md5sum
work="$(mktemp -d)"
first=""
trap '[ -z "$first" ] || kill -9 "$first" 2>/dev/null || true; rm -rf "$work"' EXIT
machine="$work/machine"

fail() {
  echo "pxrun-machine-lock: $*" >&2
  exit 1
}

# Every file of the machine with its size, time and bytes.
snapshot() {
  (cd "$machine" && find . -type f -printf '%p %s %T@\n' | sort && find . -type f -exec md5sum {} + | sort)
}

printf 'start DEMO\nwait idle\nquit\n' >"$work/quit.txt"
printf 'start DEMO\nwait idle\nadvance 300000\n' >"$work/hold.txt"

# A run that ends by itself leaves the folder free.
timeout 120 "$pxrun" --headless --machine "$machine" --script "$work/quit.txt" 2>"$work/stderr.txt" ||
  { cat "$work/stderr.txt" >&2; fail "the first run on a fresh folder failed"; }

# The first run waits five minutes of real time once DEMO is up.
"$pxrun" --headless --clock real --machine "$machine" --log "$work/first.jsonl" --script "$work/hold.txt" \
  2>"$work/first-stderr.txt" &
first=$!
# It holds the folder once its id is in the lock file, and has settled once the machine's files
# stay as they are for a second.
held=""
now=""
before=""
for attempt in $(seq 1 120); do
  kill -0 "$first" 2>/dev/null || { cat "$work/first-stderr.txt" >&2; fail "the first run ended early"; }
  if [ -z "$held" ]; then
    [ "$(cat "$machine/pxrun.lock" 2>/dev/null)" = "$first" ] && held=yes
    sleep 0.5
    continue
  fi
  now="$(snapshot)"
  [ "$now" = "$before" ] && break
  before="$now"
  sleep 1
done
[ -n "$held" ] && [ "$now" = "$before" ] || fail "the first run did not take the folder and settle within a minute"

status=0
timeout 120 "$pxrun" --headless --machine "$machine" --log "$work/second.jsonl" DEMO 2>"$work/stderr.txt" || status=$?
[ "$status" != 0 ] || fail "a second run on the machine in use exited 0"
grep -qF "pxrun: the machine folder $machine is in use by process $first (pxrun)" "$work/stderr.txt" ||
  { cat "$work/stderr.txt" >&2; fail "the second run did not name the process holding the folder"; }
[ ! -e "$work/second.jsonl" ] || fail "the second run wrote its log"
[ "$(snapshot)" = "$before" ] || fail "the second run changed files of the machine"
kill -0 "$first" 2>/dev/null || fail "the first run did not outlive the second"

# Killed without a chance to clean up, the first run leaves the folder free all the same.
kill -9 "$first"
wait "$first" 2>/dev/null || true
first=""
timeout 120 "$pxrun" --headless --machine "$machine" --script "$work/quit.txt" 2>"$work/stderr.txt" ||
  { cat "$work/stderr.txt" >&2; fail "a run after the holder was killed failed"; }
echo "pxrun-machine-lock: a second run on a machine in use is refused naming the holder and changes nothing; the folder is free after any end"
