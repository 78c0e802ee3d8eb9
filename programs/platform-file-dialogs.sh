#!/usr/bin/env bash
# The common Open and Save As dialogs driven by a pxrun script through the demo program:
# Escape in the open Drives list closes only the list; a typed pattern enters C:\SND, Enter in
# the open file-type list takes "All Files" and leaves the dialog up, the directory list goes into TAKES and back, the file type
# becomes "All Files", two files are selected and opened ("c:\snd a.wav b.wav"); Save As over
# an existing file asks first. The screenshot of the Open dialog shows its lists with the two
# files selected (checked with ImageMagick at the places the event log gives). Headless and
# under Xvfb in the SDL2 window.
#   programs/platform-file-dialogs.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools platform-file-dialogs python3 convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

write_script() {  # SCRIPT SCREENSHOT
  cat >"$1" <<SCRIPT
start DEMO
wait idle
command PxDemo 120
wait idle
expect-window #32770 Open
dialog-click 1137
wait idle
key escape
wait idle
expect-window #32770 Open
dialog-set 1152 c:\\snd\\*.wav
dialog-click 1
wait idle
expect-control 1088 c:\\snd
expect-control 1120 a.wav
dialog-click 1136
wait idle
key down
key enter
wait idle
expect-window #32770 Open
expect-control 1120 notes.txt
dialog-dblclick 1121 [takes]
expect-control 1088 c:\\snd\\takes
expect-control 1120 t1.wav
dialog-dblclick 1121 [..]
dialog-select 1136 All Files (*.*)
expect-control 1120 notes.txt
dialog-select 1120 a.wav b.wav
expect-control 1152 a.wav b.wav
wait idle
screenshot $2
dialog-click 1
wait idle
expect-no-window #32770
expect-text File: c:\\snd a.wav b.wav
command PxDemo 121
wait idle
dialog-set 1152 a
dialog-click 1
wait idle
expect-box already exists
answer no
wait idle
expect-window #32770 Save As
dialog-click 1
wait idle
answer yes
wait idle
expect-text File: c:\\snd\\a.wav
quit
SCRIPT
}

# Where the dialog drew the two selected names in the file list: their rows are highlighted.
check() {  # MODE DIR
  local mode="$1" dir="$2"
  python3 - "$dir/log.jsonl" >"$dir/rows.txt" <<'PY'
import json, sys
last = {}
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("kind") == "text" and e.get("text") in ("a.wav", "b.wav", "File Name:", "[takes]"):
        last[e["text"]] = (e["left"], e["top"])
for name in ("a.wav", "b.wav", "File Name:", "[takes]"):
    if name not in last:
        sys.exit(f"platform-file-dialogs: '{name}' was never drawn")
    print(*last[name])
PY
  local counts=() left top
  while read -r left top; do
    # Dark blue highlight behind a selected name; none behind the label.
    counts+=("$(convert "$dir/open.png" -crop "30x8+$left+$((top + 2))" +repage -fill black +opaque "rgb(0,0,128)" \
      -fill white -opaque "rgb(0,0,128)" -format '%[fx:round(mean*w*h)]' info:)")
  done <"$dir/rows.txt"
  echo "platform-file-dialogs ($mode): highlight pixels behind a.wav, b.wav, the name label, [takes]: ${counts[*]}"
  [ "${counts[0]}" -ge 20 ] && [ "${counts[1]}" -ge 20 ] ||
    { echo "platform-file-dialogs ($mode): the selected files are not highlighted" >&2; exit 1; }
  [ "${counts[2]}" -eq 0 ] && [ "${counts[3]}" -eq 0 ] ||
    { echo "platform-file-dialogs ($mode): something else is highlighted" >&2; exit 1; }
  echo "platform-file-dialogs ($mode): the Open dialog shows both files selected"
}

step() {  # MODE DIR
  local mode="$1" dir="$2"
  mkdir -p "$dir/machine/C/SND/TAKES"
  for name in A.WAV B.WAV NOTES.TXT TAKES/T1.WAV; do printf 'RIFF' >"$dir/machine/C/SND/$name"; done
  write_script "$dir/dialogs.txt" "$dir/open.png"
  run_pxrun platform-file-dialogs "$mode" "$dir" --log "$dir/log.jsonl" --script "$dir/dialogs.txt"
  check "$mode" "$dir"
}

for_each_mode platform-file-dialogs step
