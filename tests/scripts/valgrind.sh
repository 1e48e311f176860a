#!/usr/bin/env bash
# Memcheck on a 3-wallpaper headless run with every export: no error and no
# leak of any kind.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
ensure_packages valgrind
build_kaleidoscope release kaleidoscope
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
