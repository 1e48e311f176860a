#!/usr/bin/env bash
# Installs what is missing, builds, and runs the demo: in a window on a
# desktop, else in the terminal. Arguments go to the program (see --help).
set -euo pipefail
source "$(dirname "$0")/scripts/lib.sh"
build_kaleidoscope run kaleidoscope
exec "$KALEIDOSCOPE_EXE" "$@"
