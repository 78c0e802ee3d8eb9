#!/usr/bin/env bash
# INSTALL from its disks as a user runs it: the medium is built from real `arj` archives and
# an `mscompress` stage file, put in drive A:, and pxrun starts A:\INSTALL.EXE. Run 1 chooses
# Deutsch, types the sample directory, is asked for disk 2 (`change-disk`) and answers
# "Installation erfolgreich". Run 2 on the same machine chooses another package set (Tools and
# Samples): only its files are replaced, each old one backed up. Afterwards the installed files
# are compared with what `arj x` and `msexpand` make of the medium, the ini edits read with
# crudini, the Program Manager groups from its file, tarvo.log with python3's configparser.
# The screenshots of the start dialog and of the progress dialog under the final box are
# probed. Run 1 goes headless and again under Xvfb in the SDL2 window, run 2 headless.
#   programs/install-whole.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/pxrun-modes.sh"
. "$here/install-medium.sh"
require_tools install-whole arj mscompress msexpand crudini python3 convert cmp
start_work install-whole

# What the peers make of the medium.
build_medium
extract_medium_archives
cp "$medium/DISK1/README.TXT" "$work/peer/README.TXT"

# Whether some pixel of the area WxH+X+Y is pure red.
red_in_area() {
  grep -qi "#FF0000" <<<"$(convert "$1" -crop "$2" -format %c histogram:info:)"
}

# machine DIR: a fresh machine with an old driver file and an AUTOEXEC.BAT to edit.
machine() {
  mkdir -p "$1/machine/C/PX4100"
  printf 'old driver' >"$1/machine/C/PX4100/OLDDRV.TXT"
  printf '@ECHO OFF\r\nPATH C:\\DOS\r\n' >"$1/machine/C/AUTOEXEC.BAT"
}

# run MODE DIR SCRIPT: pxrun in that mode on the machine in DIR with disk 1 in drive A:.
run() {
  run_pxrun install-whole "$1" "$2" --drive "A=$medium/DISK1" --script "$3" || fail "$1" "pxrun failed"
}

# Run 1: Deutsch (the list is sorted: one up from English), Install, the default packages,
# the sample directory typed, disk 2 asked for and given.
first_script() {
  local dir="$1"
  cat >"$dir/first.txt" <<SCRIPT
start A:\\INSTALL.EXE
wait idle
expect-window INSTALL
screenshot $dir/language.png
key tab
key up
wait idle
expect-text Installieren
key enter
wait idle
expect-text Software-Pakete
dialog-click 1011
wait idle
expect-text Verzeichnisse eingeben
dialog-set 1030 C:\\SAMPLES
dialog-click 1026
wait idle
expect-text Put it into drive A:
change-disk A $medium/DISK2
dialog-click 1056
wait idle
expect-box Installation erfolgreich
screenshot $dir/progress.png
answer ok
wait idle
expect-no-window INSTALL
SCRIPT
}

check_first() {  # MODE DIR
  local name="$1" dir="$2/machine"
  for f in README.TXT WAVECARD.DRV MIXER.DLL RECORDER.EXE HELP.TXT; do
    cmp -s "$dir/C/PX4100/$f" "$work/peer/$f" || fail "$name" "C:\\PX4100\\$f differs from the medium"
  done
  [ ! -e "$dir/C/SAMPLES/SAMPLES.DAT" ] || fail "$name" "the samples were installed without being chosen"
  [ "$(crudini --get "$dir/C/PX4100/PX4100.INI" Drivers Path)" = 'C:\PX4100' ] || fail "$name" "PX4100.INI Path"
  [ "$(crudini --get "$dir/C/PX4100/PX4100.INI" Drivers Language)" = Deutsch ] || fail "$name" "PX4100.INI Language"
  [ "$(crudini --get "$dir/C/WINDOWS/PXGROUPS.INI" PX-4100 Item1)" = 'Recorder,C:\PX4100\RECORDER.EXE,C:\PX4100\RECORDER.EXE,0' ] ||
    fail "$name" "Program Manager's group"
  head -c 22 "$dir/C/AUTOEXEC.BAT" | cmp -s - <(printf 'SET PX4100=C:\\PX4100\r\n') || fail "$name" "AUTOEXEC.BAT line"
  printf '@ECHO OFF\r\nPATH C:\\DOS\r\n' | cmp -s - "$dir/C/PX4100/AUTOEXEC.OLD" || fail "$name" "AUTOEXEC.OLD"
  grep -q '^load=C:\\PX4100\\MIXER.EXE' "$dir/C/WINDOWS/WIN.INI" || fail "$name" "win.ini load="
  [ ! -e "$dir/C/PX4100/OLDDRV.TXT" ] || fail "$name" "OLDDRV.TXT not deleted"
  printf 'old driver' | cmp -s - "$dir/C/TARVO/BACKUP/00000000.BAK" || fail "$name" "the deleted file's backup"
  [ -e "$dir/C/EXTINST/DONE.TXT" ] || fail "$name" "the outside installer did not run"
  [ ! -e "$dir/C/WINDOWS/TARVOINS.INI" ] || fail "$name" "the working copy is left"
  check_tarvo_log "$dir/C/TARVO/TARVO.LOG" <<'PY' || fail "$name" "tarvo.log"
files = dict(c['Files'])
assert sorted(files) == sorted('C:\\PX4100\\' + f for f in
    ['README.TXT', 'WAVECARD.DRV', 'MIXER.DLL', 'RECORDER.EXE', 'HELP.TXT']), files
assert c['Drivers']['C:\\PX4100\\WAVECARD.DRV'] == 'new'
assert c['Drivers']['C:\\PX4100\\OLDDRV.TXT'] == 'delete, 00000000'
assert c['Tools']['C:\\PX4100\\HELP.TXT'] == 'new'
assert c['Backup']['nextname'] == '00000001'
PY
  # The start dialog's face, its colour strip (yellow in the middle) and, under the final box,
  # the progress dialog with its red bar.
  [ "$(screen_pixel "$2/language.png" 320 200)" = C0C0C0 ] || fail "$name" "no start dialog face"
  [ "$(screen_pixel "$2/language.png" 320 352)" = FFFF00 ] || fail "$name" "no colour strip"
  # The bar left of the box (the dialog is centred on the 640 x 480 screen).
  red_in_area "$2/progress.png" 60x20+120+228 || fail "$name" "no red progress bar"
  echo "install-whole ($name): installed as the medium says"
}

