#!/usr/bin/env bash
# When a document has played to its end by itself, the panel shows 00:00 and dark meters
# again: a script opens a wave file made by sox and a MIDI file written byte by byte, takes a
# screenshot before Play, one while it plays (past one second) and one after the end. The
# time digits and the meters must differ from the start while playing and be as at the start
# once the play has ended.
#   programs/recorder-play-end.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-play-end sox python3 convert compare
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/machine/C/SND"
sox -n -r 22050 -c 2 -b 16 "$work/machine/C/SND/TONE.WAV" synth 2 sine 440 sine 660
# A format 0 MIDI file: 480 ticks a quarter at 120 beats a minute, a chord held 2 seconds.
python3 - "$work/machine/C/SND/TUNE.MID" <<'PY'
import struct, sys
def vlq(n):
    out = [n & 0x7F]
    while n > 0x7F:
        n >>= 7
        out.insert(0, (n & 0x7F) | 0x80)
    return bytes(out)
events = (vlq(0) + bytes([0x90, 60, 100]) + vlq(0) + bytes([0x90, 64, 100]) +
          vlq(1920) + bytes([0x80, 60, 0]) + vlq(0) + bytes([0x80, 64, 0]) + vlq(0) + bytes([0xFF, 0x2F, 0]))
with open(sys.argv[1], "wb") as f:
    f.write(b"MThd" + struct.pack(">IHHH", 6, 0, 1, 480) + b"MTrk" + struct.pack(">I", len(events)) + events)
PY

# Play sits at (552, 428) on the screen (the panel at (30, 291)).
for name in TONE.WAV TUNE.MID; do
  cat >"$work/$name.txt" <<SCRIPT
start WAVEDECK C:\\SND\\$name
wait idle
screenshot $work/$name-before.png
click 552 428
advance 1400
screenshot $work/$name-playing.png
advance 3000
wait idle
screenshot $work/$name-ended.png
quit
SCRIPT
  "$pxrun" --headless --machine "$work/machine" --script "$work/$name.txt"
done

# Panel fields on the screen: the four time digits (329, 326)-(406, 352), the two meters
# (164, 323)-(308, 352).
same() {  # same IMAGE1 IMAGE2 GEOMETRY: the two crops are equal
  [ "$(compare -metric AE -crop "$3" "$1" "$2" null: 2>&1)" = 0 ]
}
failed=0
for name in TONE.WAV TUNE.MID; do
  for field in "time digits:78x27+329+326" "meters:145x30+164+323"; do
    label="${field%%:*}" geometry="${field#*:}"
    [ "$name" = TUNE.MID ] && [ "$label" = meters ] && continue  # a MIDI document shows no meters
    if same "$work/$name-before.png" "$work/$name-playing.png" "$geometry"; then
      echo "recorder-play-end: $name: the $label do not change while playing" >&2
      failed=1
    fi
    if ! same "$work/$name-before.png" "$work/$name-ended.png" "$geometry"; then
      echo "recorder-play-end: $name: the $label are not as at the start after the end" >&2
      failed=1
    fi
  done
done
[ "$failed" = 0 ] && echo "recorder-play-end: time and meters back to the start after a wave and a MIDI play"
exit "$failed"
