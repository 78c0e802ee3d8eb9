#!/usr/bin/env bash
# CDLINE under pxrun on a pseudo-terminal (cdline-terminal.py): SIGTERM in the menu leaves the
# terminal's settings as they were, Ctrl+C ends the program, and on an 80 x 24 terminal the
# end text stays on the screen.
#   programs/cdline-terminal.sh PXRUN
set -euo pipefail
# Debian's python3-pyte lives with the system's python3, which another python3 may shadow.
python=""
for candidate in python3 /usr/bin/python3; do
  if command -v "$candidate" >/dev/null 2>&1 && "$candidate" -c 'import pyte' 2>/dev/null; then
    python="$candidate"
    break
  fi
done
if [ -z "$python" ]; then
  echo "cdline-terminal: python3-pyte is missing" >&2
  [ "${CI:-}" = true ] && exit 1
  exit 77
fi
exec "$python" "$(dirname "$0")/cdline-terminal.py" "$1"
