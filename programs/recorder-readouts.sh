#!/usr/bin/env bash
# The edit view's readouts and the Preferences labels whole on the screen: a script opens a file
# made by sox in each time format (set in the recorder's INI file), slides the view out, takes
# a screenshot of its first paint, drags a selection and takes another; a last run opens
# Preferences. python3 takes the rectangles of the texts from pxrun's event log and ImageMagick
# looks at their edges in the screenshots: no text pixel at the edge a cut text would reach,
# and the name-and-length field painted to its right end; the menu bar's four titles apart.
# Headless and under Xvfb in the SDL2
# window.
#   programs/recorder-readouts.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-readouts sox python3 convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The view "Pro" lies at (100, 298) of the screen: "ProSel" at (246, 301), "ProInfo" at
# (104, 427).
view_script() {  # FILE DIR
  cat >"$1" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
click 397 431
advance 1000
wait idle
screenshot $2/first.png
drag 150 358 250 358
wait idle
screenshot $2/selection.png
quit
SCRIPT
}

prefs_script() {  # FILE DIR
  cat >"$1" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
command "PX-4100 Recorder" 1073
wait idle
screenshot $2/prefs.png
dialog-click 2
wait idle
quit
SCRIPT
}

# probe NAME DIR WHAT: WHAT is "view" or "prefs".
probe() {
  python3 - "$1" "$2" "$3" <<'PY'
import json, subprocess, sys
name, d, what = sys.argv[1:4]

def pixels(png, left, top, right, bottom):
    out = subprocess.run(["convert", png, "-crop", f"{right - left}x{bottom - top}+{left}+{top}", "+repage",
                          "-depth", "8", "txt:-"], capture_output=True, text=True, check=True).stdout
    found = {}
    for line in out.splitlines()[1:]:
        where, rest = line.split(":", 1)
        x, y = (int(v) for v in where.split(","))
        found[(x, y)] = rest.split("#")[1][:6].upper()
    return found

def colour(ref):  # COLORREF 0x00BBGGRR as RRGGBB
    return f"{ref & 255:02X}{(ref >> 8) & 255:02X}{(ref >> 16) & 255:02X}"

def edge_clean(png, e, side, wanted_white=False):
    l, t, r, b = e["left"], e["top"], e["right"], e["bottom"]
    cols = (l, l + 2) if side == "left" else (r - 2, r)
    got = pixels(png, cols[0], t, cols[1], b)
    text = colour(e["color"])
    if any(v == text for v in got.values()):
        sys.exit(f"recorder-readouts ({name}): '{e['text']}' reaches the {side} edge of its field {l},{t}-{r},{b}")
    if wanted_white and not any(v == "FFFFFF" for v in got.values()):
        sys.exit(f"recorder-readouts ({name}): '{e['text']}': its field is not painted to its {side} end")

events = [json.loads(line) for line in open(f"{d}/log.jsonl")]
texts = [e for e in events if e.get("kind") == "text" and e.get("call") == "DrawText"]
if what == "view":
    info = [e for e in texts if e["left"] == 104 and e["top"] == 427]
    if not info:
        sys.exit(f"recorder-readouts ({name}): no name-and-length text drawn")
    for side in ("left", "right"):
        edge_clean(f"{d}/first.png", info[0], side, wanted_white=True)
    fields = [e for e in texts if e["top"] == 301 and e["left"] >= 246][-3:]
    if len(fields) != 3:
        sys.exit(f"recorder-readouts ({name}): {len(fields)} selection fields drawn, not 3")
    for e in fields:
        if e["left"] < 246 or e["right"] > 417:
            sys.exit(f"recorder-readouts ({name}): the field of '{e['text']}' lies outside the readout")
        edge_clean(f"{d}/selection.png", e, "left")
    # The menu bar's titles (y 7 to 13 of the view, over x 3 to 143): four words, each a few
    # columns apart, letters one column apart.
    bar = pixels(f"{d}/first.png", 103, 305, 243, 312)
    ink = [any(bar.get((x, y)) == "000000" for y in range(7)) for x in range(140)]
    words, gap = 0, 99
    for x in range(140):
        if ink[x]:
            if gap >= 4:
                words += 1
            gap = 0
        else:
            gap += 1
    if words != 4:
        sys.exit(f"recorder-readouts ({name}): the menu bar shows {words} words, not FILE EDIT EFFECT WINDOW")
    print(f"recorder-readouts ({name}): '{info[0]['text']}' and " + ", ".join(f"'{e['text']}'" for e in fields) + " whole; four menu titles")
else:
    labels = ["Time (M:S.ms)", "SMPTE (M:S:frame)", "Samples", "24 frames per second", "User defined:",
              "Disable animation when playing/recording", "Don't display in OLE sessions",
              "Play opened file(s) continuously"]
    for label in labels:
        drawn = [e for e in texts if e["text"] == label]
        if not drawn:
            sys.exit(f"recorder-readouts ({name}): '{label}' not drawn")
        edge_clean(f"{d}/prefs.png", drawn[-1], "right")
    print(f"recorder-readouts ({name}): the Preferences labels whole")
PY
}

run_one() {  # MODE DIR
  local name="$1" dir="$2" format
  for format in 301 302 303; do
    local run="$dir/$format"
    mkdir -p "$run/machine/C/SND" "$run/machine/C/WINDOWS"
    sox -D -n -r 22050 -c 1 -b 16 "$run/machine/C/SND/TEST.WAV" synth 2 sine 440 gain -3
    printf '[Recorder]\r\nTimeFormat=%s\r\n' "$format" >"$run/machine/C/WINDOWS/PX-4100.INI"
    view_script "$run/script.txt" "$run"
    run_pxrun recorder-readouts "$name" "$run" --script "$run/script.txt" --log "$run/log.jsonl"
    probe "$name, time format $format" "$run" view
  done
  local run="$dir/prefs"
  mkdir -p "$run/machine/C/SND"
  sox -D -n -r 22050 -c 1 -b 16 "$run/machine/C/SND/TEST.WAV" synth 2 sine 440 gain -3
  prefs_script "$run/script.txt" "$run"
  run_pxrun recorder-readouts "$name" "$run" --script "$run/script.txt" --log "$run/log.jsonl"
  probe "$name" "$run" prefs
}

for_each_mode recorder-readouts run_one
