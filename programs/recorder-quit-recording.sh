#!/usr/bin/env bash
# Ending the session while the recorder records into a file opened from disk keeps the take:
# - take: two seconds are recorded, the session ends, Yes to the quit question stops and merges
#   the recording, the save question comes and Yes saves the file with the take;
# - disk-full: the take's drive fills after the first block, and the session ends while the
#   disk-full box is still open: the block recorded so far is merged, the save question comes
#   and Yes saves it (no sanitizer report: nothing is freed under the open box).
# Each saved file must be the original with the source's first frames inserted at the start.
#   programs/recorder-quit-recording.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-quit-recording sox python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

sox -n -r 22050 -c 2 -b 16 "$work/original.wav" synth 3 sine 440 sine 660
sox -n -r 22050 -c 2 -b 16 "$work/source.wav" synth 5 sine 1000 sine 1500 vol 0.5

# Record sits at (464, 428) on the screen (the panel at (30, 291)).
cat >"$work/take.txt" <<'SCRIPT'
start WAVEDECK C:\SND\TEST.WAV
wait idle
click 464 428
advance 2000
quit
expect-box There is a file playing or recording
answer yes
expect-box Save current editing (C:\SND\TEST.WAV)?
answer yes
SCRIPT

# At 88,200 bytes a second one 65,530-byte block fits in 100,000 free bytes, the second not.
cat >"$work/disk-full.txt" <<'SCRIPT'
start WAVEDECK C:\SND\TEST.WAV
wait idle
drive-free C 100000
click 464 428
advance 2000
expect-box Cannot write wave data to file, disk maybe full or write-protected.
quit
expect-box There is a file playing or recording
answer yes
expect-box Save current editing (C:\SND\TEST.WAV)?
drive-free C 100000000
answer yes
SCRIPT

run() {  # run NAME MIN-SECONDS MAX-SECONDS
  rm -rf "$work/machine"
  mkdir -p "$work/machine/C/SND"
  cp "$work/original.wav" "$work/machine/C/SND/TEST.WAV"
  local status=0
  "$pxrun" --headless --machine "$work/machine" --wave-in "$work/source.wav" --script "$work/$1.txt" \
    2>"$work/$1.err" || status=$?
  if [ "$status" != 0 ] || grep -q 'Sanitizer\|runtime error' "$work/$1.err"; then
    cat "$work/$1.err" >&2
    echo "recorder-quit-recording ($1): pxrun exited $status" >&2
    exit 1
  fi
  python3 - "$work/original.wav" "$work/source.wav" "$work/machine/C/SND/TEST.WAV" "$1" "$2" "$3" <<'PY'
import sys, wave
original, source, saved = (wave.open(p) for p in sys.argv[1:4])
name, low, high = sys.argv[4], float(sys.argv[5]), float(sys.argv[6])
frame = original.getsampwidth() * original.getnchannels()
rate = original.getframerate()
old = original.readframes(original.getnframes())
new = saved.readframes(saved.getnframes())
take_bytes = len(new) - len(old)
seconds = take_bytes / frame / rate
if not low <= seconds <= high:
    sys.exit(f"recorder-quit-recording ({name}): the saved take lasts {seconds:.3f} s, not {low}-{high} s")
if new[take_bytes:] != old:
    sys.exit(f"recorder-quit-recording ({name}): the original does not follow the take")
if new[:take_bytes] != source.readframes(take_bytes // frame):
    sys.exit(f"recorder-quit-recording ({name}): the take is not the source's first frames")
print(f"recorder-quit-recording ({name}): {seconds:.3f} s saved before the original")
PY
}
run take 1.5 2.5
run disk-full 0.7 0.8
