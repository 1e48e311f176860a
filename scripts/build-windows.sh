#!/usr/bin/env bash
# Cross-builds the Windows programs on Debian with mingw-w64 (POSIX threads,
# everything linked in statically: the files need no DLL), and packs them.
#
#   scripts/build-windows.sh             # programs, installer and zip
#   scripts/build-windows.sh --programs  # the programs only
#
# In $KALEIDOSCOPE_BUILD/windows (default build/windows):
#   bin/kaleidoscope.exe                      the program: a window, or headless PNGs
#   bin/kaleidoscope.scr                      the screensaver (/s, /p WINDOW, /c)
#   kaleidoscope-VERSION-windows-x64.exe      the installer (NSIS; /S installs silently)
#   kaleidoscope-VERSION-windows-x64.zip      the same files, to run from any folder
# The toolchain file is cmake/mingw-w64-x86_64.cmake; missing packages
# (mingw-w64, nsis) are installed first.
set -euo pipefail
source "$(dirname "$0")/lib.sh"

programs_only=""
case "${1:-}" in
  "") ;;
  --programs) programs_only=1 ;;
  -h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'
    exit 0 ;;
  *) echo "usage: scripts/build-windows.sh [--programs]" >&2; exit 2 ;;
esac

build_kaleidoscope windows
[ -n "$programs_only" ] && exit 0
cd "$KALEIDOSCOPE_BUILD/windows"
cpack -G "NSIS;ZIP" >cpack.log || { cat cpack.log >&2; exit 1; }
ls -1 "$PWD"/kaleidoscope-*-windows-x64.*
