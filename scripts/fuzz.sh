#!/usr/bin/env bash
# Fuzzes the turtle interpreter under AddressSanitizer and
# UndefinedBehaviorSanitizer.
#
#   scripts/fuzz.sh [SECONDS [WORKERS]]   # default 60 s, 1 worker
#
# Runs the seed corpus and every past finding first, then fuzzes for SECONDS.
# What it learns stays in $KALEIDOSCOPE_BUILD/fuzz/corpus for the next run; a
# finding is written to $KALEIDOSCOPE_BUILD/fuzz/findings/ and fails the
# script. A finding belongs in tests/fuzz/regressions/ once fixed.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
seconds="${1:-60}"
workers="${2:-1}"

build_kaleidoscope fuzz turtle_fuzz
fuzzer="$KALEIDOSCOPE_BUILD/fuzz/bin/turtle_fuzz"
work="$KALEIDOSCOPE_BUILD/fuzz/corpus"
findings="$KALEIDOSCOPE_BUILD/fuzz/findings"
mkdir -p "$work" "$findings"
seeds=("$KALEIDOSCOPE_ROOT/tests/fuzz/corpus" "$KALEIDOSCOPE_ROOT/tests/fuzz/regressions")

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"
options=(-max_total_time="$seconds" -max_len=1024 -timeout=10 -rss_limit_mb=2048
  -print_final_stats=1 -artifact_prefix="$findings/")
if [ "$workers" -gt 1 ]; then
  options+=(-fork="$workers")
fi
echo "Fuzzing RunTurtle for ${seconds} s with $workers worker(s)"
"$fuzzer" "${options[@]}" "$work" "${seeds[@]}"
