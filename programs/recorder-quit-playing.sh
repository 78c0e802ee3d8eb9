#!/usr/bin/env bash
# Quitting while a document plays into --wave-out ends cleanly, with a complete WAV file:
# - Exit (Alt+F4) answered Yes stops the device, the recorder closes and pxrun exits 0;
# - a session end the recorder refuses (its box stays open) leaves the device open until the
#   machine shuts down: pxrun reports the line and exits 1, and the machine closes the device
#   before it frees the sink (no crash, no sanitizer report).
#   programs/recorder-quit-playing.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-quit-playing sox python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/machine/C/SND"
sox -n -r 22050 -c 2 -b 16 "$work/machine/C/SND/LONG.WAV" synth 5 sine 440 sine 660
# Play sits at (552, 428) on the screen (the panel at (30, 291)).
play='start WAVEDECK C:\SND\LONG.WAV
wait idle
click 552 428
advance 1000'
printf '%s\nkey alt+f4\nanswer yes\nwait idle\nquit\n' "$play" >"$work/exit.txt"
printf '%s\nquit\n' "$play" >"$work/refused.txt"

run() {  # run NAME EXPECTED-STATUS
  local status=0
  "$pxrun" --headless --machine "$work/machine" --wave-out "$work/$1.wav" --script "$work/$1.txt" \
    2>"$work/$1.err" || status=$?
  if [ "$status" != "$2" ] || grep -q 'Sanitizer\|runtime error' "$work/$1.err"; then
    cat "$work/$1.err" >&2
    echo "recorder-quit-playing ($1): pxrun exited $status, expected $2" >&2
    exit 1
  fi
  python3 - "$work/$1.wav" "$1" <<'PY'
import sys, wave
out = wave.open(sys.argv[1])
seconds = out.getnframes() / out.getframerate()
if not 0.9 <= seconds <= 1.1:
    sys.exit(f"recorder-quit-playing ({sys.argv[2]}): {seconds:.3f} s in the sink, not the second played")
print(f"recorder-quit-playing ({sys.argv[2]}): {seconds:.3f} s in a complete sink")
PY
}
run exit 0
run refused 1
