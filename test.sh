#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the unit tests through
# CTest, then each script in tests/scripts/ (end-to-end runs, fuzzing, ...).
set -euo pipefail
source "$(dirname "$0")/scripts/lib.sh"
build_kaleidoscope
ctest --test-dir "$KALEIDOSCOPE_BUILD" --output-on-failure -j "$(nproc)"
shopt -s nullglob
for script in "$KALEIDOSCOPE_ROOT"/tests/scripts/*.sh; do
  echo "== $(basename "$script")"
  KALEIDOSCOPE_BUILD="$KALEIDOSCOPE_BUILD" bash "$script"
done
echo "All tests passed."
