#!/usr/bin/env bash
# The edit view rebuilds its picture while a device fills or plays the transfer blocks: with
# the view open, a script records from a WAV source made by sox into a file made by sox and,
# while the take runs, zooms in (the view's button), scrolls right (command 4007) and starts
# the recorder a second time with another file, which the running copy opens and shows. The
# take is saved: the file must be the take followed by the old file, and the take the source's
# first frames, byte for byte. A second run plays a file streamed from disk with the view open
# and does the same while it plays: the sink must hold the file's frames up to its last one.
# Headless and under Xvfb in the SDL2 window.
#   programs/recorder-view-while-busy.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-view-while-busy sox python3
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
limit_pxrun 300

# The panel at (30, 291) of the screen: its edit-view button at (397, 431). The view "Pro" at
# (100, 298): Zoom In is its button (248, 150)-(285, 166), at (366, 455) on the screen.
# Commands of the main window: 101 Play, 106 Record, 107 Stop recording, 1040 Save, 4007
# scroll right, 5101 the first document of the Window list.
make_files() {  # DIR
  mkdir -p "$1/machine/C/SND"
  sox -D -n -r 22050 -c 2 -b 16 "$1/machine/C/SND/A.WAV" synth 3 sine 440 sine 660 gain -3
  sox -D -n -r 22050 -c 2 -b 16 "$1/machine/C/SND/B.WAV" synth 4 whitenoise gain -6
  cp "$1/machine/C/SND/A.WAV" "$1/original.wav"
  sox -D -n -r 22050 -c 2 -b 16 "$1/source.wav" synth 5 sine 1000 sine 1500 gain -6
}

# The first lines of both scripts: A.WAV opened, the view slid out, the device started by
# command START, then Zoom In, scroll right and the second start with B.WAV while it runs.
busy_view_steps() {  # START
  cat <<SCRIPT
start WAVEDECK C:\\SND\\A.WAV
wait idle
click 397 431
advance 1000
wait idle
command "PX-4100 Recorder" $1
advance 300
click 366 455
advance 500
command "PX-4100 Recorder" 4007
advance 500
start WAVEDECK C:\\SND\\B.WAV
advance 600
SCRIPT
}

record_run() {  # MODE DIR
  local mode="$1" dir="$2" name="$1, recording"
  make_files "$dir"
  {
    busy_view_steps 106
    cat <<'SCRIPT'
command "PX-4100 Recorder" 107
wait idle
command "PX-4100 Recorder" 5101
wait idle
command "PX-4100 Recorder" 1040
wait idle
quit
SCRIPT
  } >"$dir/record.txt"
  run_pxrun recorder-view-while-busy "$mode" "$dir" --wave-in "$dir/source.wav" --script "$dir/record.txt"
  python3 - "$dir/original.wav" "$dir/source.wav" "$dir/machine/C/SND/A.WAV" "$name" <<'PY'
import sys, wave
original, source, saved = (wave.open(p) for p in sys.argv[1:4])
name = sys.argv[4]
if saved.getparams()[:3] != original.getparams()[:3]:
    sys.exit(f"recorder-view-while-busy ({name}): saved format {saved.getparams()} differs from the original's")
frame = original.getsampwidth() * original.getnchannels()
old = original.readframes(original.getnframes())
new = saved.readframes(saved.getnframes())
take_bytes = len(new) - len(old)
if take_bytes < 1.5 * original.getframerate() * frame:
    sys.exit(f"recorder-view-while-busy ({name}): the take holds {take_bytes} bytes, not about 2 s")
if new[take_bytes:] != old:
    sys.exit(f"recorder-view-while-busy ({name}): the old file does not follow the take")
take = new[:take_bytes]
expected = source.readframes(take_bytes // frame)
if take != expected:
    first = next(i for i in range(len(take)) if take[i] != expected[i])
    sys.exit(f"recorder-view-while-busy ({name}): the take differs from the source from frame {first // frame} on")
print(f"recorder-view-while-busy ({name}): a take of {take_bytes // frame} frames equals the source's first frames")
PY
}

play_run() {  # MODE DIR
  local mode="$1" dir="$2" name="$1, playing"
  make_files "$dir"
  {
    busy_view_steps 101
    printf 'advance 3400\nwait idle\nquit\n'
  } >"$dir/play.txt"
  run_pxrun recorder-view-while-busy "$mode" "$dir" --wave-out "$dir/out.wav" --script "$dir/play.txt"
  python3 - "$dir/original.wav" "$dir/out.wav" "$name" <<'PY'
import sys, wave
source, sink, name = wave.open(sys.argv[1]), wave.open(sys.argv[2]), sys.argv[3]
if sink.getparams()[:3] != source.getparams()[:3]:
    sys.exit(f"recorder-view-while-busy ({name}): sink format {sink.getparams()} differs from the file's")
played = sink.readframes(sink.getnframes())
expected = source.readframes(source.getnframes() - 1)
if played != expected:
    frame = source.getsampwidth() * source.getnchannels()
    first = next((i for i in range(min(len(played), len(expected))) if played[i] != expected[i]), None)
    sys.exit(f"recorder-view-while-busy ({name}): {len(played)} bytes played, {len(expected)} expected; "
             f"first difference at frame {None if first is None else first // frame}")
print(f"recorder-view-while-busy ({name}): {sink.getnframes()} frames played as in the file")
PY
}

run_mode() {  # MODE DIR
  record_run "$1" "$2/record"
  play_run "$1" "$2/play"
}

for_each_mode recorder-view-while-busy run_mode
