#!/usr/bin/env bash
# INSTALL from its disks when the settings and the log cannot be written, as a user meets it.
# The medium is built from real `arj` archives and an `mscompress` stage file; pxrun starts
# A:\INSTALL.EXE, the default packages (Drivers and Tools) are installed and disk 2 is given when
# asked. The machine holds the user's own C:\PX4100\README.TXT, MIXER.DLL and OLDDRV.TXT.
#   full-190500, full-191500: drive C: has room for the files but not for all the settings:
#         the first setting that does not fit (PX4100.INI, then WIN.INI) is named, the
#         installation ends in "Installation Error", and TARVO.LOG names no change that was not
#         made: no ini record, OLDDRV.TXT not deleted.
#   log:  C:\TARVO\TARVO.LOG of an earlier installation is read-only: the outside installer's
#         start can't be recorded, which is told naming the log before any file is copied (No
#         goes on); then the user's README.TXT is named and nothing of the user's is replaced.
#   copy: a read-only C:\WINDOWS\TARVOINS.INI is left over, so no working copy can be made:
#         once disk 2 is done, disk 1 is asked for again and the settings come from its
#         install.ini; "Installation Ok" with every setting in place.
# In every run each user file is as it was, or saved under a backup number its own.
#   programs/install-writes.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/pxrun-modes.sh"
. "$here/install-medium.sh"
require_tools install-writes arj mscompress msexpand python3 crudini
start_work install-writes
limit_pxrun 120

build_medium

# The start of every run: English, the default packages, the directories kept.
start_steps() {
  printf '%s\n' 'start A:\INSTALL.EXE' 'wait idle' 'key enter' 'wait idle' 'dialog-click 1011' 'wait idle' \
    'dialog-click 1026' 'wait idle'
}

# Disk 2 given when asked for.
disk_two_steps() {
  cat <<SCRIPT
expect-text Put it into drive A:
change-disk A $medium/DISK2
dialog-click 1056
wait idle
SCRIPT
}

error_steps() {  # LABEL PATH: the failure question for PATH answered Yes, then the closing box
  printf '%s\n' "expect-box $1 $2" 'answer ok' 'expect-box Install Abort:' 'answer yes' \
    'expect-box Installation Error' 'answer ok' 'wait idle' 'expect-no-window INSTALL'
}

run() {  # NAME [LINE...]: pxrun on a fresh machine holding the user's files; the lines go first
  local name="$1" dir="$work/$1"
  shift
  mkdir -p "$dir/machine/C/PX4100"
  printf 'my own notes' >"$dir/machine/C/PX4100/README.TXT"
  printf 'my own mixer' >"$dir/machine/C/PX4100/MIXER.DLL"
  printf 'old driver' >"$dir/machine/C/PX4100/OLDDRV.TXT"
  printf '@ECHO OFF\r\nPATH C:\\DOS\r\n' >"$dir/machine/C/AUTOEXEC.BAT"
  [ -z "${prepare:-}" ] || "$prepare" "$dir/machine"
  { printf '%s\n' "$@"; start_steps; cat; } >"$dir/script.txt"
  run_pxrun install-writes headless "$dir" --drive "A=$medium/DISK1" --script "$dir/script.txt" \
    --log "$dir/log.json" || fail "$name" "pxrun failed"
  if [ -n "$(find "$dir/machine/C" -iname '~IN*' -print -quit)" ]; then fail "$name" "a temporary file is left"; fi
  user_files_safe "$name"
}

# Each user file is as it was, or its old bytes are in the backup folder under a number that
# one line of TARVO.LOG gives to it alone.
user_files_safe() {
  local dir="$work/$1/machine"
  [ -e "$dir/C/TARVO/TARVO.LOG" ] || return 0
  check_tarvo_log "$dir/C/TARVO/TARVO.LOG" <<PY || fail "$1" "a user file is neither kept nor saved"
import os
machine = '$dir'
def host(path):
    return os.path.join(machine, path.replace(':', '').replace('\\\\', '/'))
saved = {}
for section in c.sections():
    if section in ('Files', 'Backup', 'Packages', 'Packages names'):
        continue
    for key, value in c[section].items():
        if '#' not in key and value.split(', ')[0] in ('replace', 'delete'):
            number = value.split(', ')[1]
            assert number not in saved.values(), ('two lines name', number)
            assert c['Backup'][number] == key, (number, key)
            saved[key] = number
for path, old in (('C:\\\\PX4100\\\\README.TXT', b'my own notes'), ('C:\\\\PX4100\\\\MIXER.DLL', b'my own mixer'),
                  ('C:\\\\PX4100\\\\OLDDRV.TXT', b'old driver')):
    now = open(host(path), 'rb').read() if os.path.exists(host(path)) else None
    if now != old:
        assert path in saved, ('changed without a backup', path)
        assert open(host('C:\\\\TARVO\\\\BACKUP\\\\' + saved[path] + '.BAK'), 'rb').read() == old, path
PY
}

