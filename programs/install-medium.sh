# Sourced by the installer's pxrun scripts (install-whole.sh, install-faults.sh,
# install-disk-set.sh) and keyboard-only.sh; they set $here, the folder of the scripts.
#
#   start_work NAME: $work, a fresh folder removed at the end unless KEEP is set (then its
#     place is said); `fail CASE TEXT` then says "NAME (CASE): TEXT" and fails the script.
#   build_medium: the disks of make-medium.sh in $work/medium ($medium), and in $work/peer the
#     stage archive as msexpand expands it and its member as arj x extracts it.
#   extract_medium_archives: the members of the medium's other archives (DRIVERS.ARJ and
#     TOOLS.ARJ of disk 1, HELP.ARJ of disk 2) as arj x extracts them, in $work/peer.
#   choose_packages_steps KEY...: pxrun script lines that start A:\INSTALL.EXE in English, go to
#     the package list (three Tabs), press the KEYs (names of `key` lines) and go on.
#   tools_and_samples_steps: pxrun script lines that start A:\INSTALL.EXE in English, choose
#     Tools and Samples (Drivers off), type the sample directory and answer the disk prompt for
#     disk 2 by a disk change (its OK is left to the caller).
#   check_tarvo_log FILE: runs the python3 lines on stdin with `c`, a configparser of FILE.

start_work() {
  work_name="$1"
  work="$(mktemp -d)"
  if [ -n "${KEEP:-}" ]; then echo "$work_name: keeping $work" >&2; fi
  trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
}

fail() {
  echo "$work_name ($1): $2" >&2
  exit 1
}

build_medium() {
  bash "$here/../install/shell/tests/make-medium.sh" "$work/medium"
  medium="$work/medium"
  mkdir -p "$work/peer"
  msexpand <"$medium/DISK2/DATA.ARJ" >"$work/peer/DATA.ARJ"
  (cd "$work/peer" && arj x -y DATA.ARJ >/dev/null)
}

extract_medium_archives() {
  local archive
  for archive in "$medium/DISK1/DRIVERS.ARJ" "$medium/DISK1/TOOLS.ARJ" "$medium/DISK2/HELP.ARJ"; do
    (cd "$work/peer" && arj x -y "$archive" >/dev/null)
  done
}

choose_packages_steps() {
  printf '%s\n' 'start A:\INSTALL.EXE' 'wait idle' 'key enter' 'wait idle' 'key tab' 'key tab' 'key tab'
  printf 'key %s\n' "$@"
  printf '%s\n' 'dialog-click 1011' 'wait idle'
}

tools_and_samples_steps() {
  choose_packages_steps space down down space
  cat <<SCRIPT
dialog-set 1030 C:\\SAMPLES
dialog-click 1026
wait idle
expect-text Put it into drive A:
change-disk A $medium/DISK2
SCRIPT
}

check_tarvo_log() {
  python3 -c "import configparser, sys
c = configparser.ConfigParser(interpolation=None, strict=False, delimiters=('=',))
c.optionxform = str
c.read(sys.argv[1], encoding='cp1252')
$(cat)" "$1"
}
