#!/usr/bin/env bash
# The CD player's database dialogs by script: on a disc of sox-made tracks, Edit Titles names
# the disc and (through Edit Track Description, Next) its first two tracks, Edit Program adds
# the first track, Maintain Disc Database lists the disc; the player is closed and python3
# reads CD.DB back. The screenshot of Edit Titles must show its light grey face. Headless,
# then the same under Xvfb in the SDL2 window with SDL's dummy audio driver.
#   programs/discdeck-dialogs.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools discdeck-dialogs sox python3 convert
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/discdeck-discs.sh"

write_script() {
  cat >"$1/dialogs.txt" <<SCRIPT
start DISCDECK
wait idle
insert-disc $1/discs/THREE.CUE
advance 2500
command zvCDPlayer 300
expect-window #32770 Edit Titles
dialog-set 102 Three Sines
dialog-set 104 SOX-3
dialog-click 109
expect-window #32770 Edit Track Description
dialog-set 106 The low one
dialog-click 108
dialog-set 106 The middle one
dialog-click 1
expect-text The middle one
screenshot $1/titles.png
dialog-click 1
expect-no-window #32770
command zvCDPlayer 301
expect-window #32770 Edit Program
dialog-click 103
dialog-click 1
command zvCDPlayer 302
expect-window #32770 Maintain Disc Database
expect-text Three Sines
dialog-click 101
command zvCDPlayer 307
advance 500
expect-no-window zvCDPlayer
quit
SCRIPT
}

check_run() {
  local name="$1" dir="$2"
  # Edit Titles lies centred on the 640 x 480 screen; (450, 356) is its face beside the buttons.
  expect_grey_face "discdeck-dialogs ($name): Edit Titles" "$dir/titles.png" 450 356
  expect_cd_db "discdeck-dialogs ($name)" "$dir" \
    "[(r['title'], r['id'], r['program'], [t[3] for t in r['tracks']], [t[:2] for t in r['tracks']]) for r in d['records'] if not r['deleted']] == [('Three Sines', 'SOX-3', [1], ['The low one', 'The middle one', ''], [[0, 31], [0, 32], [0, 33]])]" \
    "the edited record"
  echo "discdeck-dialogs ($name): CD.DB holds the titles, descriptions, lengths and program"
}

run_mode() {
  local mode="$1" dir="$2"
  make_sine_disc "$dir" THREE.CUE 3 30 330
  write_script "$dir"
  run_pxrun discdeck-dialogs "$mode" "$dir" --script "$dir/dialogs.txt"
  check_run "$mode" "$dir"
}

for_each_mode discdeck-dialogs run_mode
