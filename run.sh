#!/usr/bin/env bash
# Installs what is missing, builds, and shows the current wallpaper.
set -euo pipefail
source "$(dirname "$0")/scripts/lib.sh"
build_kaleidoscope -DKALEIDOSCOPE_TESTS=OFF -DKALEIDOSCOPE_BENCHMARKS=OFF
output="$KALEIDOSCOPE_ROOT/wallpaper.png"
"$KALEIDOSCOPE_BUILD/kaleidoscope" --headless --png "$output" "$@"
echo "Wrote the current wallpaper to $output"