# Run 1 headless and, under Xvfb, in the SDL2 window.
first_run() {  # MODE DIR
  machine "$2"
  first_script "$2"
  run "$1" "$2" "$2/first.txt"
  check_first "$1" "$2"
}
for_each_mode install-whole first_run

# Run 2 on the machine of the headless run 1: English, Drivers off, Samples on, the same sample
# directory; disk 2 again.
{ tools_and_samples_steps; cat; } >"$work/second.txt" <<SCRIPT
dialog-click 1056
wait idle
expect-box Installation Ok
answer ok
wait idle
SCRIPT
# Before run 2: an old samples file of the user's, and old times on two installed files.
dir="$work/headless/machine"
mkdir -p "$dir/C/SAMPLES"
printf 'old samples' >"$dir/C/SAMPLES/SAMPLES.DAT"
touch -d '2000-01-01' "$dir/C/PX4100/WAVECARD.DRV" "$dir/C/PX4100/RECORDER.EXE"
run headless "$work/headless" "$work/second.txt"
old="$(date -d '2000-01-01' +%s)"
cmp -s "$dir/C/SAMPLES/SAMPLES.DAT" "$work/peer/SAMPLES.DAT" || fail second "SAMPLES.DAT differs from arj x of the expanded stage"
cmp -s "$dir/C/WINDOWS/DATA.ARJ" "$work/peer/DATA.ARJ" || fail second "the stage differs from msexpand's"
[ "$(stat -c %Y "$dir/C/PX4100/WAVECARD.DRV")" = "$old" ] || fail second "WAVECARD.DRV (not chosen) was replaced"
[ "$(stat -c %Y "$dir/C/PX4100/RECORDER.EXE")" != "$old" ] || fail second "RECORDER.EXE (chosen) was not replaced"
cmp -s "$dir/C/PX4100/RECORDER.EXE" "$work/peer/RECORDER.EXE" || fail second "RECORDER.EXE differs from the medium"
printf 'old samples' | cmp -s - "$dir/C/TARVO/BACKUP/00000001.BAK" || fail second "the old samples' backup"
[ ! -e "$dir/C/TARVO/BACKUP/00000002.BAK" ] || fail second "more backups than replaced outside files"
check_tarvo_log "$dir/C/TARVO/TARVO.LOG" <<'PY' || fail second "tarvo.log"
assert c['Samples']['C:\\SAMPLES\\SAMPLES.DAT'] == 'replace, 00000001', dict(c['Samples'])
assert c['Backup']['00000001'] == 'C:\\SAMPLES\\SAMPLES.DAT'
assert c['Backup']['nextname'] == '00000002'
# The package's own files of run 1 stay logged as new: their state before it is known.
assert c['Tools']['C:\\PX4100\\RECORDER.EXE'] == 'new'
assert c['Files']['C:\\PX4100\\RECORDER.EXE'] == '1'
assert c['Files']['C:\\PX4100\\WAVECARD.DRV'] == '1'
PY
echo "install-whole (second): only the chosen packages' files replaced, the user's old file backed up"
