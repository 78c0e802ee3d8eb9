#!/usr/bin/env bash
# The programs with the keyboard alone, as a person without a mouse uses them. The recorder's
# Open dialog: Enter at once takes the pattern in the name field (no beep at a disabled OK);
# a typed pattern with Enter enters its directory; Alt+D, Home and Enter in the Directories
# list go up into the parent, as a double click on [..] does. Headless and under Xvfb in the
# SDL2 window.
#   programs/keyboard-only.sh PXRUN
set -euo pipefail
pxrun="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The headless and Xvfb runs every pxrun script shares.
. "$(dirname "$0")/pxrun-modes.sh"

no_beep() {  # NAME LOG
  if grep -q '"kind":"beep"' "$2"; then
    echo "keyboard-only: $1: a key beeped" >&2
    exit 1
  fi
}

open_dialog() {  # MODE DIR
  local mode="$1" dir="$2/open"
  mkdir -p "$dir/machine/C/SND/TAKES"
  cat >"$dir/script.txt" <<SCRIPT
start WAVEDECK
wait idle
command "PX-4100 Recorder" 1020
wait idle
expect-window #32770 Open File
key enter
wait idle
expect-window #32770 Open File
type c:\\snd\\takes\\*.wav
key enter
wait idle
expect-control 1088 c:\\snd\\takes
key alt+d
key home
key enter
wait idle
expect-window #32770 Open File
expect-control 1088 c:\\snd
key escape
wait idle
expect-no-window #32770
quit
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --log "$dir/log.jsonl" --script "$dir/script.txt"
  no_beep "the Open dialog ($mode)" "$dir/log.jsonl"
  echo "keyboard-only ($mode): the Open dialog's name field and Directories list by keys"
}

for_each_mode keyboard-only open_dialog
