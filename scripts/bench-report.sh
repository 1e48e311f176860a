#!/usr/bin/env bash
# Runs the benchmarks and prints the tables that docs/performance.md
# quotes: median and spread of each Google Benchmark, the tiling's
# two paths side by side, and whole processes timed in turn against a
# yardstick (/bin/true) and, when given, against another build.
#
#   scripts/bench-report.sh [REPETITIONS]               # default 10
#   BENCH_BASELINE=/path/to/kaleidoscope scripts/bench-report.sh
#
# Whole processes run in turn (A B A B ...), RUNS pairs each (default 40), and
# every ratio is taken pair by pair, so that the machine's speed drifting
# during the run moves both sides alike. The spread is the lowest and highest
# of the pairs' figures.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
repetitions="${1:-10}"
runs="${RUNS:-40}"
ensure_packages time
build_kaleidoscope release kaleidoscope kaleidoscope_bench >&2
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
exe="$KALEIDOSCOPE_EXE"

cpu="$(awk -F: '/^model name/ {sub(/^ +/, "", $2); print $2; exit}' /proc/cpuinfo)"
echo "Machine: ${cpu:-unknown CPU}, $(nproc) logical CPUs, $(uname -sr)," \
  "$(c++ --version | head -1), load average $(cut -d' ' -f1-3 /proc/loadavg)"
echo
echo "| benchmark | median | spread (sd) | sd/mean |"
echo "|---|---|---|---|"

bench="$KALEIDOSCOPE_BUILD/release/bin/kaleidoscope_bench"
[ -x "$bench" ] || { echo "bench-report: no benchmark binary at $bench" >&2; exit 1; }
# BM_ImagePresentation counts bytes, which the CSV report cannot mix with the
# rest; it has its own table in docs/performance.md.
"$bench" --benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true \
  --benchmark_filter=-BM_ImagePresentation --benchmark_format=csv >"$dir/bench.csv" 2>/dev/null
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
for expected in BM_FullCycle/ BM_FullCycleReference BM_SeedPictureAndCapture BM_RowStringTurnAngle0; do
  grep -q "^\"$expected" "$dir/bench.csv" ||
    { echo "bench-report: benchmark $expected is missing" >&2; exit 1; }
done
awk -F, '/^"BM_FullCycle\/.*_median"/ { a = $3 } /^"BM_FullCycleReference\/.*_median"/ { b = $3 }
  END { printf "\nOne wallpaper, footprint path / every text run: %.3f (medians)\n", a / b }' "$dir/bench.csv"

# The median of v[1..n], sorting v in place, for the awk programs below.
awk_median='
  function median(v, n,    i, j, t) {
    for (i = 2; i <= n; ++i) for (j = i; j > 1 && v[j - 1] > v[j]; --j) { t = v[j]; v[j] = v[j - 1]; v[j - 1] = t }
    return v[int((n + 1) / 2)]
  }'

# in_turn NAME A B: RUNS pairs of whole processes, A then B, each a command
# line; prints "NAME | A median | B median | A/B median (lowest-highest)".
in_turn() {
  local name="$1" a="$2" b="$3" i t0 t1 t2
  : >"$dir/pairs"
  for ((i = 0; i < runs + 3; ++i)); do
    t0=$EPOCHREALTIME
    $a >/dev/null 2>&1
    t1=$EPOCHREALTIME
    $b >/dev/null 2>&1
    t2=$EPOCHREALTIME
    # The first pairs warm the caches and are left out.
    [ "$i" -lt 3 ] || echo "$t0 $t1 $t2" >>"$dir/pairs"
  done
  awk -v name="$name" "$awk_median"'
    { a[NR] = $2 - $1; b[NR] = $3 - $2; r[NR] = a[NR] / b[NR] }
    END {
      ma = median(a, NR); mb = median(b, NR); mr = median(r, NR)
      printf "| %s | %.2f ms | %.2f ms | %.2f (%.2f-%.2f) |\n", name, 1000 * ma, 1000 * mb, mr, r[1], r[NR]
    }' "$dir/pairs"
}

echo
echo "Whole processes, $runs pairs timed in turn:"
echo
echo "| A against B | A | B | A/B, median of pairs (lowest-highest) |"
echo "|---|---|---|---|"
in_turn "one wallpaper to a PNG against /bin/true" \
  "$exe --headless --time 12:00:00 --png $dir/noon.png" /bin/true
in_turn "--version against /bin/true" "$exe --version" /bin/true
# per_wallpaper A B: RUNS rounds of four processes, 201 and 1 wallpapers of
# A, then of B; a wallpaper takes the difference divided by 200, which leaves
# out start-up. Prints "A's | B's | A/B median (lowest-highest)".
per_wallpaper() {
  local a="$1" b="$2" i t0 t1 t2 t3 t4
  : >"$dir/rounds"
  for ((i = 0; i < runs + 3; ++i)); do
    t0=$EPOCHREALTIME
    $a --cycles 201 >/dev/null 2>&1
    t1=$EPOCHREALTIME
    $a --cycles 1 >/dev/null 2>&1
    t2=$EPOCHREALTIME
    $b --cycles 201 >/dev/null 2>&1
    t3=$EPOCHREALTIME
    $b --cycles 1 >/dev/null 2>&1
    t4=$EPOCHREALTIME
    [ "$i" -lt 3 ] || echo "$t0 $t1 $t2 $t3 $t4" >>"$dir/rounds"
  done
  awk "$awk_median"'
    {
      a[NR] = ($2 - $1 - ($3 - $2)) / 200; b[NR] = ($4 - $3 - ($5 - $4)) / 200
      r[NR] = a[NR] / b[NR]
    }
    END {
      ma = median(a, NR); mb = median(b, NR); mr = median(r, NR)
      printf "| one wallpaper ((201 - 1) / 200) against the other build | %.3f ms | %.3f ms | %.3f (%.3f-%.3f) |\n",
             1000 * ma, 1000 * mb, mr, r[1], r[NR]
    }' "$dir/rounds"
}

if [ -n "${BENCH_BASELINE:-}" ]; then
  # A build from before the draw time draws without pacing anyway.
  baseline_instant="$BENCH_BASELINE --headless --time 12:00:00"
  "$BENCH_BASELINE" --help 2>/dev/null | grep -q -- --draw-time && baseline_instant+=" --draw-time 0"
  in_turn "one wallpaper to a PNG against the other build" \
    "$exe --headless --time 12:00:00 --png $dir/noon.png" \
    "$BENCH_BASELINE --headless --time 12:00:00 --png $dir/other.png"
  in_turn "--version against the other build" "$exe --version" "$BENCH_BASELINE --version"
  in_turn "201 wallpapers against the other build" \
    "$exe --headless --time 12:00:00 --draw-time 0 --cycles 201" "$baseline_instant --cycles 201"
  per_wallpaper "$exe --headless --time 12:00:00 --draw-time 0" "$baseline_instant"
fi

# Peak memory: one wallpaper, and 5,000 (scripts/soak.sh checks the growth).
peak_kb() {
  env time -f %M -o "$dir/peak" "$@" >/dev/null 2>&1
  cat "$dir/peak"
}
echo
echo "Peak resident memory: one wallpaper $(peak_kb "$exe" --headless --time 12:00:00 --png "$dir/one.png") kB," \
  "5,000 wallpapers $(peak_kb "$exe" --headless --time 12:00:00 --draw-time 0 --cycles 5000) kB"
