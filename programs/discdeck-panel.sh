#!/usr/bin/env bash
# The CD player played by hand: a script inserts a disc of sox-made tracks, opens the drawer,
# presses 3 and Play, lets it play and takes a screenshot whose LED digits, read with
# ImageMagick at the segment probe points, must show track 03 and the elapsed time; then PGM
# 1 2 PGM enters a program, the player is closed, and python3 reads the new CD.DB record.
# Headless, then the same under Xvfb in the SDL2 window with SDL's dummy audio driver.
#   programs/discdeck-panel.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools discdeck-panel sox python3 convert
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/discdeck-discs.sh"

# The panel lies at (30, 142) on the screen; points below are panel points moved there.
at() { echo "$((30 + $1)) $((142 + $2))"; }

write_script() {
  cat >"$1/panel.txt" <<SCRIPT
start DISCDECK
wait idle
insert-disc $1/discs/FOUR.CUE
advance 2500
click $(at 283 100)
advance 1000
click $(at 128 101)
click $(at 522 108)
advance 5500
screenshot $1/playing.png
click $(at 167 129)
click $(at 92 101)
click $(at 110 101)
click $(at 167 129)
advance 1000
command zvCDPlayer 307
advance 500
expect-no-window zvCDPlayer
quit
SCRIPT
}

# The six LED digits (places at panel x 158, 176, 215, 233, 260, 278, y 33), each read at its
# seven segment probe points: lit is bright green.
read_leds() {
  convert "$1" -crop 160x30+180+175 +repage txt:- | python3 -c '
import re, sys
lit = {}
for line in sys.stdin:
    m = re.match(r"(\d+),(\d+): \((\d+),(\d+),(\d+)", line)
    if m:
        x, y, r, g, b = map(int, m.groups())
        lit[(x, y)] = g > 200 and r < 100 and b < 100
probes = {"a": (8, 2), "b": (13, 7), "c": (13, 18), "d": (8, 23), "e": (2, 18), "f": (2, 7), "g": (8, 12)}
digits = {"abcdef": "0", "bc": "1", "abdeg": "2", "abcdg": "3", "bcfg": "4", "acdfg": "5",
          "acdefg": "6", "abc": "7", "abcdefg": "8", "abcdfg": "9"}
out = ""
for place in (158, 176, 215, 233, 260, 278):
    on = "".join(s for s, (px, py) in probes.items() if lit.get((place - 150 + px, 33 - 33 + py)))
    out += digits.get(on, "?")
print(out)
'
}

check_run() {
  local name="$1" dir="$2"
  local leds
  leds="$(read_leds "$dir/playing.png")"
  case "$leds" in
    030004 | 030005 | 030006) ;;
    *) echo "discdeck-panel ($name): the LEDs read $leds, not track 03 at 0:04-0:06" >&2; exit 1 ;;
  esac
  expect_cd_db "discdeck-panel ($name)" "$dir" \
    "[(r['title'], r['program'], len(r['tracks'])) for r in d['records'] if not r['deleted']] == [('Untitled', [1, 2], 4)]" \
    "the program 1, 2"
  echo "discdeck-panel ($name): the LEDs read $leds; CD.DB holds the program 1, 2"
}

run_mode() {
  local mode="$1" dir="$2"
  make_sine_disc "$dir" FOUR.CUE 4 20 220
  write_script "$dir"
  run_pxrun discdeck-panel "$mode" "$dir" --script "$dir/panel.txt"
  check_run "$mode" "$dir"
}

for_each_mode discdeck-panel run_mode
