#!/usr/bin/env bash
# Files from outside that the recorder cannot take as they are, opened as a person opens them:
# - sparse WAVs of 3 GB and of 4 GB + 50 MB (past what a file offset reaches) are refused with
#   "This wave file is too large to open." whether named on the command line or in the Open
#   dialog; Reverse and Save then have no document to act on, and both files stay byte for
#   byte as they were (size, header and the samples at their start and end);
# - WAVs of 12 bits and of 255 channels open labelled with what they say on the panel and in
#   Wave File Information, not as 16-bit Mono or 8-bit Stereo;
# - a MIDI file whose length passes 32 bits of milliseconds shows one saturated length,
#   32767:59.999, on the panel and in MIDI File Information.
#   programs/recorder-odd-files.sh PXRUN
set -euo pipefail
pxrun="$1"
command -v python3 >/dev/null 2>&1 || { echo "recorder-odd-files: python3 is missing" >&2; [ "${CI:-}" = true ] && exit 1; exit 77; }
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/pxrun-modes.sh"

write_script() {  # SCRIPT
  cat >"$1" <<'SCRIPT'
start WAVEDECK C:\SND\HUGE4.WAV
wait idle
expect-box This wave file is too large to open.
answer ok
wait idle
command "PX-4100 Recorder" 3010
wait idle
command "PX-4100 Recorder" 1040
wait idle
command "PX-4100 Recorder" 1020
wait idle
dialog-set 1152 c:\snd\huge3.wav
dialog-click 1
wait idle
expect-box This wave file is too large to open.
answer ok
wait idle
expect-no-window #32770
command "PX-4100 Recorder" 1040
wait idle
command "PX-4100 Recorder" 1020
wait idle
dialog-set 1152 c:\snd\bits12.wav
dialog-click 1
wait idle
expect-text 12-bit  Mono
command "PX-4100 Recorder" 1076
wait idle
expect-control 102 "12-bit	"
expect-control 103 "Mono	"
dialog-click 1
wait idle
command "PX-4100 Recorder" 1020
wait idle
dialog-set 1152 c:\snd\wide.wav
dialog-click 1
wait idle
expect-text 8-bit   255 channels
command "PX-4100 Recorder" 1076
wait idle
expect-control 102 "8-bit	"
expect-control 103 "255 channels	"
dialog-click 1
wait idle
command "PX-4100 Recorder" 1020
wait idle
dialog-set 1152 c:\snd\long.mid
dialog-click 1
wait idle
expect-text The length is 32767:59.999
command "PX-4100 Recorder" 1076
wait idle
expect-control 104 32767:59.999
dialog-click 1
wait idle
quit
SCRIPT
}

prepare() {
  mkdir -p "$1/machine/C/SND"
  python3 - "$1/machine/C/SND" <<'PY'
import os, struct, sys
folder = sys.argv[1]
def wav(path, channels, rate, align, bits, data, size=None, claimed=None):
    body = data if size is None else data
    header = (b'RIFF' + struct.pack('<I', min(0xFFFFFFFF, (size or 44 + len(body)) - 8)) + b'WAVE'
              + b'fmt ' + struct.pack('<IHHIIHH', 16, 1, channels, rate, rate * align, align, bits)
              + b'data' + struct.pack('<I', claimed if claimed is not None else len(body)))
    with open(path, 'wb') as f:
        f.write(header + body)
        if size is not None:
            # The samples at the end of the file, then holes in between (sparse).
            f.seek(size - 4096)
            f.write(bytes(range(256)) * 16)
            f.truncate(size)
start = bytes((i * 7) & 0xFF for i in range(65536))
wav(os.path.join(folder, 'HUGE3.WAV'), 2, 44100, 4, 16, start, size=3 << 30, claimed=(3 << 30) - 44)
wav(os.path.join(folder, 'HUGE4.WAV'), 2, 44100, 4, 16, start, size=(4 << 30) + (50 << 20), claimed=0xFFFFFFFF)
wav(os.path.join(folder, 'BITS12.WAV'), 1, 8000, 2, 12, bytes(16000))
wav(os.path.join(folder, 'WIDE.WAV'), 255, 8000, 255, 8, bytes([128]) * 255 * 100)
# The slowest tempo, one tick a quarter note, the longest delta: far past 32 bits of milliseconds.
track = b'\x00\xff\x51\x03\xff\xff\xff' + b'\xff\xff\xff\x7f' + b'\xff\x2f\x00'
with open(os.path.join(folder, 'LONG.MID'), 'wb') as f:
    f.write(b'MThd' + struct.pack('>IHHH', 6, 0, 1, 1) + b'MTrk' + struct.pack('>I', len(track)) + track)
PY
}

# The labels of Wave File Information end in a tab, as the recorder's strings do (quoted above).
# Size and the bytes at the start and the end of each large file.
fingerprint() {
  local folder="$1" name
  for name in HUGE3.WAV HUGE4.WAV; do
    stat -c '%n %s' "$folder/$name"
    head -c 65580 "$folder/$name" | md5sum
    tail -c 4096 "$folder/$name" | md5sum
  done
}

step() {  # MODE DIR
  local mode="$1" dir="$2" before after
  prepare "$dir"
  before="$(fingerprint "$dir/machine/C/SND")"
  write_script "$dir/script.txt"
  run_pxrun recorder-odd-files "$mode" "$dir" --script "$dir/script.txt"
  after="$(fingerprint "$dir/machine/C/SND")"
  [ "$before" = "$after" ] || { echo "recorder-odd-files ($mode): a large file changed" >&2; diff <(echo "$before") <(echo "$after") >&2; exit 1; }
  [ "$(ls "$dir/machine/C/SND" | wc -l)" -eq 5 ] || { echo "recorder-odd-files ($mode): files were left in C:\\SND: $(ls "$dir/machine/C/SND")" >&2; exit 1; }
  rm -f "$dir/machine/C/SND/HUGE3.WAV" "$dir/machine/C/SND/HUGE4.WAV"
  echo "recorder-odd-files ($mode): large files refused and unchanged, odd formats and the long MIDI file labelled"
}

for_each_mode recorder-odd-files step
