#!/usr/bin/env bash
# The programs with the keyboard alone, as a person without a mouse uses them. The recorder's
# Open dialog: Enter at once takes the pattern in the name field (no beep at a disabled OK);
# a typed pattern with Enter enters its directory; Alt+D, Home and Enter in the Directories
# list go up into the parent, as a double click on [..] does. Save As: Tab from Cancel past
# Options to Browse and to the name field leaves the default frame on OK alone. Preferences:
# Tab enters a radio group at its checked button, an arrow checks the next, Space keeps it.
# Save As Options: 4-bit ADPCM chosen by keys, and python3 reads the format from the saved
# file. The edit view's menus: Right with FILE open opens EDIT. The Echo dialog's preset
# list: Alt+Down drops it and opens no menu, a letter, End and Home move in it, Enter takes
# the item and leaves the dialog open. DRVPICK's "CD-ROM Typ" list: Alt+Down and Alt+Up from
# its edit. INSTALL's package dialog:
# Alt+O, which "&Ok" and "&Options..." share, moves the focus and starts nothing; the size
# text keeps its spelling; the directories dialog shows no logo of the dialog under it.
# Headless and under Xvfb in the SDL2 window. The recorder's panel is a mouse's (its EDIT
# button has no key): one click opens the edit view; every other step is a key.
#   programs/keyboard-only.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in sox python3 arj mscompress msexpand convert; do
  command -v "$tool" >/dev/null 2>&1 || {
    echo "keyboard-only: $tool is missing" >&2
    [ "${CI:-}" = true ] && exit 1
    exit 77
  }
done
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# The headless and Xvfb runs every pxrun script shares; the installer's disks.
. "$here/pxrun-modes.sh"
. "$here/install-medium.sh"

# A machine in DIR whose C:\SND\TEST.WAV is a sox-made 440 Hz tone of SECONDS.
test_wave() {  # DIR SECONDS
  mkdir -p "$1/machine/C/SND"
  sox -D -n -r 22050 -c 1 -b 16 "$1/machine/C/SND/TEST.WAV" synth "$2" sine 440 gain -3
}

no_menu() {  # NAME LOG
  if grep -q '"kind":"menu"' "$2"; then
    echo "keyboard-only: $1: a menu opened" >&2
    exit 1
  fi
}

no_beep() {  # NAME LOG
  if grep -q '"kind":"beep"' "$2"; then
    echo "keyboard-only: $1: a key beeped" >&2
    exit 1
  fi
}

open_dialog() {  # MODE DIR
  local mode="$1" dir="$2/open"
  mkdir -p "$dir/machine/C/SND/TAKES"
  cat >"$dir/script.txt" <<SCRIPT
start WAVEDECK
wait idle
command "PX-4100 Recorder" 1020
wait idle
expect-window #32770 Open File
key enter
wait idle
expect-window #32770 Open File
type c:\\snd\\takes\\*.wav
key enter
wait idle
expect-control 1088 c:\\snd\\takes
key alt+d
key home
key enter
wait idle
expect-window #32770 Open File
expect-control 1088 c:\\snd
key escape
wait idle
expect-no-window #32770
quit
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --log "$dir/log.jsonl" --script "$dir/script.txt"
  no_beep "the Open dialog ($mode)" "$dir/log.jsonl"
  echo "keyboard-only ($mode): the Open dialog's name field and Directories list by keys"
}

# Save As: Shift+Tab from the name field back to Cancel, then Tab on to Options, Browse and
# round to the name field: the frame follows the focus among the push buttons, the one left
# gives it up, and it goes back to OK.
default_frame() {  # MODE DIR
  local mode="$1" dir="$2/frame"
  test_wave "$dir" 0.2
  cat >"$dir/script.txt" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
command "PX-4100 Recorder" 1050
wait idle
expect-focus 1152
key shift+tab
key shift+tab
key shift+tab
wait idle
expect-focus 2
expect-button 2 default
expect-button 1 plain
key tab
key tab
wait idle
expect-focus 103
expect-button 103 default
expect-button 101 plain
expect-button 2 plain
expect-button 1 plain
key tab
wait idle
expect-focus 1152
expect-button 1 default
expect-button 2 plain
expect-button 101 plain
expect-button 103 plain
key escape
wait idle
quit
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --script "$dir/script.txt"
  echo "keyboard-only ($mode): Tab from Cancel to Browse to the name field leaves OK alone framed"
}

