#!/usr/bin/env bash
# A two-disk INSTALL as a user runs it in pxrun's window: both disks of the medium (real `arj`
# archives and an `mscompress` stage file) are named as one disk set for drive A:
#   pxrun --drive A=DISK1,DISK2 'A:\INSTALL.EXE'
# and when the disk prompt asks for disk 2 the disk-swap key (Ctrl+F4) puts it in; OK goes on
# to "Installation Ok". The installed files are compared with what `arj x` makes of the medium
# and tarvo.log is read with python3's configparser. The script presses the key with
# `key ctrl+f4`, headless and under Xvfb in the SDL2 window; a last run in the window has the
# key pressed on the X keyboard (XTest) while the window's title names the key and the disk.
#   programs/install-disk-set.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/pxrun-modes.sh"
. "$here/install-medium.sh"
. "$here/window-keys.sh"
require_tools install-disk-set arj mscompress msexpand python3 cmp
start_work install-disk-set

build_medium
extract_medium_archives

# English, the default packages (Drivers and Tools), the sample directory confirmed; at the
# prompt for disk 2 the swap key, then OK.
write_script() {  # FILE [KEY_LINES]: the swap key's lines default to the script's own press
  local swap="${2:-key ctrl+f4}"
  cat >"$1" <<SCRIPT
start A:\\INSTALL.EXE
wait idle
expect-window INSTALL
key enter
wait idle
dialog-click 1011
wait idle
dialog-click 1026
wait idle
expect-text Put it into drive A:
expect-file A:\\DRIVERS.ARJ
$swap
expect-file A:\\HELP.ARJ
dialog-click 1056
wait idle
expect-box Installation Ok
answer ok
wait idle
expect-no-window INSTALL
SCRIPT
}

check_installed() {  # NAME DIR
  local name="$1" dir="$2"
  local c="$dir/machine/C"
  for f in WAVECARD.DRV MIXER.DLL RECORDER.EXE HELP.TXT; do
    cmp -s "$c/PX4100/$f" "$work/peer/$f" || fail "$name" "C:\\PX4100\\$f differs from arj x of the medium"
  done
  cmp -s "$c/PX4100/README.TXT" "$medium/DISK1/README.TXT" || fail "$name" "C:\\PX4100\\README.TXT differs"
  check_tarvo_log "$c/TARVO/TARVO.LOG" <<'PY' || fail "$name" "tarvo.log"
files = dict(c['Files'])
assert sorted(files) == sorted('C:\\PX4100\\' + f for f in
    ['README.TXT', 'WAVECARD.DRV', 'MIXER.DLL', 'RECORDER.EXE', 'HELP.TXT']), files
assert c['Tools']['C:\\PX4100\\HELP.TXT'] == 'new'
PY
  echo "install-disk-set ($name): both disks installed through the disk set"
}

two_disk_install() {  # MODE DIR
  write_script "$2/script.txt"
  run_pxrun install-disk-set "$1" "$2" --drive "A=$medium/DISK1,$medium/DISK2" --script "$2/script.txt" ||
    fail "$1" "pxrun failed"
  check_installed "$1" "$2"
}
for_each_mode install-disk-set two_disk_install

# The same install, headless, from a medium whose install.ini has CR-only and then LF-only line
# ends, over a machine that holds the user's own C:\PX4100\README.TXT: the user's file goes to
# the backup folder and into tarvo.log, the start dialog's title and the disk prompt read as
# with CR LF, and the two machines end with the same files.
line_ends_install() {  # ENDS: cr or lf
  local ends="$1" dir="$work/ends-$1"
  mkdir -p "$dir/machine/C/PX4100"
  cp -r "$medium/DISK1" "$dir/DISK1"
  python3 - "$dir/DISK1/install.ini" "$ends" <<'PY'
import sys
path, ends = sys.argv[1:]
text = open(path, "rb").read().replace(b"\r\n", b"\n")
open(path, "wb").write(text.replace(b"\n", b"\r") if ends == "cr" else text)
PY
  printf "the user's own notes\r\n" >"$dir/machine/C/PX4100/README.TXT"
  write_script "$dir/script.txt"
  sed -i 's/^expect-window INSTALL$/&\nexpect-text PX-4100 - Version 1.20 from Dec 1995/' "$dir/script.txt"
  run_pxrun install-disk-set headless "$dir" --drive "A=$dir/DISK1,$medium/DISK2" --script "$dir/script.txt" ||
    fail "$ends line ends" "pxrun failed"
  local c="$dir/machine/C"
  cmp -s "$c/PX4100/README.TXT" "$medium/DISK1/README.TXT" || fail "$ends line ends" "README.TXT not installed"
  printf "the user's own notes\r\n" | cmp -s - "$c/TARVO/BACKUP/00000000.BAK" ||
    fail "$ends line ends" "the user's README.TXT is not in the backup folder"
  check_tarvo_log "$c/TARVO/TARVO.LOG" <<'PY' || fail "$ends line ends" "tarvo.log"
assert c['Drivers']['C:\\PX4100\\README.TXT'] == 'replace, 00000000', dict(c['Drivers'])
PY
  echo "install-disk-set ($ends line ends): installed with the backup and log the script asks for"
}
line_ends_install cr
line_ends_install lf
diff -r "$work/ends-cr/machine" "$work/ends-lf/machine" >&2 ||
  fail "line ends" "CR and LF line ends left different machines"

# In the window with the real clock: at the prompt the script writes a screenshot and then
# waits at a pipe while the key is pressed on the X keyboard; it runs on in short slices until
# the title names disk 2 (two minutes at most), not for a fixed time.
keyboard_install() {
  local dir="$work/keyboard"
  mkdir -p "$dir"
  mkfifo "$dir/gate.png"
  write_script "$dir/script.txt" "screenshot $dir/prompt.png
$(gated_slices "$dir/gate.png" 80 250)"
  window_key_script "$dir" "$dir/prompt.png" 'disk 2 of 2' 'disk 1 of 2' \
    "$pxrun" --clock real --machine "$dir/machine" --drive "A=$medium/DISK1,$medium/DISK2" \
    --script "$dir/script.txt" >"$dir/keyboard.sh"
  ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" SDL_AUDIODRIVER=dummy \
    xvfb_run bash "$dir/keyboard.sh" ||
    { cat "$dir/stderr.txt" >&2; fail keyboard "pxrun failed"; }
  check_installed keyboard "$dir"
  grep -q '"pxrun - A: disk 1 of 2 (Ctrl+F4: next disk)"' "$dir/titles.txt" ||
    fail keyboard "the title did not name the swap key and disk 1: $(cat "$dir/titles.txt")"
  grep -q '"pxrun - A: disk 2 of 2 (Ctrl+F4: next disk)"' "$dir/titles.txt" ||
    fail keyboard "the title did not follow the swap to disk 2: $(cat "$dir/titles.txt")"
  echo "install-disk-set (keyboard): Ctrl+F4 on the keyboard put disk 2 in; the title said so"
}
if have_window_keys; then
  keyboard_install
elif [ "${CI:-}" = true ]; then
  echo "install-disk-set: xvfb-run, xwininfo or libXtst is missing" >&2
  exit 1
fi
