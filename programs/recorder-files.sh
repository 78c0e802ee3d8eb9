#!/usr/bin/env bash
# The recorder's file dialogs as a person uses them: New makes a 22.05 kHz stereo document
# (File Information shows it); Open goes to the directory of two sox-made files, previews
# both (Play, then the names play in turn until the button reads "&Play" again), finds the
# tone once more through Browse with a Scan of the drive, and opens it; Save As with the
# 4-bit ADPCM option writes PACKED.WAV (the document stays 16-bit); closed and opened again it
# comes back as an 8-bit document; Save As
# without compression writes it out as BACK.WAV. sox must decode PACKED.WAV to the samples
# the recorder decoded (its 8-bit bytes are ((s >> 8) + 128) & 0xFF of sox's 16-bit ones).
# The screen is taken while the Open dialog shows. Headless and under Xvfb in the SDL2 window.
#   programs/recorder-files.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-files sox soxi python3 convert identify
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

write_script() {  # SCRIPT SCREENSHOT
  cat >"$1" <<SCRIPT
start WAVEDECK
wait idle
command "PX-4100 Recorder" 1010
wait idle
expect-text Create Wave File
dialog-click 102
dialog-click 106
dialog-click 1
wait idle
expect-text 22.050 kHz      8-bit   Stereo
command "PX-4100 Recorder" 1020
wait idle
expect-text Open File
dialog-set 1152 c:\\snd
dialog-click 1
wait idle
expect-control 1120 tone.wav
dialog-select 1120 tone.wav chirp.wav
dialog-click 101
wait idle
expect-control 101 &Stop
advance 3000
wait idle
expect-control 101 &Play
screenshot $2 #32770
dialog-set 1152 *.wav
dialog-click 103
wait idle
expect-text Browse Disk for Files
dialog-set 125 c:\\
dialog-click 3
wait idle
expect-text files found:
dialog-set 125 c:\\snd\\tone.wav
dialog-click 1
wait idle
expect-control 1152 c:\\snd\\tone.wav
dialog-click 1
wait idle
expect-no-window #32770
command "PX-4100 Recorder" 1050
wait idle
dialog-click 101
wait idle
dialog-click 102
dialog-click 1
wait idle
dialog-set 1152 c:\\snd\\packed
dialog-click 1
wait idle
expect-file C:\\SND\\PACKED.WAV
expect-text 22.050 kHz      16-bit  Mono
command "PX-4100 Recorder" 1030
wait idle
command "PX-4100 Recorder" 1020
wait idle
dialog-set 1152 packed.wav
dialog-click 1
wait idle
expect-text 22.050 kHz      8-bit   Mono
command "PX-4100 Recorder" 1076
wait idle
expect-control 105 c:\\snd\\packed.wav
dialog-click 1
wait idle
command "PX-4100 Recorder" 1050
wait idle
dialog-click 101
wait idle
dialog-click 101
dialog-click 1
wait idle
dialog-set 1152 back.wav
dialog-click 1
wait idle
expect-file C:\\SND\\BACK.WAV
quit
SCRIPT
}

prepare() {
  mkdir -p "$1/machine/C/SND"
  sox -D -n -r 22050 -c 1 -b 16 "$1/machine/C/SND/TONE.WAV" synth 0.4 sine 440 gain -3
  sox -D -n -r 11025 -c 2 -b 16 "$1/machine/C/SND/CHIRP.WAV" synth 0.3 sine 300-3000 gain -6
}

check() {
  local name="$1" dir="$2"
  local packed="$dir/machine/C/SND/PACKED.WAV" back="$dir/machine/C/SND/BACK.WAV"
  [ "$(soxi -e "$packed")" = "MS ADPCM" ] || { echo "recorder-files ($name): PACKED.WAV is $(soxi -e "$packed")" >&2; exit 1; }
  sox -D "$packed" -t raw -e signed -b 16 "$dir/packed.raw"
  python3 - "$dir/packed.raw" "$back" "$name" <<'PY'
import struct, sys, wave
raw_path, back_path, name = sys.argv[1:4]
with open(raw_path, 'rb') as f:
    raw = f.read()
decoded = bytes(((s >> 8) + 128) & 0xFF for (s,) in struct.iter_unpack('<h', raw))
with wave.open(back_path) as w:
    if (w.getnchannels(), w.getsampwidth(), w.getframerate()) != (1, 1, 22050):
        sys.exit(f"recorder-files ({name}): BACK.WAV is {w.getparams()[:3]}, not 8-bit mono 22050 Hz")
    saved = w.readframes(w.getnframes())
if saved != decoded:
    bad = next((i for i, (x, y) in enumerate(zip(saved, decoded)) if x != y), min(len(saved), len(decoded)))
    sys.exit(f"recorder-files ({name}): the recorder's 8-bit samples differ from sox's decoding at {bad}"
             f" ({len(saved)} and {len(decoded)} samples)")
print(f"recorder-files ({name}): {len(saved)} samples decoded alike by sox and the recorder")
PY
}

step() {  # MODE DIR
  local mode="$1" dir="$2"
  prepare "$dir"
  write_script "$dir/script.txt" "$dir/open.png"
  run_pxrun recorder-files "$mode" "$dir" --script "$dir/script.txt"
  check "$mode" "$dir"
  [ -s "$dir/open.png" ] || { echo "recorder-files ($mode): no screenshot" >&2; exit 1; }
  # The dialog's grey face, at its lower right corner inside the frame.
  expect_grey_face "recorder-files ($mode): Open" "$dir/open.png" -12 -12
}

for_each_mode recorder-files step
