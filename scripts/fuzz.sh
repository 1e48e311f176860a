#!/usr/bin/env bash
# Fuzzes under AddressSanitizer and UndefinedBehaviorSanitizer: the turtle
# interpreter (turtle_fuzz) and the tiling's two paths against each other
# (tiling_fuzz).
#
#   scripts/fuzz.sh [SECONDS [WORKERS [TARGET]]]   # default 60 s, 1 worker, both targets
#   scripts/fuzz.sh 600 4 tiling                   # one target: turtle or tiling
#
# Each target runs its seed corpus and every past finding first, then fuzzes
# for SECONDS. What it learns stays in $KALEIDOSCOPE_BUILD/fuzz/<target>/ for
# the next run; a finding is written to $KALEIDOSCOPE_BUILD/fuzz/findings/ and
# fails the script. A finding belongs in the target's regressions folder once
# fixed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds="${1:-60}"
workers="${2:-1}"
which="${3:-all}"
case "$which" in
  all) targets=(turtle tiling) ;;
  turtle | tiling) targets=("$which") ;;
  *) echo "fuzz.sh: unknown target '$which' (turtle, tiling or all)" >&2; exit 2 ;;
esac

build_kaleidoscope fuzz "${targets[@]/%/_fuzz}"
findings="$KALEIDOSCOPE_BUILD/fuzz/findings"
mkdir -p "$findings"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

for target in "${targets[@]}"; do
  fuzzer="$KALEIDOSCOPE_BUILD/fuzz/bin/${target}_fuzz"
  case "$target" in
    turtle)
      # The corpus folder from before the tiling fuzzer is still the turtle's.
      work="$KALEIDOSCOPE_BUILD/fuzz/corpus"
      seeds=("$KALEIDOSCOPE_ROOT/tests/fuzz/corpus" "$KALEIDOSCOPE_ROOT/tests/fuzz/regressions")
      max_len=1024 ;;
    tiling)
      work="$KALEIDOSCOPE_BUILD/fuzz/tiling"
      seeds=("$KALEIDOSCOPE_ROOT/tests/fuzz/tiling_corpus")
      [ -d "$KALEIDOSCOPE_ROOT/tests/fuzz/tiling_regressions" ] &&
        seeds+=("$KALEIDOSCOPE_ROOT/tests/fuzz/tiling_regressions")
      # A wedge is 3,725 bytes; texts for the tables come after it.
      max_len=8192 ;;
  esac
  mkdir -p "$work"
  options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=20 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix="$findings/${target}-")
  if [ "$workers" -gt 1 ]; then
    options+=(-fork="$workers")
  fi
  echo "Fuzzing $target for ${seconds} s with $workers worker(s)"
  "$fuzzer" "${options[@]}" "$work" "${seeds[@]}"
done
