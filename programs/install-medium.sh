# Sourced by the installer's pxrun scripts (install-whole.sh, install-faults.sh); they set
# $work and $here.
#
#   build_medium: the disks of make-medium.sh in $work/medium ($medium), and in $work/peer the
#     stage archive as msexpand expands it and its member as arj x extracts it.
#   tools_and_samples_steps: pxrun script lines that start A:\INSTALL.EXE in English, choose
#     Tools and Samples (Drivers off), type the sample directory and answer the disk prompt for
#     disk 2 by a disk change (its OK is left to the caller).
#   check_tarvo_log FILE: runs the python3 lines on stdin with `c`, a configparser of FILE.

build_medium() {
  bash "$here/../install/shell/tests/make-medium.sh" "$work/medium"
  medium="$work/medium"
  mkdir -p "$work/peer"
  msexpand <"$medium/DISK2/DATA.ARJ" >"$work/peer/DATA.ARJ"
  (cd "$work/peer" && arj x -y DATA.ARJ >/dev/null)
}

tools_and_samples_steps() {
  cat <<SCRIPT
start A:\\INSTALL.EXE
wait idle
key enter
wait idle
key tab
key tab
key tab
key space
key down
key down
key space
dialog-click 1011
wait idle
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