# Preferences: Alt+S checks Samples; Tab leaves the group for the frame rates' checked radio
# and Shift+Tab comes back at Samples; Up checks SMPTE, Space keeps it; Tab out of the group
# and Shift+Tab back enter it at SMPTE.
preferences() {  # MODE DIR
  local mode="$1" dir="$2/preferences"
  mkdir -p "$dir/machine/C"
  cat >"$dir/script.txt" <<SCRIPT
start WAVEDECK
wait idle
command "PX-4100 Recorder" 1073
wait idle
expect-window #32770 Preferences
expect-button 301 checked
key alt+s
wait idle
expect-focus 303
expect-button 303 checked
expect-button 301 unchecked
key tab
wait idle
expect-focus 203
expect-button 203 checked
key shift+tab
wait idle
expect-focus 303
key up
wait idle
expect-focus 302
expect-button 302 checked
expect-button 303 unchecked
key space
wait idle
expect-button 302 checked
expect-button 303 unchecked
key tab
wait idle
expect-focus 203
key shift+tab
wait idle
expect-focus 302
key escape
wait idle
quit
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --script "$dir/script.txt"
  echo "keyboard-only ($mode): Preferences' radio groups by Tab, arrows and Space"
}

# Save As, Alt+O for Options, Down to the ADPCM radio, Enter twice: the file is saved with
# format tag 2 (4-bit ADPCM).
save_adpcm() {  # MODE DIR
  local mode="$1" dir="$2/adpcm"
  test_wave "$dir" 0.5
  cat >"$dir/script.txt" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
command "PX-4100 Recorder" 1050
wait idle
key alt+o
wait idle
expect-window #32770 Options
expect-focus 101
expect-button 101 checked
key down
wait idle
expect-focus 102
expect-button 102 checked
key space
wait idle
expect-button 102 checked
expect-button 101 unchecked
key enter
wait idle
expect-focus 1152
type c:\\snd\\packed.wav
key enter
wait idle
expect-file C:\\SND\\PACKED.WAV
quit
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --script "$dir/script.txt"
  python3 - "$dir/machine/C/SND/PACKED.WAV" "$mode" <<'PY'
import struct, sys
data = open(sys.argv[1], 'rb').read()
at = data.index(b'fmt ') + 8
tag, channels, rate = struct.unpack('<HHI', data[at:at + 8])
if tag != 2:
    sys.exit(f"keyboard-only ({sys.argv[2]}): Save As wrote format tag {tag}, not 2 (ADPCM)")
print(f"keyboard-only ({sys.argv[2]}): Save As Options' ADPCM chosen by keys ({channels} channel, {rate} Hz)")
PY
}

# The edit view's menus: FILE by Alt+F, Right opens EDIT (Select All is chosen from it).
view_menus() {  # MODE DIR
  local mode="$1" dir="$2/menus"
  test_wave "$dir" 0.5
  cat >"$dir/script.txt" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
click 397 431
advance 1000
wait idle
key alt+f
wait idle
key right
wait idle
menu 2150
wait idle
quit
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --script "$dir/script.txt"
  echo "keyboard-only ($mode): Right with the edit view's FILE open opens EDIT"
}

# The Echo dialog's preset list (a drop-down list) by keys: Down while it is closed picks
# Long Repeat; Alt+Down drops it, S goes to Stadium, End to User Defined, Home to the first
# preset, and Enter takes Long Echo and closes the list, not the dialog (its Delay shows
# 340 ms again). No menu opened on the way: Alt's release after Alt+Down is no Alt alone.
echo_presets() {  # MODE DIR
  local mode="$1" dir="$2/echo"
  test_wave "$dir" 0.5
  cat >"$dir/script.txt" <<SCRIPT
start WAVEDECK C:\\SND\\TEST.WAV
wait idle
command "PX-4100 Recorder" 3100
wait idle
expect-window #32770 Echo
expect-focus 107
key down
wait idle
expect-control 107 Long Repeat
key alt+down
wait idle
key s
wait idle
expect-control 107 Stadium
key end
wait idle
expect-control 107 User Defined
key home
wait idle
expect-control 107 Long Echo
key enter
wait idle
expect-window #32770 Echo
expect-control 107 Long Echo
expect-control 102 340
key escape
wait idle
expect-no-window #32770
quit
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --log "$dir/log.jsonl" --script "$dir/script.txt"
  no_menu "the Echo dialog ($mode)" "$dir/log.jsonl"
  echo "keyboard-only ($mode): the Echo presets by Alt+Down, S, End, Home and Enter, no menu"
}

