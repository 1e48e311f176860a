#!/usr/bin/env bash
# The tiling's paths compared on the first wallpaper of many random clock
# readings, every byte of the screen and the whole pen: the footprint, with
# the fastest row copy this processor has and with the 16-byte copy, against
# running every text. The differential test of ./test.sh (2,000 readings) at
# any length, split over workers.
#
#   scripts/differential.sh [READINGS [WORKERS]]   # default 100000, 4 workers
set -euo pipefail
source "$(dirname "$0")/lib.sh"
readings="${1:-100000}"
workers="${2:-4}"
build_kaleidoscope release kaleidoscope_core_tests >/dev/null
tests="$KALEIDOSCOPE_BUILD/release/bin/kaleidoscope_core_tests"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

start=$SECONDS
per_worker=$(((readings + workers - 1) / workers))
pids=()
for ((worker = 0; worker < workers; ++worker)); do
  first=$((worker * per_worker))
  count=$((readings - first < per_worker ? readings - first : per_worker))
  [ "$count" -gt 0 ] || break
  KALEIDOSCOPE_DIFFERENTIAL_FIRST="$first" KALEIDOSCOPE_DIFFERENTIAL_READINGS="$count" \
    "$tests" --gtest_filter='TilingPaths.*' >"$dir/worker$worker.log" 2>&1 &
  pids+=($!)
done
status=0
for worker in "${!pids[@]}"; do
  if ! wait "${pids[$worker]}"; then
    status=1
    grep -E 'reading|Failure' "$dir/worker$worker.log" | head -20
  fi
done
if [ "$status" -eq 0 ]; then
  echo "$readings clock readings: every path left the same screen and pen ($((SECONDS - start)) s, $workers workers)"
else
  echo "FAIL: the paths differ (see above)"
fi
exit "$status"
