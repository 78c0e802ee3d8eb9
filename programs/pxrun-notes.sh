#!/usr/bin/env bash
# What pxrun tells the person running it about the host.
# - A file named by its host path on the machine's drive C:, whole with its blanks, absolute or
#   relative to the working folder, is given to WAVEDECK as its DOS path, which opens it; pxrun
#   notes the DOS path it gave.
# - One of pxrun's options written after the program's name is given to the program, with a note.
# - In the SDL2 window under Xvfb with SDL's ALSA driver and no sound card (ALSA reading an empty
#   configuration), stderr holds pxrun's one line about the missing device and none of ALSA's
#   own "ALSA lib" lines; with --wave-in, the line names the file the recording reads.
#   programs/pxrun-notes.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools pxrun-notes sox timeout
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir -p machine/C/SND
sox -n -r 22050 -c 1 -b 16 "machine/C/SND/a long name take.wav" synth 0.5 sine 440
printf 'wait idle\nexpect-text ALONGN~1.WAV\n' >open.txt
for name in "$work/machine/C/SND/a long name take.wav" "machine/C/SND/a long name take.wav"; do
  timeout 120 "$pxrun" --headless --machine machine --script open.txt WAVEDECK "$name" 2>stderr.txt || {
    cat stderr.txt >&2
    echo "pxrun-notes: WAVEDECK did not open '$name'" >&2
    exit 1
  }
  grep -qxF "pxrun: note: '$name' is a host path; the program is given its DOS path C:\\SND\\ALONGN~1.WAV" stderr.txt || {
    cat stderr.txt >&2
    echo "pxrun-notes: no note on '$name'" >&2
    exit 1
  }
done

# One of pxrun's options after the program's name goes to the program, and the note says so.
timeout 120 "$pxrun" --headless --machine machine DEMO --log late.jsonl 2>stderr.txt || {
  cat stderr.txt >&2
  echo "pxrun-notes: DEMO with --log after its name failed" >&2
  exit 1
}
grep -qxF "pxrun: note: '--log' is given to the program as its argument: pxrun takes its own options only before the program's name" stderr.txt && [ ! -e late.jsonl ] || {
  cat stderr.txt >&2
  echo "pxrun-notes: no note on --log written after the program's name (or pxrun took it)" >&2
  exit 1
}

if ! have_xvfb; then
  [ "${CI:-}" = true ] && { echo "pxrun-notes: xvfb-run is missing" >&2; exit 1; }
  exit 0
fi
: >empty-alsa.conf
printf 'start DEMO\nwait idle\nquit\n' >quit.txt
ALSA_CONFIG_PATH="$work/empty-alsa.conf" SDL_AUDIODRIVER=alsa \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  xvfb_run timeout 120 "$pxrun" --clock manual --machine machine --script quit.txt 2>stderr.txt || {
    cat stderr.txt >&2
    echo "pxrun-notes: the window run with ALSA and no card failed" >&2
    exit 1
  }
if grep -q "ALSA lib" stderr.txt || [ "$(grep -c "^pxrun: no sound device (ALSA" stderr.txt)" != 1 ]; then
  cat stderr.txt >&2
  echo "pxrun-notes: with ALSA and no card, stderr is not pxrun's one line" >&2
  exit 1
fi

# With --wave-in, that line names the file the recording reads instead of silence.
ALSA_CONFIG_PATH="$work/empty-alsa.conf" SDL_AUDIODRIVER=alsa \
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
  xvfb_run timeout 120 "$pxrun" --clock manual --machine machine --wave-in "machine/C/SND/a long name take.wav" \
  --script quit.txt 2>stderr.txt || {
    cat stderr.txt >&2
    echo "pxrun-notes: the window run with --wave-in and no card failed" >&2
    exit 1
  }
if ! grep -q "^pxrun: no sound device (ALSA.*; recording reads machine/C/SND/a long name take.wav$" stderr.txt ||
  grep -q "record silence\|hears silence" stderr.txt; then
  cat stderr.txt >&2
  echo "pxrun-notes: with --wave-in and no card, the line does not name the file recorded from" >&2
  exit 1
fi
echo "pxrun-notes: host paths open as DOS paths; an option after the program is noted; ALSA without a card draws pxrun's one line, naming --wave-in's file"
