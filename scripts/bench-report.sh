#!/usr/bin/env bash
# Runs the benchmarks and prints the tables that docs/performance.md
# quotes: median and spread of each Google Benchmark, the tiling's
# two paths side by side, whole processes timed in turn against a
# yardstick (/bin/true) and, when given, against another build, with their
# page faults; the GIF's size against gifsicle -O2's and its cost against the
# run without it; the window's peak memory and CPU on a virtual display
# against the screensaver's (a minute, BENCH_WINDOW_SECONDS); and the page
# against the native build (tests/scripts/web.sh, unless BENCH_WEB=0).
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
ensure_packages time gifsicle xvfb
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
in_turn "10 wallpapers to a GIF against the same run without it" \
  "$exe --headless --time 12:00:01 --cycles 10 --gif $dir/ten.gif" \
  "$exe --headless --time 12:00:01 --cycles 10"
# wallpaper_rounds COMMAND...: RUNS rounds, each running every command for 201 and
# then 1 wallpapers in turn; writes a line a round, each command's wallpaper in seconds:
# the difference divided by 200, which leaves out start-up.
wallpaper_rounds() {
  local i command t0 t1 t2 line
  : >"$dir/rounds"
  for ((i = 0; i < runs + 3; ++i)); do
    line=""
    for command in "$@"; do
      t0=$EPOCHREALTIME
      $command --cycles 201 >/dev/null 2>&1
      t1=$EPOCHREALTIME
      $command --cycles 1 >/dev/null 2>&1
      t2=$EPOCHREALTIME
      line+="$(awk -v a="$t0" -v b="$t1" -v c="$t2" 'BEGIN { printf "%.9f ", (b - a - (c - b)) / 200 }')"
    done
    [ "$i" -lt 3 ] || echo "$line" >>"$dir/rounds"
  done
}
# per_wallpaper A B: A's wallpaper, B's and A/B, medians (lowest-highest of A/B).
per_wallpaper() {
  wallpaper_rounds "$1" "$2"
  awk "$awk_median"'
    { a[NR] = $1; b[NR] = $2; r[NR] = a[NR] / b[NR] }
    END {
      ma = median(a, NR); mb = median(b, NR); mr = median(r, NR)
      printf "| one wallpaper ((201 - 1) / 200) against the other build | %.3f ms | %.3f ms | %.3f (%.3f-%.3f) |\n",
             1000 * ma, 1000 * mb, mr, r[1], r[NR]
    }' "$dir/rounds"
}

# per_wallpaper_alone A: A's wallpaper alone.
per_wallpaper_alone() {
  wallpaper_rounds "$1"
  awk "$awk_median"'
    { a[NR] = $1 }
    END { printf "\nOne wallpaper in a whole process, (201 - 1) / 200 wallpapers: %.3f ms (median of %d rounds)\n", 1000 * median(a, NR), NR }' \
    "$dir/rounds"
}
per_wallpaper_alone "$exe --headless --time 12:00:00 --draw-time 0"

# Page faults: the minor ones, which a run takes as it first touches its memory.
faults() {
  env time -f %R -o "$dir/faults" "$@" >/dev/null 2>&1
  cat "$dir/faults"
}
echo
echo "Page faults: one wallpaper to a PNG $(faults "$exe" --headless --time 12:00:00 --png "$dir/noon.png")," \
  "--version $(faults "$exe" --version), /bin/true $(faults /bin/true)"

# The GIF of ten wallpapers against what gifsicle -O2 makes of it.
gifsicle -O2 "$dir/ten.gif" -o "$dir/ten-O2.gif"
awk -v own="$(stat -c %s "$dir/ten.gif")" -v optimized="$(stat -c %s "$dir/ten-O2.gif")" \
  'BEGIN { printf "\nGIF of 10 wallpapers from 12:00:01: %d bytes, gifsicle -O2 %d: %.3f\n", own, optimized, own / optimized }'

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

# The window on a virtual display (OpenGL only in software there), the same window
# forced onto OpenGL, and the screensaver on the root window, all at once from
# 11:59:59, over BENCH_WINDOW_SECONDS (a minute: five marks).
window_seconds="${BENCH_WINDOW_SECONDS:-60}"
Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>/dev/null &
xvfb_pid=$!
trap 'kill $xvfb_pid $(cat "$dir"/*.pid 2>/dev/null) 2>/dev/null; rm -rf "$dir"' EXIT
for ((i = 0; i < 100; ++i)); do
  [ -s "$dir/display" ] && break
  sleep 0.1
done
(
  export DISPLAY=":$(head -1 "$dir/display")"
  unset WAYLAND_DISPLAY SDL_VIDEODRIVER SDL_RENDER_DRIVER
  "$exe" --window --time 11:59:59 </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/window.pid"
  SDL_RENDER_DRIVER=opengl "$exe" --window --time 11:59:59 </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/opengl.pid"
  "$exe" --root --time 11:59:59 </dev/null >/dev/null 2>&1 &
  echo $! >"$dir/saver.pid"
)
sleep 1
ticks() { awk '{ print $14 + $15 }' "/proc/$(cat "$dir/$1.pid")/stat"; }
peak() { awk '/^VmHWM:/ { print $2 }' "/proc/$(cat "$dir/$1.pid")/status"; }
declare -A before
for what in window opengl saver; do before[$what]="$(ticks "$what")"; done
sleep "$window_seconds"
echo
echo "The window on Xvfb over $window_seconds s from 11:59:59, all at once ($(getconf CLK_TCK) ticks a second):"
echo
echo "| process | peak resident memory | CPU ticks | against the screensaver |"
echo "|---|---|---|---|"
saver_ticks=$(($(ticks saver) - before[saver]))
for what in window opengl saver; do
  used=$(($(ticks "$what") - before[$what]))
  awk -v what="$what" -v kb="$(peak "$what")" -v used="$used" -v saver="$saver_ticks" 'BEGIN {
    name = what == "window" ? "window (software renderer, chosen)" : \
           what == "opengl" ? "window, SDL_RENDER_DRIVER=opengl" : "screensaver (--root)"
    printf "| %s | %.1f MB | %d | %.2f |\n", name, kb / 1024, used, saver ? used / saver : 0 }'
done
for what in window opengl saver; do kill "$(cat "$dir/$what.pid")" 2>/dev/null; done

if [ "${BENCH_WEB:-1}" != 0 ]; then
  echo
  echo "The page against the native build (tests/scripts/web.sh, three runs in turn):"
  bash "$KALEIDOSCOPE_ROOT/tests/scripts/web.sh" 2>/dev/null |
    grep -E '^ +\(native .* median' | sed 's/^ *//' || echo "tests/scripts/web.sh failed"
fi
