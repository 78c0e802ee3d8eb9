#!/usr/bin/env bash
# A take recorded into a file opened from disk goes into that file: a script opens a file made
# by sox, plays one second and stops (the position is then in the middle), records two seconds
# from a WAV source made by sox, stops and saves with Ctrl+S. The saved file must be the
# original with the take inserted at the position, byte for byte, and the take must be the
# source's first frames.
#   programs/recorder-record.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-record sox python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/machine/C/SND"
sox -n -r 22050 -c 2 -b 16 "$work/machine/C/SND/TEST.WAV" synth 3 sine 440 sine 660
cp "$work/machine/C/SND/TEST.WAV" "$work/original.wav"
sox -n -r 22050 -c 2 -b 16 "$work/source.wav" synth 5 sine 1000 sine 1500 vol 0.5

# Panel buttons on the screen (the panel at (30, 291)): Play (552, 428), Stop (501, 428),
# Record (464, 428).
cat >"$work/record.txt" <<'SCRIPT'
start WAVEDECK C:\SND\TEST.WAV
wait idle
click 552 428
advance 1000
click 501 428
wait idle
click 464 428
advance 2000
click 501 428
wait idle
key ctrl+s
wait idle
quit
SCRIPT

"$pxrun" --headless --machine "$work/machine" --wave-in "$work/source.wav" --script "$work/record.txt"

python3 - "$work/original.wav" "$work/source.wav" "$work/machine/C/SND/TEST.WAV" <<'PY'
import sys, wave
original, source, saved = (wave.open(p) for p in sys.argv[1:4])
if saved.getparams()[:3] != original.getparams()[:3]:
    sys.exit(f"recorder-record: saved format {saved.getparams()} differs from the original's")
frame = original.getsampwidth() * original.getnchannels()
rate = original.getframerate()
old = original.readframes(original.getnframes())
new = saved.readframes(saved.getnframes())
take_bytes = len(new) - len(old)
if take_bytes <= 0:
    sys.exit(f"recorder-record: the saved file is not longer than the original ({len(new)} bytes)")
take_seconds = take_bytes / frame / rate
if not 1.5 <= take_seconds <= 2.5:
    sys.exit(f"recorder-record: the take lasts {take_seconds:.3f} s, not about 2 s")
# The first differing byte is at or after the insertion point (the take may begin with bytes
# the original has there too): step back frame by frame to the point where the rest matches.
first_difference = next((i for i in range(len(old)) if new[i] != old[i]), len(old)) // frame * frame
position = next((p for p in range(first_difference, max(-1, first_difference - 1000 * frame), -frame)
                 if new[:p] == old[:p] and new[p + take_bytes:] == old[p:]), None)
if position is None:
    sys.exit("recorder-record: the saved file is not the original with a take inserted")
if not 0.5 <= position / frame / rate <= 1.5:
    sys.exit(f"recorder-record: the take starts at {position / frame / rate:.3f} s, not about 1 s")
take = new[position:position + take_bytes]
if take != source.readframes(take_bytes // frame):
    sys.exit("recorder-record: the take is not the source's first frames")
print(f"recorder-record: {take_seconds:.3f} s taken in at {position / frame / rate:.3f} s, saved byte for byte")
PY
