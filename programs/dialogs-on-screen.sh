#!/usr/bin/env bash
# Dialogs and a menu opened over the recorder's panel at the bottom of the 640 x 480 screen
# lie wholly on it: Save File, Open File, Preferences and Convert To, and the edit view's Edit
# menu, which does not fit below its bar item. Each is shot alone (the shot is cut at the
# screen's edges), and its outer frame must show on all four sides: a black line along the
# top and bottom rows and the left and right columns. Headless, then in the SDL2 window.
#   programs/dialogs-on-screen.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools dialogs-on-screen sox convert
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
limit_pxrun 120

# The dialogs by their commands to the recorder; the Edit menu from the edit view (EDIT on the
# panel at (397, 431)) by Alt+F and Right.
write_script() {  # DIR
  local dir="$1"
  {
    echo 'start WAVEDECK C:\SND\TEST.WAV'
    echo 'wait idle'
    for shot in save:1050 open:1020 preferences:1073 convert:2130; do
      echo "command \"PX-4100 Recorder\" ${shot#*:}"
      echo 'wait idle'
      echo "screenshot $dir/${shot%%:*}.png #32770"
      echo 'key escape'
      echo 'wait idle'
    done
    cat <<SCRIPT
click 397 431
advance 1000
wait idle
key alt+f
wait idle
key right
wait idle
screenshot $dir/edit-menu.png #32768
key escape
wait idle
key escape
wait idle
quit
SCRIPT
  } >"$dir/script.txt"
}

# The colours along one edge of a shot, most common first.
edge() {  # PNG GRAVITY GEOMETRY
  convert "$1" -gravity "$2" -crop "$3" +repage -format %c histogram:info:- | sort -rn | awk '{print $3}' | tr '\n' ' '
}

check_shot() {  # MODE PNG
  local name="dialogs-on-screen ($1): $(basename "$2" .png)" side colours
  for side in north:0x1+0+0 south:0x1+0+0 west:1x0+0+0 east:1x0+0+0; do
    colours="$(edge "$2" "${side%%:*}" "${side#*:}")"
    [ "$colours" = "#000000 " ] || { echo "$name: the ${side%%:*} edge shows $colours, not the frame: it runs off the screen" >&2; exit 1; }
  done
  echo "$name: $(convert "$2" -format %wx%h info:) with its frame on all four sides"
}

run_mode() {  # MODE DIR
  mkdir -p "$2/machine/C/SND"
  sox -n -r 22050 -c 1 -b 16 "$2/machine/C/SND/TEST.WAV" synth 1 sine 440
  write_script "$2"
  run_pxrun dialogs-on-screen "$1" "$2" --script "$2/script.txt"
  for shot in save open preferences convert edit-menu; do check_shot "$1" "$2/$shot.png"; done
}

for_each_mode dialogs-on-screen run_mode
