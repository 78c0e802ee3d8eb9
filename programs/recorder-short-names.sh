#!/usr/bin/env bash
# A short name stays with its file from run to run: WAVEDECK opens C:\SND\MYLONG~1.WAV, the
# host file "my long take.wav" (11,025 Hz); then "my long take 2.wav" (22,050 Hz), whose name
# sorts before it, is copied in; in the next run the same short name opens the same host file,
# and the new file has a short name of its own.
#   programs/recorder-short-names.sh PXRUN
set -euo pipefail
pxrun="$1"
. "$(dirname "$0")/pxrun-modes.sh"
require_tools recorder-short-names sox timeout
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"

mkdir -p machine/C/SND
sox -n -r 11025 -c 1 -b 8 "machine/C/SND/my long take.wav" synth 0.5 sine 440
sox -n -r 22050 -c 1 -b 16 "later take.wav" synth 0.5 sine 330

# opens DOS_PATH RATE: WAVEDECK started with DOS_PATH shows the rate of the file it opened.
opens() {
  printf 'wait idle\nexpect-text %s\n' "$2" >open.txt
  timeout 120 "$pxrun" --headless --machine machine --script open.txt WAVEDECK "$1" 2>stderr.txt || {
    cat stderr.txt >&2
    echo "recorder-short-names: $1 did not open the file of $2" >&2
    exit 1
  }
}

opens 'C:\SND\MYLONG~1.WAV' "11.025 kHz"
cp "later take.wav" "machine/C/SND/my long take 2.wav"
opens 'C:\SND\MYLONG~1.WAV' "11.025 kHz"
opens 'C:\SND\MYLONG~2.WAV' "22.050 kHz"
echo "recorder-short-names: MYLONG~1.WAV opened the same host file in both runs"
