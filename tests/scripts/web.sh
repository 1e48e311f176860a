#!/usr/bin/env bash
# The browser build in Debian's Chromium, driven by playwright-core: the
# program (its first wallpaper matches the native headless one pixel for
# pixel, a key ends it with the credits, a failure is reported) and the page
# around it (touch, screen sizes, save and share, offline, the single file,
# the wake lock, the hidden page, idle CPU use). Prints the wallpaper times
# in the page beside the native headless time, timed in turn, and holds the
# page to twice the native time; prints the idle CPU use.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages emscripten chromium
# Node.js and Python may come from elsewhere than Debian; take Debian's only when missing.
command -v npm >/dev/null || ensure_packages npm
command -v python3 >/dev/null || ensure_packages python3

work="$(mktemp -d)"
server_pids=()
cleanup() {
  local pid
  for pid in "${server_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT

build_kaleidoscope release kaleidoscope export_check
"$KALEIDOSCOPE_ROOT/scripts/build-web.sh" "$work/site" >/dev/null
"$KALEIDOSCOPE_ROOT/scripts/build-web.sh" --single-file "$work/kaleidoscope.html" >/dev/null

# The first wallpaper from the quiet time stands for ten seconds before the
# next twelve-second mark, time enough to read the canvas.
time_of_day="$QUIET_TIME"

# The test and its npm packages run from the build root, so nothing lands in the sources.
tests_dir="$KALEIDOSCOPE_BUILD/web-test"
mkdir -p "$tests_dir"
cp "$KALEIDOSCOPE_ROOT"/tests/web/{package.json,package-lock.json,*.mjs} "$tests_dir/"
(cd "$tests_dir" && npm ci --no-audit --no-fund --loglevel=error >/dev/null)

# serve FOLDER COMMAND...: starts the file server COMMAND on FOLDER at a free
# port; sets server_port, and appends the server to server_pids.
serve() {
  local folder="$1" log
  shift
  log="$(mktemp -p "$work")"
  "$@" "$folder" >"$log" 2>&1 &
  server_pids+=($!)
  server_port=""
  for _ in $(seq 100); do
    server_port="$(sed -n 's/.* port \([0-9]*\).*/\1/p' "$log" | head -n 1)"
    [ -n "$server_port" ] && return 0
    sleep 0.1
  done
  echo "FAIL: the file server did not start"
  cat "$log"
  exit 1
}
serve "$work/site" python3 -u -m http.server --bind 127.0.0.1 0 --directory
port="$server_port"
# The same site isolated from other origins, for the page's finer clock in the timing.
serve "$work/site" python3 -u "$KALEIDOSCOPE_ROOT/tests/web/isolated_server.py"
timing_port="$server_port"

CHROMIUM="$(command -v chromium)" KALEIDOSCOPE="$KALEIDOSCOPE_EXE" SITE="$work/site" \
  EXPORT_CHECK="$KALEIDOSCOPE_BUILD/release/bin/export_check" \
  SINGLE_FILE="$work/kaleidoscope.html" CREDIT_LINE_1="$CREDIT_LINE_1" \
  CREDIT_LINE_2="$CREDIT_LINE_2" FAILURE_MESSAGE="$FAILURE_MESSAGE" \
  PRESS_ANY_KEY="$PRESS_ANY_KEY" node "$tests_dir/web_test.mjs" \
  "http://127.0.0.1:$port" "http://127.0.0.1:$timing_port" "$time_of_day" | tee "$work/result.log"
status="${PIPESTATUS[0]}"
read -r first_ms warm_ms warm_count warm_mean_ms quickest_mean_ms native_ms < \
  <(sed -n 's/^WALLPAPER_MS //p' "$work/result.log")
echo "one wallpaper: native headless ${native_ms} ms (mean of 200 warm ones, timed on either side);" \
  "in the page ${first_ms} ms for the first, then ${warm_ms} ms (median of ${warm_count})," \
  "${warm_mean_ms} ms (their mean), ${quickest_mean_ms} ms (the quickest 95 %'s mean)"
read -r idle_percent idle_s idle_detail < <(sed -n 's/^IDLE_CPU //p' "$work/result.log")
echo "a running page: ${idle_percent} % of a core over ${idle_s} s (${idle_detail})"
[ "$status" -eq 0 ] || exit "$status"
# Once its compiler has warmed up, the page measures 1.3 to 1.5 times the
# native build here (docs/performance.md); twice, by the median or by the mean of all its
# wallpapers with the yields to the browser among them, is a build gone wrong
# (lost optimisation, SIMD or link-time inlining, drawing code instrumented
# for sleeping), not the host's noise.
if awk -v native="$native_ms" -v median="$warm_ms" -v mean="$warm_mean_ms" \
  'BEGIN { exit !(median > 2 * native || mean > 2 * native) }'; then
  echo "FAIL: the page draws a wallpaper more than twice as slowly as the native build"
  exit 1
fi
