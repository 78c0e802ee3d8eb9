#!/usr/bin/env bash
# The sound card shared between Windows and a DOS game, through pxrun scripts: the drivers boot
# on the simulated card, a DOS VM takes the card through the SB ports while the Windows side is
# refused with a message box, and the Windows side's API calls take and give back the wave part
# and the MIDI port. The same scripts run headless and under Xvfb in the SDL2 window, where a
# screenshot must show the box.
#   programs/card-scripts.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools card-scripts convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

write_scripts() {
  local dir="$1"
  cat >"$dir/contention.txt" <<SCRIPT
boot-drivers
expect-log A220 I5 D0 T4
vm GAME
in GAME 22E
out SYS 534 0C
expect-box Unable to play sound - the tarvo Sound Card is in use by another application.
screenshot $dir/box.png
answer ok
end-app GAME
in SYS 534 01
quit
SCRIPT
  cat >"$dir/api.txt" <<SCRIPT
boot-drivers
api SYS wavecard 3.2 AX=0x530 BX=1 -> AX=0 nocarry
vm GAME
in GAME 22E FF
expect-box Unable to play sound - the tarvo Sound Card is in use by another application.
answer ok
api SYS wavecard 3.3 AX=0x530 BX=1 -> AX=0 nocarry
out GAME 226 1
out GAME 226 0
in GAME 22E
in GAME 22A AA
api SYS msuartio 3.2 AX=0x330 -> AX=0 nocarry
out GAME 330 90
expect-box Unable to access MIDI port - the MPU-401 is in use by another application.
answer ok
mem SYS 2000:0 08000000
api SYS wavecard 3.1 AX=0 ES=2000 BX=0 -> AX=1 nocarry
expect-mem SYS 2000:0 00000000
quit
SCRIPT
}

# The box on the screen: the exclamation icon (yellow) left of the text, a caption bar (navy)
# above it.
check_box() {
  local name="$1" png="$2" icon caption
  icon="$(convert "$png" -format '%[pixel:p{25,214}]' info:)"
  caption="$(convert "$png" -format '%[pixel:p{320,176}]' info:)"
  echo "card-scripts ($name): icon $icon, caption $caption"
  [ "$icon" = "srgb(255,255,0)" ] && [ "$caption" = "srgb(0,0,128)" ] || {
    echo "card-scripts ($name): no message box with the exclamation icon in the screenshot" >&2
    exit 1
  }
}

run() {
  local name="$1"
  shift
  local dir="$work/$name"
  mkdir -p "$dir"
  write_scripts "$dir"
  for script in contention api; do
    "$@" --machine "$dir/machine-$script" --log "$dir/$script.jsonl" --script "$dir/$script.txt" 2>"$dir/stderr.txt" || {
      echo "card-scripts ($name): $script failed" >&2
      cat "$dir/stderr.txt" >&2
      exit 1
    }
    echo "card-scripts ($name): $script passed"
  done
  check_box "$name" "$dir/box.png"
}

# Headless, manual clock.
run headless "$pxrun" --headless

# The SDL2 window under Xvfb, the same scripts.
if have_xvfb; then
  export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
  SDL_AUDIODRIVER=dummy run window xvfb_run "$pxrun" --clock manual
  if grep -q "running headless" "$work/window/stderr.txt"; then
    echo "card-scripts (window): pxrun fell back to headless" >&2
    exit 1
  fi
elif [ "${CI:-}" = true ]; then
  echo "card-scripts: xvfb-run is missing" >&2
  exit 1
else
  echo "card-scripts: xvfb-run is missing, the window run is skipped"
fi
