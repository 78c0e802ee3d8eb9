#!/usr/bin/env bash
# The CD player's database dialogs by script: on a disc of sox-made tracks, Edit Titles names
# the disc and (through Edit Track Description, Next) its first two tracks, Edit Program adds
# the first track, Maintain Disc Database lists the disc; the player is closed and python3
# reads CD.DB back. The screenshot of Edit Titles must show its light grey face. Headless,
# then the same under Xvfb in the SDL2 window with SDL's dummy audio driver.
#   programs/discdeck-dialogs.sh PXRUN
set -euo pipefail
pxrun="$1"
for tool in sox python3 convert; do
  command -v "$tool" >/dev/null 2>&1 || { echo "discdeck-dialogs: $tool is missing" >&2; exit 77; }
done
here="$(cd "$(dirname "$0")" && pwd)"
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/discdeck-modes.sh"

make_disc() {
  local d="$1/discs"
  mkdir -p "$d"
  : >"$d/THREE.CUE"
  for t in 1 2 3; do
    sox -R -r 44100 -c 2 -n -b 16 "$d/T$t.WAV" synth $((588 * 75 * (30 + t)))s sine $((330 * t)) vol 0.2
    printf 'FILE "T%d.WAV" WAVE\n  TRACK %02d AUDIO\n    INDEX 01 00:00:00\n' "$t" "$t" >>"$d/THREE.CUE"
  done
}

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
  local face
  # Edit Titles lies centred on the 640 x 480 screen; (450, 356) is its face beside the buttons.
  face="$(convert "$dir/titles.png" -format "%[hex:p{450,356}]" info: | cut -c1-6)"
  [ "$face" = C0C0C0 ] || { echo "discdeck-dialogs ($name): no light grey dialog face in the screenshot ($face)" >&2; exit 1; }
  python3 "$here/../discdeck/database/tests/cddb_peer.py" query "$dir/machine/C/WINDOWS/CD.DB" \
    "[(r['title'], r['id'], r['program'], [t[3] for t in r['tracks']], [t[:2] for t in r['tracks']]) for r in d['records'] if not r['deleted']] == [('Three Sines', 'SOX-3', [1], ['The low one', 'The middle one', ''], [[0, 31], [0, 32], [0, 33]])] and d['stored'] == d['computed']" \
    >"$dir/db.txt"
  [ "$(cat "$dir/db.txt")" = True ] || { echo "discdeck-dialogs ($name): CD.DB does not hold the edited record" >&2; exit 1; }
  echo "discdeck-dialogs ($name): CD.DB holds the titles, descriptions, lengths and program"
}

run_mode() {
  local mode="$1" dir="$2"
  make_disc "$dir"
  write_script "$dir"
  run_pxrun discdeck-dialogs "$mode" "$dir" --script "$dir/dialogs.txt"
  check_run "$mode" "$dir"
}

for_each_mode discdeck-dialogs run_mode
