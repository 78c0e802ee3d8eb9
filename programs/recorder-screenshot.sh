#!/usr/bin/env bash
# pxrun without a program starts the recorder: headless, its screenshot must show the
# 577 x 183 panel at (30, 291) in many colours over a plain desktop.
#   programs/recorder-screenshot.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-screenshot convert identify
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

"$pxrun" --headless --machine "$work/machine" --log "$work/log.jsonl" --screenshot "$work/screen.png"
grep -q '"cmdline":"C:\\\\PX4100\\\\WAVEDECK.EXE"' "$work/log.jsonl" || { echo "recorder-screenshot: WAVEDECK did not start" >&2; exit 1; }

panel="$(convert "$work/screen.png" -crop 577x183+30+291 +repage -format %k info:)"
above="$(convert "$work/screen.png" -crop 640x280+0+0 +repage -format %k info:)"
echo "recorder-screenshot: the panel has $panel colours, the desktop above it $above"
[ "$panel" -ge 16 ] || { echo "recorder-screenshot: no panel at (30, 291)" >&2; exit 1; }
[ "$above" -le 2 ] || { echo "recorder-screenshot: something else is on the desktop" >&2; exit 1; }
