#!/usr/bin/env bash
# The rack client RACKDEMO on the sample skin: a script starts it (it starts the server RACK),
# clicks the play button, circles the knob in two drags, clicks the CD tray and the power
# switch, checks the notifications in the event log and takes screenshots. ImageMagick reads
# the screen after each action ends: the knob's level meter, the opened tray's bottom edge and
# the power switch's lamp. The same script runs headless and under Xvfb in the SDL2 window.
#   programs/rack-demo.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools rack-demo python3 convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The screen rectangle RACKDEMO logged for a control: "left top right bottom".
rect_of() { logged_rect "$1" rackdemo.control "$2"; }

red_of() { screen_rgb "$1" "$2" "$3" | cut -d, -f1; }

# A first run only to learn where the controls are (the layout is fixed).
layout_run() {
  mkdir -p "$work/layout/machine"
  printf 'start RACKDEMO\nwait idle\nquit\n' >"$work/layout/script.txt"
  "$pxrun" --headless --machine "$work/layout/machine" --log "$work/layout/log.jsonl" --script "$work/layout/script.txt"
}

write_script() {
  local dir="$1" log="$work/layout/log.jsonl"
  read -r pl pt _ _ <<<"$(rect_of "$log" 101)"
  read -r wl wt _ _ <<<"$(rect_of "$log" 103)"
  read -r kl kt _ _ <<<"$(rect_of "$log" 104)"
  read -r tl tt _ _ <<<"$(rect_of "$log" 106)"
  [ -n "${kl:-}" ] || { echo "rack-demo: RACKDEMO logged no controls" >&2; exit 1; }
  # The knob's centre is (40, 40) in its 80-pixel square: clockwise over the top, then down
  # the right side.
  cat >"$dir/script.txt" <<SCRIPT
start RACKDEMO
wait idle
expect-window RackDemoWClass
expect-window RAzevClass RAzevWindow
screenshot $dir/before.png
click $((pl + 25)) $((pt + 18))
expect-log "kind":"rack.notify","id":101,"code":512
expect-log "kind":"rack.notify","id":101,"code":64
drag $((kl + 14)) $((kt + 18)) $((kl + 66)) $((kt + 18))
drag $((kl + 66)) $((kt + 20)) $((kl + 66)) $((kt + 62))
expect-log "kind":"rack.notify","id":104,"code":64
click $((tl + 130)) $((tt + 20))
wait idle
expect-log "kind":"rack.notify","id":106,"code":64
click $((wl + 25)) $((wt + 18))
wait idle
expect-log "kind":"rack.notify","id":103,"code":256
screenshot $dir/after.png
quit
SCRIPT
}

check_run() {
  local name="$1" dir="$2" log="$work/layout/log.jsonl"
  # The LEVEL meter follows the knob: 89 at the start lights column 20 of 50; after turning
  # from 20 up by eleven steps of 5 (75 of 255, 29 %) only 14 columns are lit.
  read -r ml mt _ _ <<<"$(rect_of "$log" 203)"
  local cx=$((ml + 3 + 4 * 20)) cy=$((mt + 13))
  [ "$(screen_rgb "$dir/before.png" $cx $cy)" != 16,48,50 ] || { echo "rack-demo ($name): column 20 unlit at the start" >&2; exit 1; }
  [ "$(screen_rgb "$dir/after.png" $cx $cy)" = 16,48,50 ] || { echo "rack-demo ($name): the meter did not follow the knob" >&2; exit 1; }
  # The opened tray is 70 pixels high: its bottom shadow band at y 53 of the tray.
  read -r tl tt _ _ <<<"$(rect_of "$log" 106)"
  [ "$(screen_rgb "$dir/after.png" $((tl + 100)) $((tt + 53)))" = 16,16,16 ] || { echo "rack-demo ($name): the tray did not open" >&2; exit 1; }
  [ "$(screen_rgb "$dir/before.png" $((tl + 100)) $((tt + 53)))" != 16,16,16 ] || { echo "rack-demo ($name): the tray was open at the start" >&2; exit 1; }
  # The latching power switch's lamp strip (pressed: x 13, y 9) lit.
  read -r wl wt _ _ <<<"$(rect_of "$log" 103)"
  [ "$(red_of "$dir/before.png" $((wl + 20)) $((wt + 8)))" -lt 100 ] || { echo "rack-demo ($name): the power lamp was lit" >&2; exit 1; }
  [ "$(red_of "$dir/after.png" $((wl + 20)) $((wt + 9)))" -ge 250 ] || { echo "rack-demo ($name): the power lamp is not lit" >&2; exit 1; }
  grep -q '"kind":"rack.notify","id":201' "$dir/log.jsonl" && { echo "rack-demo ($name): the display notified itself" >&2; exit 1; }
  echo "rack-demo ($name): notifications logged; meter, tray and power lamp checked on the screen"
}

run_mode() {  # MODE DIR
  mkdir -p "$2/machine"
  write_script "$2"
  run_pxrun rack-demo "$1" "$2" --log "$2/log.jsonl" --script "$2/script.txt"
  check_run "$1" "$2"
}

# Two clients at once: each joins and leaves the server once, and the server ends with the
# last one, whichever closes first. The second copy stands 24 pixels below and right of the
# first, so a click on the first one's caption brings it to the top.
two_clients() {  # MODE DIR
  local mode="$1" dir="$2/two"
  mkdir -p "$dir/machine"
  local order
  for order in first-first second-first; do
    local bring_first=""
    [ "$order" = first-first ] && bring_first="click 200 18"
    cat >"$dir/$order.txt" <<SCRIPT
start RACKDEMO
wait idle
start RACKDEMO
wait idle
$bring_first
wait idle
key alt+f4
wait idle
expect-window RackDemoWClass
expect-window RAzevClass RAzevWindow
key alt+f4
wait idle
expect-no-window RackDemoWClass
expect-no-window RAzevClass
quit
SCRIPT
    run_pxrun rack-demo "$mode" "$dir" --log "$dir/$order.jsonl" --script "$dir/$order.txt"
  done
  echo "rack-demo ($mode): two clients closed in either order leave no server"
}

# The user paints the skin's background magenta: the next start keeps the edited file (the
# suite writes its files into the machine only when missing) and the rack shows it.
magenta_pixels() { convert "$1" -fill black +opaque "rgb(255,0,255)" -fill white -opaque "rgb(255,0,255)" -format '%[fx:round(mean*w*h)]' info:; }

edited_skin_run() {
  local dir="$work/layout" skin="$work/layout/machine/C/PX4100/SKIN/backgnd.bmp"
  convert -size 32x32 xc:'rgb(255,0,255)' -type palette BMP3:"$skin"
  cp "$skin" "$dir/edited.bmp"
  printf 'start RACKDEMO\nwait idle\nscreenshot %s\nquit\n' "$dir/edited.png" >"$dir/edited.txt"
  "$pxrun" --headless --machine "$dir/machine" --script "$dir/edited.txt"
  cmp -s "$skin" "$dir/edited.bmp" || { echo "rack-demo: the restart overwrote the edited skin" >&2; exit 1; }
  local shown
  shown="$(magenta_pixels "$dir/edited.png")"
  [ "$shown" -ge 1024 ] || { echo "rack-demo: the rack shows $shown pixels of the edited background" >&2; exit 1; }
  echo "rack-demo: the edited skin survived a restart and shows in $shown pixels"
}

layout_run
edited_skin_run
for_each_mode rack-demo run_mode
for_each_mode rack-demo two_clients
