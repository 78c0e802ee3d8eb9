#!/usr/bin/env bash
# INSTALL from its disks when the copy goes wrong, as a user meets it. The medium is built
# from real `arj` archives and an `mscompress` stage file; pxrun starts A:\INSTALL.EXE, Tools
# and Samples are chosen and disk 2 is given when asked. The machine holds an old
# C:\SAMPLES\SAMPLES.DAT of the user's.
#   full: drive C: has room for the stage and about 1 MB of the 2 MB samples member only.
#         The write fails, the failure question is answered Yes: the old samples file stays
#         as it was.
#   esc:  Esc is pressed once the progress bar reaches 40 % (read off the screen), while the
#         samples member is extracted: that member is finished, nothing after it starts.
#   blocked: backups on, but C:\TARVO\BACKUP is a file: the old samples file can't be saved,
#         so it is not replaced; the failure question names it.
#   cancel: the user's own C:\PX4100\README.TXT is being replaced (Drivers alone chosen)
#         when Esc is pressed: the copy stops, the file stays, and its backup goes again.
#   split:  DRIVERS.ARJ made by `arj a -v` with WAVECARD.DRV split over two volumes: the member
#         is reported, not installed as its first piece.
# All end with "Installation Error" and leave no temporary file; full, esc and blocked are
# checked to have run no post-copy step.
#   programs/install-faults.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/pxrun-modes.sh"
. "$here/install-medium.sh"
require_tools install-faults arj mscompress msexpand python3 cmp
start_work install-faults

build_medium

# The progress bar of INSTPROGRESS on the 640 x 480 screen: x 148..445, a row through it.
bar_left=148
bar_width=297
bar_row=237
at_40=$((bar_left + bar_width * 40 / 100 - 1))

# The start of every run: English, Tools and Samples (Drivers off), the sample directory
# typed, the disk prompt for disk 2 answered by a disk change; the script's fault lines follow.
script() {
  tools_and_samples_steps
  cat
}

# The start of a run with Drivers alone chosen; the script's lines follow.
drivers_alone_script() {
  choose_packages_steps down space
  cat
}

# The end of every failed run: the closing box, INSTALL gone. abort_steps answers the failure
# question Yes (stop) before it.
error_end_steps() {
  printf '%s\n' 'expect-box Installation Error' 'answer ok' 'wait idle' 'expect-no-window INSTALL'
}
abort_steps() {
  printf '%s\n' 'expect-box Install Abort:' 'answer yes'
  error_end_steps
}

run() {  # run NAME [DISK]: pxrun on a fresh machine with the user's old samples file, DISK
  local dir="$work/$1"   # (default the medium's disk 1) in drive A:
  mkdir -p "$dir/machine/C/SAMPLES"
  printf 'old samples' >"$dir/machine/C/SAMPLES/SAMPLES.DAT"
  run_pxrun install-faults headless "$dir" --drive "A=${2:-$medium/DISK1}" --script "$dir/script.txt" \
    --log "$dir/log.json" || fail "$1" "pxrun failed"
}

no_temporary_file() {  # NAME: the run's drive C: holds no temporary file of INSTALL's
  if [ -n "$(find "$work/$1/machine/C" -iname '~INS*' -print -quit)" ]; then fail "$1" "a temporary file is left"; fi
}

# What every failed run leaves: no temporary file, no working copy, no post-copy step.
check_clean() {
  local name="$1" dir="$work/$1/machine"
  no_temporary_file "$name"
  [ ! -e "$dir/C/WINDOWS/TARVOINS.INI" ] || fail "$name" "the working copy is left"
  [ ! -e "$dir/C/PX4100/PX4100.INI" ] || fail "$name" "an ini post-copy step ran"
  ! grep -q 'PX4100' "$dir/C/AUTOEXEC.BAT" || fail "$name" "AUTOEXEC.BAT was edited"
  [ ! -e "$dir/C/WINDOWS/PXGROUPS.INI" ] || fail "$name" "Program Manager groups were made"
  [ ! -e "$dir/C/EXTINST/DONE.TXT" ] || fail "$name" "[Run] started the outside installer"
  grep -q '"text":"Installation Error"' "$work/$1/log.json" || fail "$name" "no Installation Error box"
  grep -q '"task":"INSTALL","exit":0' "$work/$1/log.json" || fail "$name" "INSTALL did not end"
  cmp -s "$dir/C/PX4100/RECORDER.EXE" "$medium/payload/RECORDER.EXE" || fail "$name" "RECORDER.EXE (disk 1) differs"
  cmp -s "$dir/C/PX4100/HELP.TXT" "$medium/payload/HELP.TXT" || fail "$name" "HELP.TXT (disk 2) differs"
}

# Drive C: full: the stage (its expanded size from the SZDD header), HELP.TXT and 1 MB fit.
stage_size="$(python3 -c "import sys; print(int.from_bytes(open(sys.argv[1], 'rb').read()[10:14], 'little'))" \
  "$medium/DISK2/DATA.ARJ")"
mkdir -p "$work/full"
script >"$work/full/script.txt" <<SCRIPT
drive-free C $((stage_size + 50000 + 1000000))
dialog-click 1056
expect-box Install Error: C:\\SAMPLES\\SAMPLES.DAT
answer ok
$(abort_steps)
SCRIPT
run full
check_clean full
printf 'old samples' | cmp -s - "$work/full/machine/C/SAMPLES/SAMPLES.DAT" || fail full "the old samples file was changed"
cmp -s "$work/full/machine/C/WINDOWS/DATA.ARJ" "$work/peer/DATA.ARJ" || fail full "the stage differs from msexpand's"
# tarvo.log names only the files completed: the samples file that failed is not in it, though
# its backup was made; the files that were installed are.
check_tarvo_log "$work/full/machine/C/TARVO/TARVO.LOG" <<'PY' || fail full "tarvo.log names the failed file"
files = dict(c['Files'])
assert 'C:\\SAMPLES\\SAMPLES.DAT' not in files, files
assert 'C:\\PX4100\\HELP.TXT' in files, files
assert not c.has_section('Samples') or 'C:\\SAMPLES\\SAMPLES.DAT' not in c['Samples'], dict(c['Samples'])
PY
echo "install-faults (full): drive C: full inside the samples member, the old file kept"

