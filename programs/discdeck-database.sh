#!/usr/bin/env bash
# The CD player's database when things go wrong, by script, read back by python3.
# Full drive: with `drive-free C` small, Edit Titles -> OK and a program stored from the keypad
# (PGM 1 PGM) each show a box saying what was not saved, and CD.DB stays valid and empty; a
# second run with room stores the title and the program.
# Damaged CD.DB: a valid record, one of impossible length and another valid one under a right
# checksum. The first session says once that the database was repaired and where the damaged
# file lies, then a title is added; a second session adds another. Afterwards CD.DB holds both
# valid records and both titles, as does CD.BAK, and CD.BAD is the damaged file.
# Headless, then the same under Xvfb in the SDL2 window with SDL's dummy audio driver.
#   programs/discdeck-database.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools discdeck-database sox python3
work="$(mktemp -d)"
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
. "$(dirname "$0")/discdeck-discs.sh"
peer="$(dirname "$0")/../discdeck/database/tests/cddb_peer.py"

# Edit Titles -> OK with TITLE, then PGM 1 PGM and stop; BOXES: "yes" when each must say so.
titles_and_program_script() {
  local file="$1" title="$2" boxes="$3"
  {
    [ "$boxes" = yes ] && echo "drive-free C 500"
    echo "start DISCDECK"
    echo "wait idle"
    echo "command zvCDPlayer 300"
    echo "expect-window #32770 Edit Titles"
    echo "dialog-set 102 $title"
    echo "dialog-click 1"
    if [ "$boxes" = yes ]; then
      echo "expect-box The titles of this disc could not be saved"
      echo "answer ok"
    fi
    echo "expect-no-window #32770"
    echo "command zvCDPlayer 111"
    echo "command zvCDPlayer 101"
    echo "command zvCDPlayer 111"
    if [ "$boxes" = yes ]; then
      echo "expect-box The program of this disc could not be saved"
      echo "answer ok"
    fi
    echo "command zvCDPlayer 247"
    echo "command zvCDPlayer 307"
    echo "advance 500"
    echo "expect-no-window zvCDPlayer"
    echo "quit"
  } >"$file"
}

# python3 reads a database file of the machine; QUERY over the dump d must hold.
expect_db_file() {
  local name="$1" dir="$2" file="$3" query="$4" what="$5"
  [ "$(python3 "$peer" query "$dir/machine/C/WINDOWS/$file" "$query")" = True ] || {
    echo "discdeck-database ($name): $file does not hold $what:" >&2
    python3 "$peer" dump "$dir/machine/C/WINDOWS/$file" >&2
    exit 1
  }
}
# Whole: the walk reaches the end, and the checksum is the sum (the empty database stores 1).
whole="d['end'] == d['size'] and (d['stored'] == d['computed'] or (d['size'] == 6 and d['stored'] == 1))"
titles="[(r['title'], r['program']) for r in d['records'] if not r['deleted']]"

full_drive() {
  local mode="$1" dir="$2/full"
  mkdir -p "$dir"
  make_sine_disc "$dir" THREE.CUE 3 5 330
  titles_and_program_script "$dir/full.txt" "Lost Title" yes
  run_pxrun discdeck-database "$mode" "$dir" --cd "$dir/discs/THREE.CUE" --script "$dir/full.txt"
  expect_db_file "$mode" "$dir" CD.DB "$whole and $titles == []" "no record, whole, after the full drive"
  titles_and_program_script "$dir/room.txt" "Kept Title" no
  run_pxrun discdeck-database "$mode" "$dir" --cd "$dir/discs/THREE.CUE" --script "$dir/room.txt"
  expect_db_file "$mode" "$dir" CD.DB "$whole and $titles == [('Kept Title', [1])]" "the title and program stored with room"
  echo "discdeck-database ($mode): a full drive lost the title and program with a box each and left CD.DB whole; with room they were stored"
}

title_session() {
  local file="$1" title="$2" damaged="$3"
  {
    echo "start DISCDECK"
    if [ "$damaged" = yes ]; then
      echo "expect-box The disc database was damaged and has been repaired"
      echo "answer ok"
    fi
    echo "wait idle"
    echo "command zvCDPlayer 300"
    echo "expect-window #32770 Edit Titles"
    echo "dialog-set 102 $title"
    echo "dialog-click 1"
    echo "expect-no-window #32770"
    echo "command zvCDPlayer 307"
    echo "advance 500"
    echo "expect-no-window zvCDPlayer"
    echo "quit"
  } >"$file"
}

damaged_database() {
  local mode="$1" dir="$2/damaged"
  mkdir -p "$dir/machine/C/WINDOWS"
  make_sine_disc "$dir" THREE.CUE 3 5 330
  make_sine_disc "$dir" FOUR.CUE 4 2 220
  cat >"$dir/spec.json" <<'JSON'
{"records": [
  {"title": "First Valid", "tracks": [[3, 1, 10, "a"], [4, 2, 0, "b"]]},
  {"title": "Impossible", "length": 5000, "tracks": [[1, 2, 3, "x"], [2, 3, 4, "y"]]},
  {"title": "Second Valid", "program": [2, 1], "tracks": [[5, 5, 5, "c"], [6, 6, 6, "d"], [7, 7, 7, "e"]]}
]}
JSON
  python3 "$peer" build "$dir/machine/C/WINDOWS/CD.DB" "$dir/spec.json"
  cp "$dir/machine/C/WINDOWS/CD.DB" "$dir/damaged.db"
  title_session "$dir/one.txt" "Title One" yes
  run_pxrun discdeck-database "$mode" "$dir" --cd "$dir/discs/THREE.CUE" --log "$dir/one.log" --script "$dir/one.txt"
  title_session "$dir/two.txt" "Title Two" no
  run_pxrun discdeck-database "$mode" "$dir" --cd "$dir/discs/FOUR.CUE" --log "$dir/two.log" --script "$dir/two.txt"
  # CD.BAK is the second session's file before its compaction: the same records.
  local both="$whole and $titles == [('First Valid', []), ('Second Valid', [2, 1]), ('Title One', []), ('Title Two', [])]"
  expect_db_file "$mode" "$dir" CD.DB "$both" "both valid records and both titles"
  expect_db_file "$mode" "$dir" CD.BAK "$both" "both valid records and both titles"
  cmp -s "$dir/damaged.db" "$dir/machine/C/WINDOWS/CD.BAD" || {
    echo "discdeck-database ($mode): CD.BAD is not the damaged file" >&2
    exit 1
  }
  python3 - "$dir/one.log" "$dir/two.log" "$mode" <<'PY'
import json, sys
told = [sum('was damaged' in line for line in open(path) if '"common.box"' in line) for path in sys.argv[1:3]]
if told != [1, 0]:
    sys.exit(f"discdeck-database ({sys.argv[3]}): the repair was told {told} times in the two sessions, not once")
PY
  echo "discdeck-database ($mode): the damaged database kept both valid records, CD.BAD the damaged file, and told once"
}

run_mode() {
  full_drive "$1" "$2"
  damaged_database "$1" "$2"
}

for_each_mode discdeck-database run_mode
