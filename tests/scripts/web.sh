#!/usr/bin/env bash
# The browser build in Debian's Chromium, driven by playwright-core: the
# program (its first wallpaper matches the native headless one pixel for
# pixel, a key ends it with the credits, a failure is reported) and the page
# around it (touch, screen sizes, save and share, offline, the single file,
# the wake lock, the hidden page, idle CPU use). Prints the wallpaper times
# in the page beside the native headless time, and the idle CPU use.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages emscripten chromium
# Node.js and Python may come from elsewhere than Debian; take Debian's only when missing.
command -v npm >/dev/null || ensure_packages npm
command -v python3 >/dev/null || ensure_packages python3

work="$(mktemp -d)"
server_pid=""
cleanup() {
  [ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

build_kaleidoscope release kaleidoscope
"$KALEIDOSCOPE_ROOT/scripts/build-web.sh" "$work/site" >/dev/null
"$KALEIDOSCOPE_ROOT/scripts/build-web.sh" --single-file "$work/kaleidoscope.html" >/dev/null

# The first wallpaper from the quiet time stands for ten seconds before the
# next twelve-second mark, time enough to read the canvas.
time_of_day="$QUIET_TIME"
# A warm native wallpaper, as the page's are: the difference between a run of
# 1 and one of 1 + $cycles wallpapers, the quicker of three each.
cycles=200
run_ns() {
  local best="" start elapsed
  for _ in 1 2 3; do
    start="$(date +%s%N)"
    "$KALEIDOSCOPE_EXE" --headless --time "$time_of_day" --draw-time 0 --cycles "$1"
    elapsed=$(($(date +%s%N) - start))
    [ -z "$best" ] || [ "$elapsed" -lt "$best" ] && best="$elapsed"
  done
  echo "$best"
}
native_us="$(( ($(run_ns $((cycles + 1))) - $(run_ns 1)) / cycles / 1000 ))"
native_ms="$(printf '%d.%03d' $((native_us / 1000)) $((native_us % 1000)))"

# The test and its npm packages run from the build root, so nothing lands in the sources.
tests_dir="$KALEIDOSCOPE_BUILD/web-test"
mkdir -p "$tests_dir"
cp "$KALEIDOSCOPE_ROOT"/tests/web/{package.json,package-lock.json,*.mjs} "$tests_dir/"
(cd "$tests_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

python3 -u -m http.server --bind 127.0.0.1 --directory "$work/site" 0 >"$work/server.log" 2>&1 &
server_pid=$!
port=""
for _ in $(seq 100); do
  port="$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$work/server.log" | head -n 1)"
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "FAIL: the file server did not start"; cat "$work/server.log"; exit 1; }

CHROMIUM="$(command -v chromium)" KALEIDOSCOPE="$KALEIDOSCOPE_EXE" SITE="$work/site" \
  SINGLE_FILE="$work/kaleidoscope.html" CREDIT_LINE_1="$CREDIT_LINE_1" \
  CREDIT_LINE_2="$CREDIT_LINE_2" FAILURE_MESSAGE="$FAILURE_MESSAGE" \
  PRESS_ANY_KEY="$PRESS_ANY_KEY" node "$tests_dir/web_test.mjs" \
  "http://127.0.0.1:$port" "$time_of_day" | tee "$work/result.log"
status="${PIPESTATUS[0]}"
read -r first_ms warm_ms warm_count warm_mean_ms quickest_mean_ms < \
  <(sed -n 's/^WALLPAPER_MS //p' "$work/result.log")
echo "one wallpaper: native headless ${native_ms} ms (mean of $cycles warm ones);" \
  "in the page ${first_ms} ms for the first, then ${warm_ms} ms (median of ${warm_count})," \
  "${warm_mean_ms} ms (their mean), ${quickest_mean_ms} ms (the quickest 95 %'s mean)"
read -r idle_percent idle_s idle_detail < <(sed -n 's/^IDLE_CPU //p' "$work/result.log")
echo "a running page: ${idle_percent} % of a core over ${idle_s} s (${idle_detail})"
[ "$status" -eq 0 ] || exit "$status"
# The browser may take at most three times as long as the native build, once
# its compiler has warmed up: a bound that catches a build gone wrong, not a
# speed figure (those are in the README).
if awk -v native="$native_ms" -v page="$warm_mean_ms" 'BEGIN { exit !(page > 3 * native) }'; then
  echo "FAIL: the page draws a wallpaper more than three times slower than the native build"
  exit 1
fi