# Esc at 40 %: the run stops as the bar's pixel at 40 % turns red, Esc goes in there.
mkdir -p "$work/esc"
script >"$work/esc/script.txt" <<SCRIPT
stop-at-pixel $at_40 $bar_row FF0000
dialog-click 1056
key escape
wait idle
$(error_end_steps)
SCRIPT
run esc
check_clean esc
dir="$work/esc/machine"
# The member under way is finished (as arj x makes it), the old one in the backup.
cmp -s "$dir/C/SAMPLES/SAMPLES.DAT" "$work/peer/SAMPLES.DAT" || fail esc "SAMPLES.DAT is not the whole member"
printf 'old samples' | cmp -s - "$dir/C/TARVO/BACKUP/00000000.BAK" || fail esc "the old samples' backup"
# The finished member replaced the old file, so the log keeps it with its backup.
check_tarvo_log "$dir/C/TARVO/TARVO.LOG" <<'PY' || fail esc "tarvo.log lost the replaced samples file"
assert c['Files']['C:\\SAMPLES\\SAMPLES.DAT'] == '1', dict(c['Files'])
assert c['Samples']['C:\\SAMPLES\\SAMPLES.DAT'] == 'replace, 00000000', dict(c['Samples'])
PY
echo "install-faults (esc): Esc at 40 % finished the samples member and stopped"

# Backups on, the backup folder blocked by a file of its name: the old samples file is kept.
mkdir -p "$work/blocked/machine/C/TARVO"
printf 'not a folder' >"$work/blocked/machine/C/TARVO/BACKUP"
script >"$work/blocked/script.txt" <<SCRIPT
dialog-click 1056
expect-box Install Error: C:\\SAMPLES\\SAMPLES.DAT
answer ok
$(abort_steps)
SCRIPT
run blocked
check_clean blocked
dir="$work/blocked/machine"
printf 'old samples' | cmp -s - "$dir/C/SAMPLES/SAMPLES.DAT" || fail blocked "the old samples file was replaced without a backup"
check_tarvo_log "$dir/C/TARVO/TARVO.LOG" <<'PY' || fail blocked "tarvo.log"
files = dict(c['Files'])
assert 'C:\\SAMPLES\\SAMPLES.DAT' not in files, files
assert c['Tools']['C:\\PX4100\\RECORDER.EXE'] == 'new', dict(c['Tools'])
assert not c.has_section('Backup'), dict(c['Backup'])
PY
echo "install-faults (blocked): no backup possible, the old samples file kept and named"

# Esc while the user's README.TXT is being replaced: Drivers alone (73,000 bytes declared, a
# progress call every 730 bytes), the run stops as the bar shows 2 %, inside the 3,000-byte
# README copy; the next progress call cancels it.
mkdir -p "$work/cancel/machine/C/PX4100"
printf 'my own notes' >"$work/cancel/machine/C/PX4100/README.TXT"
drivers_alone_script >"$work/cancel/script.txt" <<SCRIPT
stop-at-pixel $((bar_left + bar_width * 2 / 100 - 1)) $bar_row FF0000
dialog-click 1026
key escape
wait idle
expect-box Install copy error: C:\\PX4100\\README.TXT
answer ok
$(abort_steps)
SCRIPT
run cancel
dir="$work/cancel/machine"
printf 'my own notes' | cmp -s - "$dir/C/PX4100/README.TXT" || fail cancel "README.TXT was changed"
no_temporary_file cancel
[ ! -e "$dir/C/TARVO/BACKUP/00000000.BAK" ] || fail cancel "the cancelled copy's backup is left"
[ ! -e "$dir/C/PX4100/WAVECARD.DRV" ] || fail cancel "a line after the cancel ran"
check_tarvo_log "$dir/C/TARVO/TARVO.LOG" <<'PY' || fail cancel "tarvo.log keeps the cancelled copy"
assert not c.has_section('Backup') or len(c['Backup']) == 0, dict(c['Backup'])
assert 'C:\\PX4100\\README.TXT' not in dict(c['Files']) if c.has_section('Files') else True
PY
echo "install-faults (cancel): Esc inside a replacement left the file, no backup entry and no .bak"

# A member split over two volumes by `arj a -v`: reported, never installed short.
split_disk="$work/split-disk"
cp -r "$medium/DISK1" "$split_disk"
rm "$split_disk/DRIVERS.ARJ"
(cd "$medium/payload" && arj a -y -m0 -v50k "$split_disk/DRIVERS.ARJ" MIXER.DLL WAVECARD.DRV >/dev/null)
[ -e "$split_disk/DRIVERS.A01" ] || fail split "arj made no second volume"
mkdir -p "$work/split"
drivers_alone_script >"$work/split/script.txt" <<SCRIPT
dialog-click 1026
wait idle
expect-box Install Error: C:\\PX4100\\WAVECARD.DRV
answer ok
$(abort_steps)
SCRIPT
run split "$split_disk"
[ ! -e "$work/split/machine/C/PX4100/WAVECARD.DRV" ] || fail split "the first piece of WAVECARD.DRV was installed"
no_temporary_file split
echo "install-faults (split): the split member was reported and not installed"
