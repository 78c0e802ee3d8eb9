#!/usr/bin/env bash
# The browse library on the road a caller takes: FINDFILE loads filescan.dll and calls
# zfdFindFile with "C:\TREE\*.WAV"; the script presses Scan, sorts by size descending, picks
# the first line (the largest file), checks its size and date labels and presses OK. The
# caller's window must show the chosen path; the screenshot of the sorted list must show the
# dialog's grey face. The tree is made with truncate and touch -d on the machine's C drive.
# Then the road a recorder user takes: the Open dialog's Browse with "c:\tree\*.wav", Scan, sort
# by size descending, the first line taken from the keyboard, OK hands the path to the Open
# dialog and its OK opens the largest of three sox-made files; the panel shows its name.
# A file without an extension under "*.*" is chosen from the list by the keyboard.
# Headless with the machine's own WIN.INI, then the same steps under Xvfb in the SDL2 window
# with a WIN.INI whose [intl] section python3's configparser wrote (day first, 24-hour clock).
#   programs/filescan-browse.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools filescan-browse convert identify sox truncate touch python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

make_tree() {  # C_DRIVE
  local c="$1"
  mkdir -p "$c/TREE/SUB/DEEP" "$c/TREE/OTHER" "$c/TREE/.hidden"
  truncate -s 1000 "$c/TREE/a.wav"
  truncate -s 250000 "$c/TREE/SUB/big.wav"
  truncate -s 5000 "$c/TREE/SUB/DEEP/mid.wav"
  truncate -s 7 "$c/TREE/OTHER/b.wav"
  truncate -s 10 "$c/TREE/noext"
  truncate -s 999999 "$c/TREE/.hidden/huge.wav"
  touch -d "2001-06-15 12:30:08" "$c/TREE/SUB/big.wav"
}

# WIN.INI of the machine C_DRIVE with only an [intl] section: dates "dd.MM.yyyy", 24-hour
# times with two-digit hours and '.' between the fields.
write_intl() {  # C_DRIVE
  mkdir -p "$1/WINDOWS"
  python3 - "$1/WINDOWS/WIN.INI" <<'PY'
import configparser, sys
ini = configparser.ConfigParser()
ini.optionxform = str
ini["intl"] = {"sShortDate": "dd.MM.yyyy", "iTime": "1", "iTLzero": "1", "sTime": "."}
with open(sys.argv[1], "w") as out:
    ini.write(out, space_around_delimiters=False)
PY
}

# The dialog is centred over FINDFILE's window: the list's first line at (170, 189).
# Headless with the machine's default date and time formats; the window run writes its own.
run() {  # MODE DIR
  local mode="$1" dir="$2" when="6/15/01  12:30:08 PM"
  mkdir -p "$dir/machine/C"
  make_tree "$dir/machine/C"
  if [ "$mode" = window ]; then
    write_intl "$dir/machine/C"
    when="15.06.2001  12.30.08"
  fi
  cat >"$dir/script.txt" <<SCRIPT
start FINDFILE C:\\TREE\\*.WAV
wait idle
expect-text Browse Disk for Files
dialog-click 3
wait idle
expect-text 4 files found:
dialog-click 150
dialog-click 156
wait idle
screenshot $dir/sorted.png
click 170 189
wait idle
expect-log 244 KB
expect-text $when
dialog-click 1
wait idle
expect-no-window #32770
expect-text Result 1: c:\\tree\\sub\\big.wav
SCRIPT
  run_pxrun filescan-browse "$mode" "$dir" --script "$dir/script.txt"
  # The dialog's face beside the Scan button is light grey.
  expect_grey_face "filescan-browse ($mode): the sorted list" "$dir/sorted.png" 500 250
  echo "filescan-browse ($mode): the largest file chosen"
}

# Three real waves below C:\TREE, the longest in SUB; the dot directory is never scanned.
make_waves() {  # C_DRIVE
  local c="$1"
  mkdir -p "$c/TREE/SUB/DEEP" "$c/TREE/.hidden"
  sox -D -n -r 22050 -c 1 -b 16 "$c/TREE/A.WAV" synth 0.2 sine 440
  sox -D -n -r 22050 -c 1 -b 16 "$c/TREE/SUB/BIG.WAV" synth 1.5 sine 330
  sox -D -n -r 22050 -c 1 -b 16 "$c/TREE/SUB/DEEP/MID.WAV" synth 0.6 sine 550
  truncate -s 999999 "$c/TREE/.hidden/huge.wav"
}

