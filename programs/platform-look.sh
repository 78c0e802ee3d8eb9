#!/usr/bin/env bash
# The platform's Windows 3.1 look on the screen, checked with ImageMagick: the recorder's File
# popup with its Window submenu, whose current document is checked (the tick of Windows 3.1,
# pixel for pixel) and whose entries underline their mnemonics; and the demo program's four
# message boxes, one for each icon, each showing its own colours in an icon of 32 pixels.
#   programs/platform-look.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools platform-look python3 convert compare
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/machine/C/SND"

# A short wave file to be the recorder's current document.
python3 - "$work/machine/C/SND/TONE.WAV" <<'PY'
import sys, wave
out = wave.open(sys.argv[1], 'wb')
out.setnchannels(1); out.setsampwidth(1); out.setframerate(11025)
out.writeframes(bytes((128 + (40 if (i // 12) % 2 else -40)) for i in range(5512)))
PY

# File sits at (414, 12)-(555, 50) on the panel, the panel at (30, 291) on the screen; the
# popup does not fit below the panel's bottom, so it opens upward from there, and its last
# item, Window (at y 334), opens the list of documents to its left, off the screen's edge.
cat >"$work/menu.txt" <<SCRIPT
start WAVEDECK C:\\SND\\TONE.WAV
wait idle
click 510 321
wait idle
click 500 334
wait idle
screenshot $work/menu.png
key escape
key escape
quit
SCRIPT
"$pxrun" --headless --machine "$work/machine" --log "$work/menu.jsonl" --script "$work/menu.txt"

# Where the submenu's first entry ("&1 TONE.WAV", checked) drew its label.
read -r left top < <(python3 - "$work/menu.jsonl" <<'PY'
import json, sys
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("kind") == "text" and e.get("text") == "1 TONE.WAV":
        found = (e["left"], e["top"])
print(*found)
PY
)
# The submenu leaves its own item, Window, in sight: it lies wholly left of the item's label.
python3 - "$work/menu.jsonl" <<'PY'
import json, sys
last = {}
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("kind") == "text" and e.get("text") in ("Window", "1 TONE.WAV"):
        last[e["text"]] = (e["left"], e["top"], e["right"], e["bottom"])
w, s = last["Window"], last["1 TONE.WAV"]
# Labels are drawn in rectangles that reach their popup's right edge.
if s[2] > w[0] and s[1] < w[3] and s[3] > w[1]:
    sys.exit(f"platform-look: the submenu at {s} covers its own item Window at {w}")
PY

# The item begins 16 pixels left of its label, one above it; the tick sits 5 in and 5 down.
cat >"$work/tick.pbm" <<'PBM'
P1
7 7
0 0 0 0 0 0 1
0 0 0 0 0 1 1
1 0 0 0 1 1 1
1 1 0 1 1 1 0
1 1 1 1 1 0 0
0 1 1 1 0 0 0
0 0 1 0 0 0 0
PBM
convert "$work/menu.png" -crop "7x7+$((left - 16 + 5))+$((top - 1 + 5))" +repage "$work/tick.png"
differ="$(compare -metric AE "$work/tick.png" "$work/tick.pbm" null: 2>&1 || true)"
echo "platform-look: the check mark differs from the tick of Windows 3.1 in $differ pixels"
[ "$differ" = 0 ] || { echo "platform-look: no tick beside the checked entry" >&2; exit 1; }

# The mnemonic "1" is underlined: a row under the label's first letter holds a black line
# about a letter wide, starting where the letter starts.
convert "$work/menu.png" -crop "60x16+$left+$top" +repage "$work/label.txt"
python3 - "$work/label.txt" <<'PY'
import re, sys
black = set()
for line in open(sys.argv[1]):
    m = re.match(r'(\d+),(\d+):.*#000000', line)
    if m:
        black.add((int(m.group(1)), int(m.group(2))))
lines = []
for y in range(16):
    xs = sorted(x for x, row in black if row == y)
    if not xs or xs[0] > 3:
        continue
    run = 0
    while (xs[0] + run, y) in black:
        run += 1
    if 4 <= run <= 12:
        lines.append((y, run))
if not lines:
    sys.exit("platform-look: nothing underlines the mnemonic 1")
y, run = lines[-1]
print(f"platform-look: the mnemonic is underlined on row {y} of the label, {run} pixels long")
PY

# The demo's message boxes: commands 110 to 113.
boxes=(110:stop:"rgb(255,0,0)" 111:question:"rgb(0,128,0)" 112:exclamation:"rgb(255,255,0)" 113:information:"rgb(0,0,255)")
{
  echo "start DEMO"
  echo "wait idle"
  for box in "${boxes[@]}"; do
    IFS=: read -r id name _ <<<"$box"
    echo "command PxDemo $id"
    echo "wait idle"
    echo "screenshot $work/$name.png"
    echo "answer ok"
    echo "wait idle"
  done
  echo "quit"
} >"$work/boxes.txt"
"$pxrun" --headless --machine "$work/machine" --script "$work/boxes.txt"

for box in "${boxes[@]}"; do
  IFS=: read -r _ name colour <<<"$box"
  # The pixels of the icon's own colour, and the box they fill.
  count="$(convert "$work/$name.png" -fill black +opaque "$colour" -fill white -opaque "$colour" -format '%[fx:round(mean*w*h)]' info:)"
  size="$(convert "$work/$name.png" -fill black +opaque "$colour" -trim -format '%w %h' info:)"
  echo "platform-look: the $name box shows $count pixels of $colour within $size"
  read -r w h <<<"$size"
  [ "$count" -ge 20 ] && [ "$w" -le 32 ] && [ "$h" -le 32 ] && [ "$w" -ge 4 ] && [ "$h" -ge 8 ] ||
    { echo "platform-look: the $name icon is not there" >&2; exit 1; }
done
for a in stop question exclamation; do
  for b in question exclamation information; do
    [ "$a" = "$b" ] && continue
    same="$(compare -metric AE "$work/$a.png" "$work/$b.png" null: 2>&1 || true)"
    [ "$same" != 0 ] || { echo "platform-look: the $a and $b boxes look the same" >&2; exit 1; }
  done
done