# Drive C: full in the settings steps: the file that did not fit is named; every setting the
# log records is in its file, and the deletion after the settings never happened.
{ disk_two_steps; error_steps 'Install Error:' 'C:\PX4100\PX4100.INI'; } | run full-190500 'drive-free C 190500'
{ disk_two_steps; error_steps 'Install Error:' 'C:\WINDOWS\WIN.INI'; } | run full-191500 'drive-free C 191500'
for name in full-190500 full-191500; do
  dir="$work/$name/machine"
  check_tarvo_log "$dir/C/TARVO/TARVO.LOG" <<PY || fail "$name" "TARVO.LOG records a setting that was not made"
import configparser, os
for section in c.sections():
    for key, value in c[section].items():
        if '#' not in key or value.split(', ')[0] not in ('new', 'replace'):
            continue
        path, ini_section, ini_key = key.split('#')
        ini = configparser.ConfigParser(interpolation=None, strict=False)
        ini.optionxform = str
        ini.read(os.path.join('$dir', path.replace(':', '').replace('\\\\', '/')), encoding='cp1252')
        sections = {name.lower(): name for name in ini.sections()}
        assert ini[sections[ini_section.lower()]][ini_key] == value.split(', ')[1], key
PY
  ! grep -qi 'MIXER.EXE' "$dir/C/WINDOWS/WIN.INI" || fail "$name" "WIN.INI load= was changed"
  ! grep -qi 'win.ini#' "$dir/C/TARVO/TARVO.LOG" || fail "$name" "TARVO.LOG records the load= entry"
  [ -e "$dir/C/PX4100/OLDDRV.TXT" ] || fail "$name" "OLDDRV.TXT was deleted"
  echo "install-writes ($name): the setting that did not fit was named, nothing recorded of it"
done

# A read-only log: the first user file is named and stays; the log is as it was.
earlier_log() {
  mkdir -p "$1/C/TARVO/BACKUP"
  printf '[Backup]\r\n00000000=C:\\WINDOWS\\OLD.DRV\r\nnextname=00000000\r\n' >"$1/C/TARVO/TARVO.LOG"
  printf 'an earlier backup' >"$1/C/TARVO/BACKUP/00000000.BAK"
  chmod a-w "$1/C/TARVO/TARVO.LOG"
}
{
  printf '%s\n' 'expect-box Install Error: C:\TARVO\TARVO.LOG' 'answer ok' 'expect-box Install Abort:' 'answer no'
  error_steps 'Install copy error:' 'C:\PX4100\README.TXT'
} | prepare=earlier_log run log
dir="$work/log/machine"
[ "$(cat "$dir/C/PX4100/README.TXT")" = 'my own notes' ] || fail log "README.TXT was replaced"
[ "$(cat "$dir/C/PX4100/MIXER.DLL")" = 'my own mixer' ] || fail log "MIXER.DLL was replaced"
[ "$(cat "$dir/C/TARVO/BACKUP/00000000.BAK")" = 'an earlier backup' ] || fail log "the earlier backup was written over"
[ "$(ls "$dir/C/TARVO/BACKUP")" = 00000000.BAK ] || fail log "a backup was left without its log lines"
echo "install-writes (log): a read-only log stopped the installation before the user's file"

# A read-only working copy left over: disk 1 is asked for after disk 2, the settings follow.
leftover_copy() {
  mkdir -p "$1/C/WINDOWS"
  printf '[Product Info]\r\nCompany=another installer\r\n' >"$1/C/WINDOWS/TARVOINS.INI"
  chmod a-w "$1/C/WINDOWS/TARVOINS.INI"
}
{ disk_two_steps; cat; } <<SCRIPT | prepare=leftover_copy run copy
expect-text PX-4100 Disk 1
change-disk A $medium/DISK1
dialog-click 1056
wait idle
expect-box Installation Ok
answer ok
wait idle
expect-no-window INSTALL
SCRIPT
dir="$work/copy/machine"
[ "$(crudini --get "$dir/C/PX4100/PX4100.INI" Drivers Path)" = 'C:\PX4100' ] || fail copy "PX4100.INI Path"
head -c 22 "$dir/C/AUTOEXEC.BAT" | cmp -s - <(printf 'SET PX4100=C:\\PX4100\r\n') || fail copy "AUTOEXEC.BAT line"
grep -q '^load=C:\\PX4100\\MIXER.EXE' "$dir/C/WINDOWS/WIN.INI" || fail copy "win.ini load="
[ "$(crudini --get "$dir/C/WINDOWS/PXGROUPS.INI" PX-4100 Item1)" = 'Recorder,C:\PX4100\RECORDER.EXE,C:\PX4100\RECORDER.EXE,0' ] ||
  fail copy "Program Manager's group"
[ ! -e "$dir/C/PX4100/OLDDRV.TXT" ] || fail copy "OLDDRV.TXT not deleted"
grep -q 'another installer' "$dir/C/WINDOWS/TARVOINS.INI" || fail copy "the left-over working copy was changed"
echo "install-writes (copy): no working copy, the settings came from disk 1's install.ini"
