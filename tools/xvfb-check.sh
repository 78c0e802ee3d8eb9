#!/usr/bin/env bash
# Checks the SDL2 front end on a virtual X display: pxrun starts DEMO in its window under Xvfb,
# a script takes a screenshot, and a capture of the X display is taken while the window is up.
# Both must show a picture (many distinct colours), and pxrun must not have fallen back to
# headless. Then an interactive run is closed and must end the session cleanly.
#   tools/xvfb-check.sh [BUILD_DIR]      (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
pxrun="$(pwd)/$build/bin/pxrun"

for tool in xvfb-run xauth import identify; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "xvfb-check: $tool is missing" >&2
    exit 1
  fi
done
[ -x "$pxrun" ] || { echo "xvfb-check: no $pxrun (build first)" >&2; exit 1; }

# The host's graphics stack (D-Bus, Mesa's LLVM) keeps memory for the life of the process;
# leak checks of pxrun itself run in the headless tests.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. programs/pxrun-modes.sh

cat >"$work/check.txt" <<SCRIPT
start DEMO
expect-window PxDemo Platform Demo
advance 8000
screenshot $work/screen.png
command PxDemo 101
wait idle
dialog-set 100 Xvfb
screenshot $work/dialog.png
dialog-click 1
expect-no-window #32770
expect-text Name: Xvfb
quit
SCRIPT

# While the script waits (real time), capture the X display until the window shows up.
xvfb_run bash -c '
  "$1" --machine "$2/machine" --script "$2/check.txt" 2>"$2/stderr.txt" &
  pid=$!
  for attempt in $(seq 1 120); do
    sleep 0.5
    import -window root "$2/display.png"
    [ "$(identify -format %k "$2/display.png")" -ge 8 ] && break
  done
  wait "$pid" || { echo "xvfb-check: pxrun failed:" >&2; cat "$2/stderr.txt" >&2; exit 1; }
' check "$pxrun" "$work"

if grep -q "running headless" "$work/stderr.txt"; then
  echo "xvfb-check: pxrun fell back to headless:" >&2
  cat "$work/stderr.txt" >&2
  exit 1
fi

# Without a script the window (DEMO named: the default is the recorder) stays until it is closed: SDL turns SIGTERM into the same quit
# event as the window's close button, which must end the session with WM_ENDSESSION.
xvfb_run bash -c '
  "$1" --machine "$2/machine" --log "$2/log.jsonl" DEMO 2>"$2/stderr-close.txt" &
  pid=$!
  # Close only once the window shows a picture: a loaded machine can take seconds to get there.
  for attempt in $(seq 1 120); do
    sleep 0.5
    import -window root "$2/display-close.png" 2>/dev/null || continue
    [ "$(identify -format %k "$2/display-close.png")" -ge 8 ] && break
  done
  kill -TERM "$pid"
  wait "$pid" || { echo "xvfb-check: closing the window failed:" >&2; cat "$2/stderr-close.txt" >&2; exit 1; }
' check "$pxrun" "$work"
if ! grep -q "DEMO: end of session" "$work/log.jsonl"; then
  echo "xvfb-check: closing the window did not end the session" >&2
  exit 1
fi
echo "xvfb-check: closing the window ended the session"

status=0
for picture in screen display dialog; do
  colours="$(identify -format %k "$work/$picture.png")"
  echo "xvfb-check: $picture.png has $colours distinct colours"
  if [ "$colours" -lt 8 ]; then
    echo "xvfb-check: $picture.png looks blank" >&2
    status=1
  fi
done
exit "$status"
