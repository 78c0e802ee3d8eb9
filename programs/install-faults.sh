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
# Both end with "Installation Error", leave no temporary file and run no post-copy step.
#   programs/install-faults.sh PXRUN
set -euo pipefail
pxrun="$1"
here="$(cd "$(dirname "$0")" && pwd)"
for tool in arj mscompress msexpand python3 cmp; do
  command -v "$tool" >/dev/null 2>&1 || { echo "install-faults: $tool is missing" >&2; exit 77; }
done
work="$(mktemp -d)"
[ -n "${KEEP:-}" ] && echo "install-faults: keeping $work" >&2
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
fail() { echo "install-faults ($1): $2" >&2; exit 1; }
. "$here/pxrun-modes.sh"
. "$here/install-medium.sh"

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

run() {  # run NAME: pxrun on a fresh machine with the user's old samples file
  local dir="$work/$1"
  mkdir -p "$dir/machine/C/SAMPLES"
  printf 'old samples' >"$dir/machine/C/SAMPLES/SAMPLES.DAT"
  run_pxrun install-faults headless "$dir" --drive "A=$medium/DISK1" --script "$dir/script.txt" --log "$dir/log.json" ||
    fail "$1" "pxrun failed"
}

# What every failed run leaves: no temporary file, no working copy, no post-copy step.
check_clean() {
  local name="$1" dir="$work/$1/machine"
  if find "$dir/C" -iname '~INS*' | grep -q .; then fail "$name" "a temporary file is left"; fi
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
expect-box Install Abort:
answer yes
expect-box Installation Error
answer ok
wait idle
expect-no-window INSTALL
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
expect-box Installation Error
answer ok
wait idle
expect-no-window INSTALL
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
