#!/usr/bin/env bash
# The recorder's clipboard as a person uses it: a script opens two files made by sox, selects
# frames 1000 to 4999 of the first with Cursor & Selection, copies them with Ctrl+C, puts the
# cursor of the second on frame 2999 and pastes with Shift+Insert, then moves the cursor to
# frame 100 and mixes the same frames in with Paste Mix (2044), and saves with Ctrl+S. python3
# holds the saved file against the insert and the halves of the mix. Headless and under Xvfb
# in the SDL2 window; the screen is taken when the script ends.
#   programs/recorder-clipboard.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-clipboard sox python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Sets the cursor and the selection through the Cursor & Selection dialog.
marks() {
  printf '%s\n' 'command "PX-4100 Recorder" 2140' 'wait idle' "dialog-set 103 $1" "dialog-set 106 $2" \
    "dialog-set 108 $3" 'dialog-click 1' 'wait idle'
}

write_script() {
  {
    echo 'start WAVEDECK C:\SND\A.WAV C:\SND\B.WAV'
    echo 'wait idle'
    echo 'command "PX-4100 Recorder" 5101'
    echo 'wait idle'
    marks 0 1000 4999
    echo 'key ctrl+c'
    echo 'wait idle'
    echo 'command "PX-4100 Recorder" 5102'
    echo 'wait idle'
    marks 2999 -1 -1
    echo 'key shift+insert'
    echo 'wait idle'
    marks 100 -1 -1
    echo 'command "PX-4100 Recorder" 2044'
    echo 'wait idle'
    echo 'key ctrl+s'
    echo 'wait idle'
    echo 'quit'
  } >"$1"
}

prepare() {
  mkdir -p "$1/machine/C/SND"
  sox -D -n -r 22050 -c 2 -b 16 "$1/a.wav" synth 0.5 sine 440 sine 660 gain -3
  sox -D -n -r 22050 -c 2 -b 16 "$1/b.wav" synth 0.3 square 300 sine 1000 gain -6
  cp "$1/a.wav" "$1/machine/C/SND/A.WAV"
  cp "$1/b.wav" "$1/machine/C/SND/B.WAV"
}

check() {
  local name="$1" dir="$2"
  python3 - "$dir/a.wav" "$dir/b.wav" "$dir/machine/C/SND/B.WAV" "$name" <<'PY'
import struct, sys, wave
a_path, b_path, saved_path, name = sys.argv[1:5]
def frames(path):
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        return w.getparams()[:3], [struct.unpack('<hh', data[i:i + 4]) for i in range(0, len(data), 4)]
params, a = frames(a_path)
_, b = frames(b_path)
saved_params, saved = frames(saved_path)
if saved_params != params:
    sys.exit(f"recorder-clipboard ({name}): saved format {saved_params} differs from {params}")
clip = a[1000:5000]
inserted = b[:3000] + clip + b[3000:]
def half(x):
    return int(x / 2)  # truncated toward zero
mixed = list(inserted)
for i, (l, r) in enumerate(clip):
    dl, dr = inserted[100 + i]
    mixed[100 + i] = (half(dl) + half(l), half(dr) + half(r))
if saved != mixed:
    bad = next((i for i, (x, y) in enumerate(zip(saved, mixed)) if x != y), min(len(saved), len(mixed)))
    sys.exit(f"recorder-clipboard ({name}): the saved file differs from the paste and mix at frame {bad}"
             f" ({len(saved)} frames, {len(mixed)} expected)")
print(f"recorder-clipboard ({name}): {len(saved)} frames: insert and mix as expected")
PY
}

run_all() {  # MODE DIR
  local name="$1" dir="$2"
  prepare "$dir"
  write_script "$dir/script.txt"
  run_pxrun recorder-clipboard "$name" "$dir" --script "$dir/script.txt" --screenshot "$dir/screen.png"
  check "$name" "$dir"
  [ -s "$dir/screen.png" ] || { echo "recorder-clipboard ($name): no screenshot" >&2; exit 1; }
}

for_each_mode recorder-clipboard run_all
