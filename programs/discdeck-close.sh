#!/usr/bin/env bash
# Closing the CD player (command 307, as the panel menu's Close and Alt+F4 give it) while one
# of its message boxes is up, in three places:
#   maintain: Maintain Disc Database -> Delete of the disc in the drive -> "Cannot delete CD
#             data, eject CD from drive." (1015);
#   full:     drive-free C 0, Edit Titles -> OK -> "The titles of this disc could not be saved";
#             the tidying of CD.DB at the exit then says it was kept as it is, and the
#             settings that PX-4100.INI could not take are told;
#   program:  Edit Program -> Add a hundred times -> "Edit program cannot exceed 100 tracks or
#             100 minutes." (1014).
# The box stays until it is answered; then the player ends by itself (no player window after
# half a second). Every pxrun runs under `timeout`: a close that spins inside the box's loop
# never lets the script go on and fails the run; a sanitizer report fails it too.
# Headless, then the same under Xvfb in the SDL2 window with SDL's dummy audio driver.
#   programs/discdeck-close.sh PXRUN
set -euo pipefail
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools discdeck-close sox python3 timeout
limit_pxrun 120  # a close that spins inside the box's loop fails the run
. "$(dirname "$0")/discdeck-discs.sh"

# The close under the box on top, its answer, and the player gone by itself.
close_under_box() {
  local box="$1"
  echo "command zvCDPlayer 307"
  echo "expect-box $box"
  echo "answer ok"
}
player_ended() {
  echo "advance 500"
  echo "expect-no-window zvCDPlayer"
  echo "quit"
}

maintain_script() {
  echo "start DISCDECK"
  echo "wait idle"
  echo "command zvCDPlayer 300"
  echo "expect-window #32770 Edit Titles"
  echo "dialog-set 102 Three Sines"
  echo "dialog-click 1"
  echo "expect-no-window #32770"
  echo "command zvCDPlayer 302"
  echo "expect-window #32770 Maintain Disc Database"
  echo "dialog-click 102"
  close_under_box "Cannot delete CD data, eject CD from drive."
  player_ended
}

full_script() {
  echo "start DISCDECK"
  echo "wait idle"
  echo "drive-free C 0"
  echo "command zvCDPlayer 300"
  echo "expect-window #32770 Edit Titles"
  echo "dialog-set 102 Lost Title"
  echo "dialog-click 1"
  close_under_box "The titles of this disc could not be saved"
  echo "expect-box The disc database could not be tidied up and was kept as it is"
  echo "answer ok"
  echo "expect-box settings were not written"
  echo "answer ok"
  player_ended
}

program_script() {
  local n
  echo "start DISCDECK"
  echo "wait idle"
  echo "command zvCDPlayer 301"
  echo "expect-window #32770 Edit Program"
  for ((n = 1; n <= 100; n++)); do echo "dialog-click 103"; done
  close_under_box "Edit program cannot exceed 100 tracks or 100 minutes."
  player_ended
}

run_mode() {
  local mode="$1" dir="$2" place
  for place in maintain full program; do
    mkdir -p "$dir/$place"
    make_sine_disc "$dir/$place" THREE.CUE 3 1 330
    "${place}_script" >"$dir/$place/close.txt"
    run_pxrun discdeck-close "$mode" "$dir/$place" --cd "$dir/$place/discs/THREE.CUE" --script "$dir/$place/close.txt"
    echo "discdeck-close ($mode): closed under the $place box, the player ended once the box was answered"
  done
  expect_cd_db "discdeck-close ($mode, maintain)" "$dir/maintain" \
    "[r['title'] for r in d['records'] if not r['deleted']] == ['Three Sines']" "the record the delete refused"
}

for_each_mode discdeck-close run_mode