# DRVPICK's "CD-ROM Typ" list (a drop-down combo with an edit): Shift+Tab from OK to the
# list, Alt+Down drops it, Up goes to "(Kein)", Alt+Up closes it taking that, Enter presses
# OK, which writes the driver line with /T:X.
drvpick_list() {  # MODE DIR
  local mode="$1" dir="$2/drvpick"
  mkdir -p "$dir/machine/C"
  printf 'DEVICE=ROMGATE.SYS /T:I\r\n' >"$dir/machine/C/CONFIG.SYS"
  cat >"$dir/script.txt" <<SCRIPT
start DRVPICK
wait idle
expect-control 1000 IDE
key shift+tab
wait idle
expect-focus 1000
key alt+down
wait idle
key up
wait idle
key alt+up
wait idle
expect-window #32770 DOS-Konfiguration CD-ROM
expect-control 1000 (Kein)
key enter
wait idle
expect-no-window #32770
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --log "$dir/log.jsonl" --script "$dir/script.txt"
  no_menu "DRVPICK's list ($mode)" "$dir/log.jsonl"
  printf 'DEVICE=ROMGATE.SYS /T:X\r\n' >"$dir/expected.sys"
  cmp "$dir/machine/C/CONFIG.SYS" "$dir/expected.sys"
  echo "keyboard-only ($mode): DRVPICK's list by Alt+Down, Up and Alt+Up writes /T:X"
}

# INSTALL's package dialog: Alt+O goes to Options and presses nothing (the dialog stays on
# top; nothing is copied and no program but INSTALL started), again to Ok; the list taking
# the focus draws the size text in its one spelling; Enter on Options opens the directories
# dialog, where the package dialog's logo (at (509, 287) of the screen) is not drawn. Escape
# goes back to the package dialog and to the language dialog, whose Cancel ends INSTALL.
install_keys() {  # MODE DIR
  local mode="$1" dir="$2/install"
  mkdir -p "$dir/machine/C"
  cat >"$dir/script.txt" <<SCRIPT
start A:\\INSTALL.EXE
wait idle
key enter
wait idle
expect-focus 1011
key alt+o
wait idle
expect-focus 1028
expect-control 1025 Drivers
key alt+o
wait idle
expect-focus 1011
expect-control 1025 Drivers
key shift+tab
wait idle
expect-focus 1025
key alt+o
wait idle
expect-focus 1011
key alt+o
wait idle
expect-focus 1028
key enter
wait idle
expect-control 1030 C:\\PX4100\\SAMPLES
screenshot $dir/directories.png
key escape
wait idle
expect-control 1025 Drivers
key escape
wait idle
key alt+c
wait idle
quit
SCRIPT
  run_pxrun keyboard-only "$mode" "$dir" --drive "A=$medium/DISK1" --log "$dir/log.jsonl" --script "$dir/script.txt"
  if [ -e "$dir/machine/C/PX4100/README.TXT" ] || grep -q '"kind":"winexec".*"cmdline":"[^"]*SETUP' "$dir/log.jsonl" ||
    [ "$(grep -c '"kind":"winexec"' "$dir/log.jsonl")" != 1 ]; then
    echo "keyboard-only ($mode): Alt+O started the installation" >&2
    exit 1
  fi
  if grep -q 'MB Diskspace Required' "$dir/log.jsonl"; then
    echo "keyboard-only ($mode): the size text changed its spelling" >&2
    exit 1
  fi
  expect_grey_face "keyboard-only ($mode): the directories dialog" "$dir/directories.png" 509 287
  echo "keyboard-only ($mode): INSTALL's Alt+O moves the focus to Options and starts nothing"
}

build_medium
all() {  # MODE DIR
  open_dialog "$@"
  default_frame "$@"
  preferences "$@"
  save_adpcm "$@"
  view_menus "$@"
  echo_presets "$@"
  drvpick_list "$@"
  install_keys "$@"
}
for_each_mode keyboard-only all
