#!/usr/bin/env bash
# Fuzzes under AddressSanitizer and UndefinedBehaviorSanitizer with libFuzzer.
#
#   scripts/fuzz.sh [TARGET] [SECONDS [WORKERS]]   # default: every target, 60 s each, 1 worker
#   scripts/fuzz.sh command_line 1800 4            # one target for 30 minutes on 4 workers
#   scripts/fuzz.sh 20                             # every target for 20 s
#
# Targets (tests/fuzz/TARGET_fuzz.cpp): turtle, tiling, command_line,
# time_of_day, key_text, terminal_keys; "all" for every one in turn. Each run replays the
# seeds (tests/fuzz/corpus/TARGET/) and the past findings
# (tests/fuzz/regressions/TARGET/) first, then fuzzes for SECONDS. What it
# learns stays in $KALEIDOSCOPE_BUILD/fuzz/corpus/TARGET for the next run; a
# finding is written to $KALEIDOSCOPE_BUILD/fuzz/findings/TARGET/ and fails
# the script. A finding belongs in tests/fuzz/regressions/TARGET/ once fixed.
# The last lines give each target's executions and CPU time.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
all_targets=(turtle tiling command_line time_of_day key_text terminal_keys)

targets=("${all_targets[@]}")
if [ $# -gt 0 ] && ! [[ "$1" =~ ^[0-9]+$ ]]; then
  if [ "$1" != all ]; then
    [[ " ${all_targets[*]} " == *" $1 "* ]] ||
      { echo "fuzz.sh: unknown target '$1' (${all_targets[*]} or all)" >&2; exit 2; }
    targets=("$1")
  fi
  shift
fi
seconds="${1:-60}"
workers="${2:-1}"

build_kaleidoscope fuzz "${targets[@]/%/_fuzz}"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

summary=()
status=0
for target in "${targets[@]}"; do
  fuzzer="$KALEIDOSCOPE_BUILD/fuzz/bin/${target}_fuzz"
  work="$KALEIDOSCOPE_BUILD/fuzz/corpus/$target"
  findings="$KALEIDOSCOPE_BUILD/fuzz/findings/$target"
  log="$KALEIDOSCOPE_BUILD/fuzz/$target.log"
  mkdir -p "$work" "$findings"
  inputs=("$work" "$KALEIDOSCOPE_ROOT/tests/fuzz/corpus/$target")
  [ -d "$KALEIDOSCOPE_ROOT/tests/fuzz/regressions/$target" ] &&
    inputs+=("$KALEIDOSCOPE_ROOT/tests/fuzz/regressions/$target")
  # A turtle text past a kilobyte only repeats what shorter ones do, and costs time.
  # A tiling input is a wedge of 3,725 bytes, then texts for the tables.
  max_len=4096
  [ "$target" = turtle ] && max_len=1024
  [ "$target" = tiling ] && max_len=8192
  options=(-max_total_time="$seconds" -max_len="$max_len" -timeout=10 -rss_limit_mb=2048
    -print_final_stats=1 -artifact_prefix="$findings/")
  [ "$workers" -gt 1 ] && options+=(-fork="$workers")
  echo "Fuzzing $target for ${seconds} s with $workers worker(s)"
  # The CPU time of the fuzzer and its workers, from the shell's child times.
  cpu_before="$(awk '{ print $16 + $17 }' /proc/$$/stat)"
  if "$fuzzer" "${options[@]}" "${inputs[@]}" >"$log" 2>&1; then
    result=passed
  else
    result=FAILED
    status=1
    tail -n 40 "$log"
  fi
  cpu_after="$(awk '{ print $16 + $17 }' /proc/$$/stat)"
  cpu_s=$(((cpu_after - cpu_before) / $(getconf CLK_TCK)))
  # One worker prints its count of runs; the fork mode's workers report theirs as they go.
  execs="$(sed -n 's/^stat::number_of_executed_units: //p' "$log" | tail -1)"
  [ -n "$execs" ] || execs="$(grep -o '^#[0-9]*' "$log" | tail -1 | tr -d '#')"
  summary+=("$target: $result, ${execs:-0} executions, ${cpu_s} s of CPU")
done
printf '%s\n' "${summary[@]}"
exit "$status"
