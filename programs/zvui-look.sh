#!/usr/bin/env bash
# The gallery of the library's controls, looked at on the screen: a script starts ZVGALLERY,
# clicks a radio button, steps the spin button three times, presses "Options >>", opens the
# library's message box and takes screenshots. ImageMagick reads the border and face pixels
# from the PNGs at the places the program logged for its controls; the buddy's text comes from
# the log. The same script runs headless and under Xvfb in the SDL2 window.
#   programs/zvui-look.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools zvui-look python3 convert compare
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The dialog sits at (10, 10); its client area starts 4 + 19 pixels in, at (14, 33).
write_script() {
  cat >"$1/look.txt" <<SCRIPT
start ZVGALLERY
wait idle
screenshot $1/start.png
click 47 119
click 273 77
click 273 77
click 273 77
wait idle
screenshot $1/controls.png
click 394 85
wait idle
screenshot $1/expanded.png
click 394 117
screenshot $1/message.png
dialog-click 105
expect-log gallery.message
quit
SCRIPT
}

expect_pixel() {  # NAME FILE X Y R,G,B WHAT
  local got
  got="$(screen_rgb "$2" "$3" "$4")"
  [ "$got" = "$5" ] || { echo "zvui-look ($1): $6 at ($3, $4) is $got, not $5" >&2; exit 1; }
}

# The screen rectangle the gallery logged for a control: "left top right bottom".
rect_of() { logged_rect "$1" gallery.control "$2"; }

check_run() {
  local name="$1" dir="$2"
  local log="$dir/log.jsonl"
  read -r l t r b <<<"$(rect_of "$log" 106)"
  [ -n "${l:-}" ] || { echo "zvui-look ($name): the gallery logged no controls" >&2; exit 1; }
  r=$((r - 1)); b=$((b - 1))
  expect_pixel "$name" "$dir/controls.png" $((l - 1)) $((t - 1)) 128,128,128 "the edit's grey border corner"
  expect_pixel "$name" "$dir/controls.png" $((r + 1)) $((b + 1)) 255,255,255 "the edit's white border corner"
  expect_pixel "$name" "$dir/controls.png" "$r" "$b" 192,192,192 "the edit's softened inner corner"

  read -r l t r b <<<"$(rect_of "$log" 107)"
  expect_pixel "$name" "$dir/controls.png" $((l + 2)) "$t" 128,128,128 "the spin frame's top row"
  expect_pixel "$name" "$dir/controls.png" $((r - 1)) $((t + 5)) 255,255,255 "the spin frame's right column"

  # The clicked radio now shows the checked image the first one showed at the start.
  read -r l1 t1 _ _ <<<"$(rect_of "$log" 103)"
  read -r l2 t2 _ _ <<<"$(rect_of "$log" 104)"
  convert "$dir/start.png" -crop "19x13+$l1+$t1" +repage "$dir/checked.png"
  convert "$dir/controls.png" -crop "19x13+$l2+$t2" +repage "$dir/now.png"
  compare -metric AE "$dir/checked.png" "$dir/now.png" null: 2>/dev/null || {
    echo "zvui-look ($name): the clicked radio does not show the checked image" >&2; exit 1; }

  grep -q '"kind":"gallery.buddy","text":"8"' "$log" || { echo "zvui-look ($name): the buddy never showed 8" >&2; exit 1; }
  grep -q '"kind":"gallery.options","expanded":1' "$log" || { echo "zvui-look ($name): no expansion" >&2; exit 1; }
  grep -q '"kind":"gallery.message","answer":1' "$log" || { echo "zvui-look ($name): the box did not answer OK" >&2; exit 1; }

  # Collapsed at the start, the options edit right of the marker is not on the screen;
  # expanded, its grey border is.
  read -r l t _ _ <<<"$(rect_of "$log" 132)"
  expect_pixel "$name" "$dir/expanded.png" $((l - 1)) $((t - 1)) 128,128,128 "the options area's edit border"
  if [ "$(screen_rgb "$dir/start.png" $((l - 1)) $((t - 1)))" = 128,128,128 ]; then
    echo "zvui-look ($name): the options area shows while collapsed" >&2; exit 1
  fi
  local colours
  colours="$(convert "$dir/message.png" -format %k info:)"
  echo "zvui-look ($name): borders, spin frame, radio image, buddy 8, options and message box checked ($colours colours with the box)"
}

prepare() { mkdir -p "$1/machine"; write_script "$1"; }

run_mode() {  # MODE DIR
  prepare "$2"
  run_pxrun zvui-look "$1" "$2" --log "$2/log.jsonl" --script "$2/look.txt"
  check_run "$1" "$2"
}

for_each_mode zvui-look run_mode
