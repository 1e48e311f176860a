#!/usr/bin/env bash
# Installs what is missing, builds, and runs the tests.
#
#   ./test.sh           # everything: unit tests, then every script in tests/scripts/
#   ./test.sh --quick   # unit tests and one headless run, for the edit-and-test loop
#
# Every part runs even when an earlier one fails; the last line says which
# passed and which failed, and the exit code is non-zero if any failed.
set -uo pipefail
source "$(dirname "$0")/scripts/lib.sh"

quick=""
case "${1:-}" in
  "") ;;
  --quick) quick=1 ;;
  *) echo "usage: ./test.sh [--quick]" >&2; exit 2 ;;
esac

passed=()
failed=()
# part NAME COMMAND...: runs one part of the tests and records how it went.
part() {
  local name="$1"
  shift
  echo "== $name"
  local start=$SECONDS
  if "$@"; then
    passed+=("$name")
  else
    failed+=("$name")
    echo "== $name FAILED"
  fi
  echo "== $name took $((SECONDS - start)) s"
}

unit_tests() {
  build_kaleidoscope release &&
    ctest --test-dir "$KALEIDOSCOPE_BUILD/release" --output-on-failure -j "$KALEIDOSCOPE_JOBS"
}

headless_check() {
  local dir status
  dir="$(mktemp -d)"
  "$KALEIDOSCOPE_EXE" --headless --time 12:00:01 --png "$dir/noon.png" &&
    [ "$(head -c 8 "$dir/noon.png" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ]
  status=$?
  rm -rf "$dir"
  return "$status"
}

part "unit tests" unit_tests
if [ -n "$quick" ]; then
  part "headless run" headless_check
else
  for script in "$KALEIDOSCOPE_ROOT"/tests/scripts/*.sh; do
    part "$(basename "$script" .sh)" bash "$script"
  done
fi

summary="passed: ${passed[*]:-none}"
[ "${#failed[@]}" -eq 0 ] || summary="$summary; FAILED: ${failed[*]}"
echo "$summary"
[ "${#failed[@]}" -eq 0 ]
