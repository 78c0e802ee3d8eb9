#!/usr/bin/env bash
# The recorder's whole-range edits as a person uses them: a script opens a file made by sox,
# sends Long Echo (3101), Trim Silence (2075) or Convert To (2130, answering its dialog with
# 22.05 kHz, mono, 8-bit), saves with Ctrl+S and looks at the panel; python3 holds each saved
# file against the edit's formulas. Headless and under Xvfb in the SDL2 window.
#   programs/recorder-edits.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")/.." && pwd)"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-edits sox python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

write_script() {
  local file="$1"
  shift
  {
    echo 'start WAVEDECK C:\SND\TEST.WAV'
    echo 'wait idle'
    printf '%s\n' "$@"
    echo 'key ctrl+s'
    echo 'wait idle'
    echo 'quit'
  } >"$file"
}

echo_steps=('command "PX-4100 Recorder" 3101' 'wait idle')
trim_steps=('command "PX-4100 Recorder" 2075' 'wait idle')
convert_steps=('command "PX-4100 Recorder" 2130' 'wait idle' 'dialog-click 102' 'dialog-click 105' 'dialog-click 108'
  'dialog-click 1' 'wait idle' 'expect-text 22.050 kHz')

# $1 directory, then sox's arguments for the original.
prepare() {
  local dir="$1"
  shift
  mkdir -p "$dir/machine/C/SND"
  sox -D "$@"
  cp "$dir/original.wav" "$dir/machine/C/SND/TEST.WAV"
}

# $1 name, $2 directory, $3 the edit the saved file must show.
check() {
  python3 - "$here/wavedeck/effects/tests/edit_reference.py" "$2/original.wav" "$2/machine/C/SND/TEST.WAV" "$3" "$1" <<'PY'
import importlib.util, struct, sys, wave
reference, original, saved, edit, name = sys.argv[1:6]
spec = importlib.util.spec_from_file_location('reference', reference)
ref = importlib.util.module_from_spec(spec)
spec.loader.exec_module(ref)
def read(path):
    with wave.open(path) as w:
        return w.getnchannels(), w.getsampwidth(), w.getframerate(), w.readframes(w.getnframes())
channels, width, rate, data = read(original)
frames = len(data) // (channels * width)
samples = ref.to_samples(data, width)
if edit == 'echo':
    wanted = (channels, width, rate, ref.to_bytes(ref.echo(samples, channels, width, 0, frames, (340, 39, 6), frames, rate, False), width))
elif edit == 'trim':
    # Runs of more than rate / 100 silent frames go.
    rows = [data[i:i + channels * width] for i in range(0, len(data), channels * width)]
    silent = [all(b == 0 for b in r) for r in rows]
    keep, i = [], 0
    while i < len(rows):
        j = i
        while j < len(rows) and silent[j] == silent[i]:
            j += 1
        if not (silent[i] and j - i > rate // 100):
            keep += rows[i:j]
        i = j
    wanted = (channels, width, rate, b''.join(keep))
else:
    # 44100 Hz 16-bit stereo to 22050 Hz: every second frame, then the high byte, then the mean.
    picked = [samples[2 * (2 * i):2 * (2 * i) + 2] for i in range(frames // 2)]
    narrowed = [[(v >> 8) + 128 for v in f] for f in picked]
    widened = [[(v - 128) * 256 for v in f] for f in narrowed]
    mono = [ref.trunc_div(l, 2) + ref.trunc_div(r, 2) for l, r in widened]
    wanted = (1, 1, 22050, bytes(((v >> 8) + 128) & 0xFF for v in mono))
got = read(saved)
if got[:3] != wanted[:3]:
    sys.exit(f"recorder-edits ({name}): saved format {got[:3]} is not {wanted[:3]}")
if got[3] != wanted[3]:
    sys.exit(f"recorder-edits ({name}): the saved samples differ from the {edit} reference ({len(got[3])} and {len(wanted[3])} bytes)")
print(f"recorder-edits ({name}): {len(got[3])} bytes equal the {edit} reference")
PY
}

run_all() {  # MODE DIR
  local name="$1" dir="$2"
  prepare "$dir/echo" -n -r 11025 -c 1 -b 16 "$dir/echo/original.wav" synth 0.4 sine 440 gain -1
  write_script "$dir/echo/script.txt" "${echo_steps[@]}"
  run_pxrun recorder-edits "$name" "$dir/echo" --script "$dir/echo/script.txt"
  check "$name, long echo" "$dir/echo" echo

  # Sound, 0.05 s of silence (removed), sound, 0.005 s of silence (kept: not above 220 frames), sound.
  local f="-r 22050 -c 2 -b 16"
  mkdir -p "$dir/trim"
  sox -D -n $f "$dir/trim/a.wav" synth 0.2 sine 500 gain -1
  sox -D -n $f "$dir/trim/long.wav" trim 0 0.05
  sox -D -n $f "$dir/trim/short.wav" trim 0 0.005
  prepare "$dir/trim" "$dir/trim/a.wav" "$dir/trim/long.wav" "$dir/trim/a.wav" "$dir/trim/short.wav" "$dir/trim/a.wav" \
    "$dir/trim/original.wav"
  write_script "$dir/trim/script.txt" "${trim_steps[@]}"
  run_pxrun recorder-edits "$name" "$dir/trim" --script "$dir/trim/script.txt"
  check "$name, trim silence" "$dir/trim" trim

  prepare "$dir/convert" -n -r 44100 -c 2 -b 16 "$dir/convert/original.wav" synth 0.3 sine 440 sine 1250 gain -2
  write_script "$dir/convert/script.txt" "${convert_steps[@]}"
  run_pxrun recorder-edits "$name" "$dir/convert" --script "$dir/convert/script.txt"
  check "$name, convert to" "$dir/convert" convert
}

for_each_mode recorder-edits run_all
