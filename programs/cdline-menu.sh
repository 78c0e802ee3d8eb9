#!/usr/bin/env bash
# CDLINE on the text screen: a script starts it on a machine whose config.sys names no
# interface, checks the menu, presses Down and Enter and waits for the end text; config.sys
# must then equal the expected bytes (cmp), and the screenshot taken while the menu was up must
# show the menu's cells: the blue box with its yellow double frame. The same script runs
# headless and under Xvfb in the SDL2 window.
#   programs/cdline-menu.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools cdline-menu convert cmp
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

prepare() {
  mkdir -p "$1/machine/C"
  printf 'FILES=30\r\nDEVICE=ROMGATE.SYS /T:X\r\nSet Temp=C:\\Temp\r\n' >"$1/machine/C/CONFIG.SYS"
  printf 'DEVICE=ROMGATE.SYS /T:I\r\nFILES=30\r\nSet Temp=C:\\Temp\r\n' >"$1/expected.sys"
  cat >"$1/menu.txt" <<SCRIPT
start CDLINE
wait idle
expect-text Select CD-ROM:
screenshot $1/menu.png
key down
key enter
expect-text CDROM-DATA WRITTEN TO CONFIG.SYS !
expect-log dos.exit
SCRIPT
}

# The cell at column C, row R (1-based) covers x = (C-1)*8 .. +7, y = (R-1)*16 .. +15.
check_run() {
  local name="$1" dir="$2"
  cmp "$dir/machine/C/CONFIG.SYS" "$dir/expected.sys"
  # Column 28, row 7: a blank of the unselected "IDE" row, white on blue.
  local item corner
  item="$(screen_pixel "$dir/menu.png" 220 104)"
  [ "$item" = 0000AA ] || { echo "cdline-menu ($name): item row shows $item, not blue" >&2; exit 1; }
  # Column 17, row 5: the double top-left corner, yellow on blue.
  corner="$(convert "$dir/menu.png" -crop 8x16+128+64 +repage -unique-colors txt: | grep -c -i -e FFFF55 -e 0000AA)"
  [ "$corner" -eq 2 ] || { echo "cdline-menu ($name): no yellow frame on blue at the corner" >&2; exit 1; }
  echo "cdline-menu ($name): menu drawn, config.sys rewritten as expected"
}

run_mode() {  # MODE DIR
  prepare "$2"
  run_pxrun cdline-menu "$1" "$2" --script "$2/menu.txt"
  check_run "$1" "$2"
}

for_each_mode cdline-menu run_mode
