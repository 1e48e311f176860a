#!/usr/bin/env bash
# Memcheck on a 3-wallpaper headless run with every export: no error and no
# leak of any kind. Then the tiling's two paths compared on 300 clock
# readings under memcheck, with the footprint's 16-byte copy, which
# processors without 64-byte vectors take (memcheck's own among them).
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
ensure_packages valgrind
build_kaleidoscope release kaleidoscope kaleidoscope_core_tests
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
if ! valgrind --quiet --error-exitcode=1 --leak-check=full --show-leak-kinds=all \
  --errors-for-leak-kinds=all --log-file="$dir/memcheck.log" \
  "$KALEIDOSCOPE_EXE" --headless --time 12:00:00 --cycles 3 --size 700x500 --png "$dir/out.png" \
  --gif "$dir/out.gif" --y4m /dev/null; then
  echo "FAIL: memcheck found errors or leaks:"
  cat "$dir/memcheck.log"
  exit 1
fi
echo "Memcheck on 3 wallpapers and their exports: no errors, no leaks"
if ! KALEIDOSCOPE_DIFFERENTIAL_READINGS=300 valgrind --quiet --error-exitcode=1 \
  --log-file="$dir/differential.log" "$KALEIDOSCOPE_BUILD/release/bin/kaleidoscope_core_tests" \
  --gtest_filter='TilingPaths.*/PortableCopy' >"$dir/differential.out" 2>&1; then
  echo "FAIL: the tiling's paths differ, or memcheck found errors, without 64-byte vectors:"
  cat "$dir/differential.out" "$dir/differential.log"
  exit 1
fi
echo "Memcheck on the tiling's two paths, 300 readings, 16-byte copy: the same, no errors"
