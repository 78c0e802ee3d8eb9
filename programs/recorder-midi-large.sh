#!/usr/bin/env bash
# MIDI files of many events opened as a person opens them, headless and in the window:
# - one track of 150,000 events that alternate a tempo change and a note (about 1 MB, made by
#   python3) opens at once and shows the length python3 sums from its tempo map;
# - a file of more events than a song may hold (4,194,305 program changes in running status)
#   is refused with the sequencer's "not enough memory" box, and the recorder goes on;
# - files of 65,535 tracks: 4 notes a track (2.9 MB) and 16 notes a track (9.2 MB, 2.1 million
#   events) open with their lengths; 40 notes a track (21.7 MB, 5.2 million events) is refused
#   as too large. The sequencer's log of each open counts the moves of the song's pools while
#   its file was read: they grow by doubling, so a few dozen at most, not one a track.
# A run that does not end by itself is ended by `timeout` and fails.
#   programs/recorder-midi-large.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-midi-large python3 timeout
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
limit_pxrun 120

prepare() {  # DIR: writes the two files and prints the tempo file's length as the recorder shows it
  mkdir -p "$1/machine/C/SND"
  python3 - "$1/machine/C/SND" <<'PY'
import os, struct, sys
folder = sys.argv[1]
def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.insert(0, (n & 0x7F) | 0x80)
        n >>= 7
    return bytes(out)
def smf(track):
    return b'MThd' + struct.pack('>IHHH', 6, 0, 1, 96) + b'MTrk' + struct.pack('>I', len(track)) + track
# 75,000 tempo changes, each 5 ticks before a note; the tempos wander between 0.3 and 0.9 s a quarter.
events, scaled, tempo = [], 0, 500000
for i in range(75000):
    new = 300000 + (i * 7919) % 600000
    events.append(vlq(0 if i == 0 else 5) + b'\xff\x51\x03' + new.to_bytes(3, 'big'))
    if i > 0:
        scaled += 5 * tempo
    tempo = new
    events.append(b'\x00\x90\x3c\x40')
events.append(vlq(5) + b'\xff\x2f\x00')
scaled += 5 * tempo
with open(os.path.join(folder, 'TEMPI.MID'), 'wb') as f:
    f.write(smf(b''.join(events)))
# 4,194,305 events: one program change and its running-status repeats.
many = b'\x00\xc0\x05' + b'\x00\x05' * 4194304 + b'\x00\xff\x2f\x00'
with open(os.path.join(folder, 'MANY.MID'), 'wb') as f:
    f.write(smf(many))
# 65,535 tracks of `notes` notes, each a quarter (0.5 s) long, one after the other.
def tracks(notes):
    head = b'MThd' + struct.pack('>IHHH', 6, 1, 65535, 96)
    body = b''.join(b'\x00\x90' + bytes([36 + n % 48]) + b'\x40\x60\x80' + bytes([36 + n % 48]) + b'\x00'
                    for n in range(notes)) + b'\x00\xff\x2f\x00'
    return head + (b'MTrk' + struct.pack('>I', len(body)) + body) * 65535
for name, notes in (('T4.MID', 4), ('T16.MID', 16), ('T40.MID', 40)):
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(tracks(notes))
ms = scaled // 96 // 1000
print(f"{ms // 60000:02d}:{ms // 1000 % 60:02d}.{ms % 1000:03d}")
PY
}

# Script lines that open a file through the Open dialog, then expect its length or the refusal.
open_file() {  # NAME
  printf 'command "PX-4100 Recorder" 1020\nwait idle\ndialog-set 1152 c:\\snd\\%s\ndialog-click 1\nwait idle\n' "$1"
}
refused() {
  printf 'expect-box There is not enough memory available for this task.\nanswer ok\nwait idle\n'
  printf 'expect-window "PX-4100 Recorder"\n'
}

step() {  # MODE DIR
  local mode="$1" dir="$2" length
  length="$(prepare "$dir")"
  [ "$(stat -c %s "$dir/machine/C/SND/TEMPI.MID")" -gt 800000 ] || { echo "recorder-midi-large: the tempo file is too small" >&2; exit 1; }
  {
    printf 'start WAVEDECK C:\\SND\\TEMPI.MID\nwait idle\nexpect-text The length is %s\n' "$length"
    open_file many.mid
    refused
    open_file t4.mid
    echo "expect-text The length is 00:02.000"
    open_file t16.mid
    echo "expect-text The length is 00:08.000"
    open_file t40.mid
    refused
    echo quit
  } >"$dir/script.txt"
  run_pxrun recorder-midi-large "$mode" "$dir" --script "$dir/script.txt" --log "$dir/log.jsonl" || {
    echo "recorder-midi-large ($mode): pxrun failed or did not end within 120 s" >&2
    exit 1
  }
  python3 - "$dir/log.jsonl" <<'PY'
import json, sys
opened = {}
for line in open(sys.argv[1]):
    e = json.loads(line)
    if e.get("kind") == "midi" and e.get("call") == "open":
        opened[int(e["events"])] = int(e["pool moves"])
for events in (65535 * 8, 65535 * 32):
    if events not in opened:
        sys.exit(f"recorder-midi-large: no open of the {events}-event file was logged")
    if opened[events] > 64:
        sys.exit(f"recorder-midi-large: the {events}-event file moved its pools {opened[events]} times while read")
PY
  echo "recorder-midi-large ($mode): 150,000 events with 75,000 tempo changes open as $length; the 4,194,305-event file is refused;" \
    "65,535 tracks open with 2.9 and 9.2 MB and are refused with 21.7 MB"
}

for_each_mode recorder-midi-large step
