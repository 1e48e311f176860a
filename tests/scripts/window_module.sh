#!/usr/bin/env bash
# The window's libraries only for the window: the executable needs no SDL2, a
# headless run, --version, --help and the terminal front end load none, a
# window loads the module (and with it SDL2), a missing module is one clear
# line, and a build without the window builds everything else.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
ensure_packages util-linux binutils
build_kaleidoscope release kaleidoscope >/dev/null || exit 1
exe="$KALEIDOSCOPE_EXE"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# libraries NAME COMMAND...: the shared objects the command loaded, one a line.
libraries() {
  local name="$1"
  shift
  rm -f "$dir/$name".*
  LD_DEBUG=libs LD_DEBUG_OUTPUT="$dir/$name" "$@" >/dev/null 2>&1
  cat "$dir/$name".* 2>/dev/null | sed -n 's/.*calling init: //p' | sort -u
}

readelf -d "$exe" | grep -q 'NEEDED.*SDL' && fail "the executable needs SDL2: $(readelf -d "$exe" | grep NEEDED)"

for mode in --version --help "--headless --time 12:00:00 --png $dir/noon.png"; do
  # shellcheck disable=SC2086
  loaded="$(libraries plain $exe $mode)"
  [ -n "$loaded" ] || fail "$mode: LD_DEBUG saw no library at all"
  grep -Eq 'SDL|kaleidoscope-window' <<<"$loaded" && fail "$mode loaded: $(tr '\n' ' ' <<<"$loaded")"
done

# The terminal front end, on a terminal of its own, ended by a key.
loaded="$( (sleep 1; printf q) | libraries terminal script -qec "$exe --terminal --time 12:00:00" /dev/null)"
[ -n "$loaded" ] || fail "--terminal: LD_DEBUG saw no library at all"
grep -Eq 'SDL|kaleidoscope-window' <<<"$loaded" && fail "--terminal loaded: $(tr '\n' ' ' <<<"$loaded")"

# A window does load the module and SDL2: SDL's off-screen driver, chosen, counts.
if [ -n "$(find "$(dirname "$exe")/.." -name kaleidoscope-window.so -print -quit)" ]; then
  loaded="$(SDL_VIDEODRIVER=offscreen libraries window timeout 3 "$exe" --window --time 12:00:00)"
  grep -q 'kaleidoscope-window' <<<"$loaded" || fail "--window did not load the module"
  grep -q 'libSDL2' <<<"$loaded" || fail "--window did not load SDL2"
fi

# Without its module the program says so in one line and fails as a missing display does.
mkdir -p "$dir/alone/bin"
cp "$exe" "$dir/alone/bin/"
"$dir/alone/bin/kaleidoscope" --window >"$dir/out" 2>"$dir/err" </dev/null
status=$?
[ "$status" = 255 ] || fail "--window without the module: exit code $status"
grep -q '^kaleidoscope: cannot open a window: cannot load the window module .*kaleidoscope-window.so: ' \
  "$dir/err" || fail "--window without the module: $(cat "$dir/err")"

# A build without the window: everything else builds, and --window says why it fails.
nowindow="$KALEIDOSCOPE_BUILD/nowindow"
cmake -S "$KALEIDOSCOPE_ROOT" -B "$nowindow" -DCMAKE_BUILD_TYPE=Release -DKALEIDOSCOPE_WINDOW=OFF \
  -DKALEIDOSCOPE_TESTS=OFF -DKALEIDOSCOPE_BENCHMARKS=OFF >/dev/null &&
  cmake --build "$nowindow" -j "$KALEIDOSCOPE_JOBS" >/dev/null || fail "the build without the window failed"
if [ -x "$nowindow/bin/kaleidoscope" ]; then
  [ -z "$(find "$nowindow" -name kaleidoscope-window.so -print -quit)" ] ||
    fail "the build without the window made the module"
  "$nowindow/bin/kaleidoscope" --window 2>"$dir/err" </dev/null
  grep -q 'this build has no window front end' "$dir/err" || fail "no-window build: $(cat "$dir/err")"
  "$nowindow/bin/kaleidoscope" --headless --time 12:00:00 --png "$dir/nowindow.png" ||
    fail "the build without the window cannot run headless"
fi

[ "$failures" -eq 0 ] && echo "window module: loaded only for a window"
exit "$failures"
