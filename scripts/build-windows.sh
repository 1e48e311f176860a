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
#   icons/kaleidoscope.ico                    the programs' icon, drawn from a wallpaper
#                                             by the native icon maker (built first)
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

# The icon maker draws a wallpaper, so it runs here, natively.
build_kaleidoscope release kaleidoscope_icon_maker >/dev/null
icons="$KALEIDOSCOPE_BUILD/windows/icons"
mkdir -p "$icons"
sizes=(16 32 48 256)
"$KALEIDOSCOPE_BUILD/release/bin/kaleidoscope_icon_maker" "$icons" "${sizes[@]}"
pictures=()
for size in "${sizes[@]}"; do pictures+=("$icons/${size}x${size}.png"); done
python3 "$KALEIDOSCOPE_ROOT/scripts/windows_icon.py" "$icons/kaleidoscope.ico" "${pictures[@]}"
KALEIDOSCOPE_WINDOWS_ICON="$icons/kaleidoscope.ico" build_kaleidoscope windows
[ -n "$programs_only" ] && exit 0
cd "$KALEIDOSCOPE_BUILD/windows"
cpack -G "NSIS;ZIP" >cpack.log || { cat cpack.log >&2; exit 1; }
ls -1 "$PWD"/kaleidoscope-*-windows-x64.*
