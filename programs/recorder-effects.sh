#!/usr/bin/env bash
# The recorder's effects and undo as a person uses them: a script opens a file made by sox,
# sends Amplify (3020) to the main window, answers its dialog with 150 % and saves with
# Ctrl+S; python3 holds the saved samples against the amplify formula. A second run does the
# same, then undoes with Ctrl+Z and saves again: the file holds the original samples. A third
# run saves Inverse (3040), which must equal sox's "vol -1". Headless and under Xvfb in the
# SDL2 window.
#   programs/recorder-effects.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-effects sox python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# $1 script file, then the lines after opening the file and before quitting.
write_script() {
  local file="$1"
  shift
  {
    echo 'start WAVEDECK C:\SND\TEST.WAV'
    echo 'wait idle'
    printf '%s\n' "$@"
    echo 'quit'
  } >"$file"
}

amplify=('command "PX-4100 Recorder" 3020' 'wait idle' 'dialog-set 102 150' 'dialog-click 1' 'wait idle'
  'key ctrl+s' 'wait idle')

prepare() {
  mkdir -p "$1/machine/C/SND"
  sox -D -n -r 22050 -c 2 -b 16 "$1/original.wav" synth 1.2 sine 440 sine 990 gain -3
  cp "$1/original.wav" "$1/machine/C/SND/TEST.WAV"
}

# $1 what the saved file must hold: amplified, original or inverted.
check() {
  local name="$1" dir="$2" expect="$3"
  python3 - "$dir/original.wav" "$dir/machine/C/SND/TEST.WAV" "$expect" "$name" "$dir/inverted.wav" <<'PY'
import struct, sys, wave
original, saved, expect, name, inverted = sys.argv[1:6]
def samples(path):
    with wave.open(path) as w:
        data = w.readframes(w.getnframes())
        return w.getparams()[:3], list(struct.unpack('<%dh' % (len(data) // 2), data))
params, before = samples(original)
saved_params, after = samples(saved)
if saved_params != params:
    sys.exit(f"recorder-effects ({name}): saved format {saved_params} differs from {params}")
def amplify(x, ratio=150):
    limit = 3276700 // ratio
    if x >= limit: return 32767
    if x <= -limit: return -32768
    q = abs(x * ratio) // 100
    return q if x >= 0 else -q
if expect == 'amplified':
    wanted = [amplify(x) for x in before]
elif expect == 'inverted':
    wanted = samples(inverted)[1]
else:
    wanted = before
if after != wanted:
    bad = next(i for i, (a, b) in enumerate(zip(after, wanted)) if a != b) if len(after) == len(wanted) else -1
    sys.exit(f"recorder-effects ({name}): the saved file is not {expect} (first difference at sample {bad})")
print(f"recorder-effects ({name}): {len(after)} samples saved {expect}")
PY
}

run_all() {  # MODE DIR
  local name="$1" dir="$2"
  prepare "$dir/amplify"
  write_script "$dir/amplify/script.txt" "${amplify[@]}"
  run_pxrun recorder-effects "$name" "$dir/amplify" --script "$dir/amplify/script.txt"
  check "$name, amplify" "$dir/amplify" amplified

  prepare "$dir/undo"
  write_script "$dir/undo/script.txt" "${amplify[@]}" 'key ctrl+z' 'wait idle' 'key ctrl+s' 'wait idle'
  run_pxrun recorder-effects "$name" "$dir/undo" --script "$dir/undo/script.txt"
  check "$name, undo" "$dir/undo" original

  prepare "$dir/inverse"
  sox -D "$dir/inverse/original.wav" "$dir/inverse/inverted.wav" vol -1
  write_script "$dir/inverse/script.txt" 'command "PX-4100 Recorder" 3040' 'wait idle' 'key ctrl+s' 'wait idle'
  run_pxrun recorder-effects "$name" "$dir/inverse" --script "$dir/inverse/script.txt"
  check "$name, inverse" "$dir/inverse" inverted
}

for_each_mode recorder-effects run_all
