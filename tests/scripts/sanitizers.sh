#!/usr/bin/env bash
# The unit tests and a 30-wallpaper headless run built with AddressSanitizer
# and UndefinedBehaviorSanitizer; any report fails the run.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
build_kaleidoscope sanitize
build="$KALEIDOSCOPE_BUILD/sanitize"

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=0"
export UBSAN_OPTIONS="print_stacktrace=1"
ctest --test-dir "$build" --output-on-failure -j "$KALEIDOSCOPE_JOBS"

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
"$build/bin/kaleidoscope" --headless --time 12:00:00 --cycles 30 --png "$dir/out.png" \
  >"$dir/stdout" 2>"$dir/stderr" || {
  echo "FAIL: sanitized 30-wallpaper run exited $?"
  cat "$dir/stderr"
  exit 1
}
if [ -s "$dir/stderr" ]; then
  echo "FAIL: sanitized 30-wallpaper run reported:"
  cat "$dir/stderr"
  exit 1
fi
# The exports at a scale with odd margins and reduced, the video through a pipe.
for size in 1283x963 97x13; do
  status=0
  "$build/bin/kaleidoscope" --headless --time 12:00:00 --cycles 3 --size "$size" \
    --png "$dir/$size.png" --gif "$dir/$size.gif" --y4m - 2>"$dir/stderr" | cat >/dev/null ||
    status=$?
  if [ "$status" -ne 0 ] || [ -s "$dir/stderr" ]; then
    echo "FAIL: sanitized exports at $size exited $status:"
    cat "$dir/stderr"
    exit 1
  fi
done
echo "Sanitized unit tests, 30-wallpaper run and exports: clean"
