#!/usr/bin/env bash
# Makes the pictures at the top of the README with the program itself, so that
# they show what it draws now: the wallpaper of 12:00:20 and an animation of
# that wallpaper sweeping in, made small (its GIF plays as long as the run:
# the two seconds of drawing, then the picture until the next mark).
#
#   scripts/readme-images.sh                      # into docs/images/
#   scripts/readme-images.sh FOLDER [EXECUTABLE]  # elsewhere, with that program
#
# tests/scripts/readme_images.sh makes them again and compares them byte for
# byte with the committed ones: after a change that alters the pictures, run
# this and commit what it wrote.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
folder="${1:-$KALEIDOSCOPE_ROOT/docs/images}"
exe="${2:-}"
if [ -z "$exe" ]; then
  build_kaleidoscope run kaleidoscope >&2
  exe="$KALEIDOSCOPE_EXE"
fi
mkdir -p "$folder"
time=12:00:20
"$exe" --headless --quiet --time "$time" --png "$folder/wallpaper.png"
"$exe" --headless --quiet --time "$time" --size 320x240 --gif "$folder/build-up.gif"
