#!/usr/bin/env bash
# The core's unit tests on a processor without AVX-512: QEMU's user mode,
# whose "max" model has AVX2 and no AVX-512. There the footprint's fastest row
# copy must be the 16-byte one, its differential test must hold on both
# paths, and no AVX-512 instruction may run: one would end the tests with
# SIGILL.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
ensure_packages qemu-user
build_kaleidoscope release kaleidoscope_core_tests >/dev/null
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

status=0
KALEIDOSCOPE_DIFFERENTIAL_READINGS=500 qemu-x86_64 -cpu max \
  "$KALEIDOSCOPE_BUILD/release/bin/kaleidoscope_core_tests" --gtest_brief=1 \
  >"$dir/tests.log" 2>&1 || status=$?
if [ "$status" -ne 0 ]; then
  echo "FAIL: the core's tests without AVX-512 ended with status $status:"
  tail -40 "$dir/tests.log"
  exit 1
fi
if ! grep -q "the fastest row copy here the 16-byte one" "$dir/tests.log"; then
  echo "FAIL: the emulated processor took the 64-byte copy, or the differential test did not run:"
  tail -20 "$dir/tests.log"
  exit 1
fi
echo "Without AVX-512: $(grep -c 'clock readings compared' "$dir/tests.log") differential runs of 500 readings, 16-byte copy, every core test passed"