recorder() {  # MODE DIR
  local mode="$1" dir="$2/recorder"
  mkdir -p "$dir/machine/C"
  make_waves "$dir/machine/C"
  cat >"$dir/script.txt" <<SCRIPT
start WAVEDECK
wait idle
command "PX-4100 Recorder" 1020
wait idle
expect-text Open File
dialog-set 1152 c:\\tree\\*.wav
dialog-click 103
wait idle
expect-text Browse Disk for Files
dialog-click 3
wait idle
expect-text 3 files found:
dialog-click 150
dialog-click 156
wait idle
key alt+f
key home
wait idle
expect-text 66,194 bytes
screenshot $dir/browse.png #32770
dialog-click 1
wait idle
expect-text Open File
expect-control 1152 c:\\tree\\sub\\big.wav
dialog-click 1
wait idle
expect-no-window #32770
expect-text BIG.WAV
quit
SCRIPT
  run_pxrun filescan-browse "$mode" "$dir" --script "$dir/script.txt"
  # The Browse dialog's grey face, at its lower right corner inside the frame.
  expect_grey_face "filescan-browse ($mode): Open's Browse" "$dir/browse.png" -12 -12
  echo "filescan-browse ($mode): the recorder opened the largest file found"
}

# A file without an extension, listed under "*.*", chosen from the list by the keyboard: the
# path comes back as it stands.
no_extension() {  # MODE DIR
  local mode="$1" dir="$2/noext"
  mkdir -p "$dir/machine/C"
  make_tree "$dir/machine/C"
  cat >"$dir/script.txt" <<SCRIPT
start FINDFILE C:\\TREE\\*.*
wait idle
expect-text 2 files found:
key alt+f
key end
wait idle
dialog-click 1
wait idle
expect-no-window #32770
expect-text Result 1: c:\\tree\\noext
SCRIPT
  run_pxrun filescan-browse "$mode" "$dir" --script "$dir/script.txt"
  echo "filescan-browse ($mode): the file without an extension chosen"
}

# An arrow in the sort radios moves the check: By Size clicked, Down checks By Date/Time and
# leaves exactly that one checked (a checked radio's dot is black, 15 pixels left of its
# label and 6 below the label's top).
radio_arrow() {  # MODE DIR
  local mode="$1" dir="$2/arrow"
  mkdir -p "$dir/machine/C"
  make_tree "$dir/machine/C"
  cat >"$dir/script.txt" <<SCRIPT
start FINDFILE C:\\TREE\\*.WAV
wait idle
dialog-click 3
wait idle
dialog-click 150
key down
wait idle
screenshot $dir/arrow.png
quit
SCRIPT
  run_pxrun filescan-browse "$mode" "$dir" --log "$dir/log.jsonl" --script "$dir/script.txt"
  local checked=() label left top right bottom
  while read -r label left top right bottom; do
    [ "$(screen_rgb "$dir/arrow.png" $((left - 15)) $((top + 6)))" = 0,0,0 ] && checked+=("$label")
  done < <(python3 - "$dir/log.jsonl" <<'PY'
import json, sys
last = {}
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("kind") == "text" and e.get("text") in ("Name", "Type", "Size", "Date/Time"):
        last[e["text"]] = (e["left"], e["top"], e["right"], e["bottom"])
for name, r in last.items():
    print(name, *r)
PY
)
  [ "${checked[*]:-}" = Date/Time ] || { echo "filescan-browse ($mode): after Down the checked sort radios are: ${checked[*]:-none}" >&2; exit 1; }
  echo "filescan-browse ($mode): Down in the sort radios left Date/Time alone checked"
}

both() {  # MODE DIR
  run "$1" "$2"
  no_extension "$1" "$2"
  recorder "$1" "$2"
  radio_arrow "$1" "$2"
}

for_each_mode filescan-browse both
