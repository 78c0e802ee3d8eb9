#!/usr/bin/env bash
# pxrun gives up on a program that never goes idle: a script line after which DEMO loops without
# waiting for a message (only yielding, or never calling Windows at all) fails once the limit
# set by --idle-limit has passed, naming the line and the program, and pxrun exits 1, headless
# and in the SDL2 window under Xvfb, while a program that yields for a while within the limit
# passes. A window run whose --screenshot cannot be written exits 1 when its window is closed,
# as a headless run does.
#   programs/pxrun-limits.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools pxrun-limits timeout
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# pxrun in MODE with the machine DIR/machine; its exit status on stdout, its stderr in
# DIR/stderr.txt. A run that outlasts the limit by far is a hang: timeout ends it with 124.
pxrun_status() {
  local mode="$1" dir="$2" status=0
  shift 2
  if [ "$mode" = headless ]; then
    timeout 120 "$pxrun" --headless --machine "$dir/machine" "$@" 2>"$dir/stderr.txt" || status=$?
  else
    ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
      xvfb_run timeout 120 "$pxrun" --clock manual --machine "$dir/machine" "$@" \
      2>"$dir/stderr.txt" || status=$?
  fi
  echo "$status"
}

expect_failure() {
  local what="$1" dir="$2" status="$3" said="$4"
  if [ "$status" != 1 ] || ! grep -qF -- "$said" "$dir/stderr.txt"; then
    cat "$dir/stderr.txt" >&2
    echo "pxrun-limits: $what: exit $status, wanted 1 and \"$said\" on stderr" >&2
    exit 1
  fi
}

never_idle() {
  local mode="$1" dir="$2" command status
  # 198: a loop that only yields; 197: a loop that never hands control back.
  for command in 198 197; do
    printf 'start DEMO\nwait idle\ncommand PxDemo %s\nexpect-window PxDemo\n' "$command" >"$dir/loop.txt"
    status="$(pxrun_status "$mode" "$dir" --idle-limit 2 --script "$dir/loop.txt")"
    if [ "$command" = 198 ]; then
      expect_failure "$mode, command $command" "$dir" "$status" \
        "pxrun: line 3: command PxDemo 198: DEMO did not go idle within 2 s"
    else
      expect_failure "$mode, command $command" "$dir" "$status" \
        "pxrun: line 3: command PxDemo 197: DEMO did not hand control back within 2 s"
    fi
  done
}
for_each_mode pxrun-limits never_idle

# The limit is time alone: a program busy for 5 s that yields all the while is within
# --idle-limit 60, however many task switches the 5 s hold on this host. The line and the run
# pass.
yields_a_while() {
  local mode="$1" dir="$2" status
  printf 'start DEMO\nwait idle\ncommand PxDemo 196\nwait idle\nexpect-text Command 196 received\nquit\n' >"$dir/busy.txt"
  status="$(pxrun_status "$mode" "$dir" --idle-limit 60 --script "$dir/busy.txt")"
  if [ "$status" != 0 ]; then
    cat "$dir/stderr.txt" >&2
    echo "pxrun-limits: $mode, 5 s of yielding under --idle-limit 60: exit $status, wanted 0" >&2
    exit 1
  fi
}
for_each_mode pxrun-limits yields_a_while

# The window stays until it is closed (SDL turns SIGTERM into the close); the run then fails.
if have_xvfb; then
  dir="$work/screenshot"
  mkdir -p "$dir"
  status=0
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
    xvfb_run timeout 120 bash -c '
      "$1" --machine "$2/machine" --screenshot "$2/no-such-folder/screen.png" DEMO 2>"$2/stderr.txt" &
      pid=$!
      for attempt in $(seq 1 200); do
        grep -q "cannot write" "$2/stderr.txt" && break
        sleep 0.1
      done
      kill -TERM "$pid"
      wait "$pid"
    ' limits "$pxrun" "$dir" || status=$?
  expect_failure "window, --screenshot" "$dir" "$status" "pxrun: --screenshot: cannot write $dir/no-such-folder/screen.png"
fi
echo "pxrun-limits: programs that never go idle fail their line and the run, headless and in the window; one busy within the limit passes"
