#!/usr/bin/env bash
# The recorder plays a wave file to a sink file: a script starts WAVEDECK with a file made by
# sox, presses Play on the panel, takes a screenshot while it plays and lets it run to the
# end. The sink must hold the file's samples up to the last frame, which is not played, and
# the screenshot the lit panel. The same script runs headless and under Xvfb in the SDL2
# window with SDL's dummy audio driver.
#   programs/recorder-play.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-play sox python3 convert
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# Play sits at (486, 121)-(558, 152) on the panel, the panel at (30, 291) on the screen.
write_script() {
  cat >"$1" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
click 552 428
advance 700
screenshot $2
advance 3000
quit
SCRIPT
}

check_run() {
  local name="$1" dir="$2"
  python3 - "$dir/machine/C/SND/TEST.WAV" "$dir/out.wav" "$name" <<'PY'
import sys, wave
source, sink, name = (wave.open(sys.argv[1]), wave.open(sys.argv[2]), sys.argv[3])
if sink.getparams()[:3] != source.getparams()[:3]:
    sys.exit(f"recorder-play ({name}): sink format {sink.getparams()} differs from the file's")
played = sink.readframes(sink.getnframes())
expected = source.readframes(source.getnframes() - 1)
if played != expected:
    sys.exit(f"recorder-play ({name}): {len(played)} bytes played, {len(expected)} expected, or they differ")
print(f"recorder-play ({name}): {sink.getnframes()} frames played as in the file")
PY
  local colours
  colours="$(convert "$dir/playing.png" -crop 577x183+30+291 +repage -format %k info:)"
  echo "recorder-play ($name): the panel shows $colours colours while playing"
  [ "$colours" -ge 16 ] || { echo "recorder-play ($name): no panel in the screenshot" >&2; exit 1; }
}

prepare() {
  mkdir -p "$1/machine/C/SND"
  sox -n -r 44100 -c 2 -b 16 "$1/machine/C/SND/TEST.WAV" synth 1.5 sine 440 sine 660
  write_script "$1/play.txt" "$1/playing.png"
}

run_mode() {  # MODE DIR
  prepare "$2"
  run_pxrun recorder-play "$1" "$2" --wave-out "$2/out.wav" --script "$2/play.txt"
  check_run "$1" "$2"
}

# No sound device: Play plays silently with no box and the recorder stays up; --wave-out
# still takes every byte.
without_sound() {
  local dir="$work/nosound"
  prepare "$dir"
  cat >"$dir/silent.txt" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
click 552 428
advance 2000
expect-window "PX-4100 Recorder"
quit
SCRIPT
  run_pxrun_without_sound recorder-play "$dir" --log "$dir/log.jsonl" --script "$dir/silent.txt"
  if grep -q '"kind":"\(common.box\|msgbox\|task.exception\)"' "$dir/log.jsonl"; then
    echo "recorder-play: without a sound device Play showed a box or failed" >&2
    exit 1
  fi
  run_pxrun_without_sound recorder-play "$dir" --wave-out "$dir/out.wav" --script "$dir/play.txt"
  check_run "no sound device" "$dir"
}

# A headless run without a script that cannot open its file says why on stderr: the
# recorder's box, caption and text.
headless_bad_file() {
  local dir="$work/badfile"
  mkdir -p "$dir"
  "$pxrun" --headless --machine "$dir/machine" WAVEDECK 'C:\X\BAD.WAV' 2>"$dir/stderr.txt"
  grep -q '^pxrun: message box "PX-4100 Recorder":$' "$dir/stderr.txt" && grep -q '^  Failed to open file\.$' "$dir/stderr.txt" || {
    cat "$dir/stderr.txt" >&2
    echo "recorder-play: the headless run did not print the recorder's box" >&2
    exit 1
  }
  echo "recorder-play: a headless run with a bad file printed the box"
}

for_each_mode recorder-play run_mode
without_sound
headless_bad_file
