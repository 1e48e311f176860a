#!/usr/bin/env bash
# Runs the benchmarks and prints the table that README's "Performance"
# section quotes: median and spread (standard deviation, and as a share of
# the mean) of each, and the machine they ran on.
#
#   scripts/bench-report.sh [REPETITIONS]   # default 10
set -euo pipefail
source "$(dirname "$0")/lib.sh"
repetitions="${1:-10}"
ensure_packages hyperfine
build_kaleidoscope release kaleidoscope kaleidoscope_bench >&2
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

cpu="$(awk -F: '/^model name/ {sub(/^ +/, "", $2); print $2; exit}' /proc/cpuinfo)"
echo "Machine: ${cpu:-unknown CPU}, $(nproc) logical CPUs, $(uname -sr)," \
  "$(c++ --version | head -1), $repetitions repetitions"
echo
echo "| benchmark | median | spread (sd) | sd/mean |"
echo "|---|---|---|---|"

bench="$KALEIDOSCOPE_BUILD/release/bin/kaleidoscope_bench"
[ -x "$bench" ] || { echo "bench-report: no benchmark binary at $bench" >&2; exit 1; }
"$bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_format=csv >"$dir/bench.csv" 2>/dev/null
# Aggregate rows are named <benchmark>_mean, _median, _stddev and _cv.
awk -F, '
  # A time in `unit` written in the largest unit that keeps it at 1 or more.
  function human(value, unit,    ns) {
    ns = value * (unit == "ms" ? 1e6 : unit == "us" ? 1e3 : unit == "s" ? 1e9 : 1)
    if (ns >= 1e6) return sprintf("%.3g ms", ns / 1e6)
    if (ns >= 1e3) return sprintf("%.3g µs", ns / 1e3)
    return sprintf("%.3g ns", ns)
  }
  NR > 1 {
    name = $1; gsub(/"/, "", name)
    kind = name; sub(/.*_/, "", kind); base = name; sub(/_[a-z]+$/, "", base)
    if (!(base in seen)) { seen[base] = 1; order[++n] = base }
    value[base, kind] = $3; unit[base] = $5
  }
  END {
    for (i = 1; i <= n; ++i) {
      b = order[i]
      printf "| %s | %s | %s | %.1f%% |\n", b, human(value[b, "median"], unit[b]),
             human(value[b, "stddev"], unit[b]), 100 * value[b, "stddev"] / value[b, "mean"]
    }
  }' "$dir/bench.csv"
for expected in BM_FullCycle BM_SeedPictureAndCapture BM_RowStringTurnAngle0; do
  grep -q "^\"$expected" "$dir/bench.csv" ||
    { echo "bench-report: benchmark $expected is missing" >&2; exit 1; }
done

# The whole process: start, draw the first wallpaper, exit.
hyperfine -N --style none --warmup 3 --runs "$((repetitions * 3))" --export-csv "$dir/startup.csv" \
  "$KALEIDOSCOPE_EXE --headless --time 12:00:00 --cycles 1" >/dev/null
awk -F, 'NR == 2 {
    printf "| headless start-up to first wallpaper (process) | %.3g ms | %.2g ms | %.1f%% |\n",
           1000 * $4, 1000 * $3, 100 * $3 / $2
  }' "$dir/startup.csv"
