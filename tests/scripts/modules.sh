#!/usr/bin/env bash
# The front ends' libraries only for their front ends: the executable needs
# neither SDL2 nor Xlib; a headless run, --version, --help and the terminal
# front end load neither, nor what they pull in, nor a module; a window loads
# its module (and with it SDL2), a screensaver its own (and with it Xlib); a
# missing module is one clear line; and a build without the window and the
# screensaver builds everything else.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages util-linux binutils xvfb x11-utils
build_kaleidoscope release kaleidoscope >/dev/null || exit 1
exe="$KALEIDOSCOPE_EXE"
dir="$(mktemp -d)"
xvfb_pid=""
cleanup() {
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT
module_folder() { find "$(dirname "$1")/.." -name "kaleidoscope-$2.so" -printf '%h\n' -quit; }

# What only a window or a screensaver may load: the modules, SDL2, and the X
# libraries that SDL2 and the screensaver pull in (libX11, libXext, libxcb,
# libXau, libXdmcp, and libbsd and libmd below them).
front_end_libraries='kaleidoscope-(window|saver)\.so|libSDL2|/libX[A-Za-z0-9_]*\.so|/libxcb|/libbsd\.so|/libmd\.so'

# libraries NAME COMMAND...: the shared objects the command loaded, one a line.
libraries() {
  local name="$1"
  shift
  rm -f "$dir/$name".*
  LD_DEBUG=libs LD_DEBUG_OUTPUT="$dir/$name" "$@" >/dev/null 2>&1
  cat "$dir/$name".* 2>/dev/null | sed -n 's/.*calling init: //p' | sort -u
}

needed="$(readelf -d "$exe" | grep NEEDED)"
grep -Eq 'SDL|libX|xcb' <<<"$needed" && fail "the executable needs SDL2 or Xlib: $needed"

for mode in --version --help "--headless --time 12:00:00 --png $dir/noon.png"; do
  # shellcheck disable=SC2086
  loaded="$(libraries plain $exe $mode)"
  [ -n "$loaded" ] || fail "$mode: LD_DEBUG saw no library at all"
  grep -Eq "$front_end_libraries" <<<"$loaded" && fail "$mode loaded: $(tr '\n' ' ' <<<"$loaded")"
done

# The terminal front end, on a terminal of its own, ended by a key.
loaded="$( (sleep 1; printf q) | libraries terminal script -qec "$exe --terminal --time 12:00:00" /dev/null)"
[ -n "$loaded" ] || fail "--terminal: LD_DEBUG saw no library at all"
grep -Eq "$front_end_libraries" <<<"$loaded" && fail "--terminal loaded: $(tr '\n' ' ' <<<"$loaded")"

# A window does load the module and SDL2: SDL's off-screen driver, chosen, counts.
if [ -n "$(module_folder "$exe" window)" ]; then
  loaded="$(SDL_VIDEODRIVER=offscreen libraries window timeout 3 "$exe" --window --time 12:00:00)"
  grep -q 'kaleidoscope-window\.so' <<<"$loaded" || fail "--window did not load the module"
  grep -q 'libSDL2' <<<"$loaded" || fail "--window did not load SDL2"
  grep -q 'kaleidoscope-saver\.so' <<<"$loaded" && fail "--window loaded the screensaver's module"
fi

# A screensaver on the root window of a display of its own loads its module and Xlib,
# and neither the window's module nor SDL2.
if [ -n "$(module_folder "$exe" saver)" ]; then
  Xvfb -displayfd 3 -screen 0 640x480x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
  xvfb_pid=$!
  if wait_until 10 test -s "$dir/display" &&
    wait_until 10 env DISPLAY=":$(head -1 "$dir/display")" timeout 5 xdpyinfo >/dev/null 2>&1; then
    loaded="$(DISPLAY=":$(head -1 "$dir/display")" libraries saver \
      timeout --preserve-status 2 "$exe" --root --time 12:00:00)"
    for library in 'kaleidoscope-saver\.so' 'libX11\.so' 'libXext\.so'; do
      grep -q "$library" <<<"$loaded" || fail "--root did not load ${library//\\/}"
    done
    grep -Eq 'kaleidoscope-window\.so|libSDL2' <<<"$loaded" &&
      fail "--root loaded the window's module or SDL2: $(tr '\n' ' ' <<<"$loaded")"
  else
    fail "Xvfb did not start: $(cat "$dir/xvfb.log")"
  fi
fi

# Without its module the program says so in one line and fails as a missing display
# does; the screensaver does not wait for a key.
mkdir -p "$dir/alone/bin"
cp "$exe" "$dir/alone/bin/"
"$dir/alone/bin/kaleidoscope" --window >"$dir/out" 2>"$dir/err" </dev/null
status=$?
[ "$status" = 255 ] || fail "--window without the module: exit code $status"
grep -q '^kaleidoscope: cannot open a window: cannot load the window module .*kaleidoscope-window.so: ' \
  "$dir/err" || fail "--window without the module: $(cat "$dir/err")"
if [ -n "$(module_folder "$exe" saver)" ]; then
  "$dir/alone/bin/kaleidoscope" --root >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
  [ "$status" = 255 ] || fail "--root without the module: exit code $status"
  [ "$(sed -n 2,3p "$dir/err")" = $'\nIllegal function call' ] && [ "$(wc -l <"$dir/err")" = 3 ] &&
    grep -q '^kaleidoscope: cannot draw as a screensaver: cannot load the screensaver module .*kaleidoscope-saver.so: .*No such file' \
      "$dir/err" || fail "--root without the module: $(cat "$dir/err")"
fi

# A build without the window and the screensaver: everything else builds, and
# --window and --root say why they fail.
bare="$KALEIDOSCOPE_BUILD/bare"
cmake -S "$KALEIDOSCOPE_ROOT" -B "$bare" -DCMAKE_BUILD_TYPE=Release -DKALEIDOSCOPE_WINDOW=OFF \
  -DKALEIDOSCOPE_SAVER=OFF -DKALEIDOSCOPE_TESTS=OFF -DKALEIDOSCOPE_BENCHMARKS=OFF >/dev/null &&
  cmake --build "$bare" -j "$KALEIDOSCOPE_JOBS" >/dev/null || fail "the build without the window and the screensaver failed"
if [ -x "$bare/bin/kaleidoscope" ]; then
  [ -z "$(find "$bare" -name 'kaleidoscope-*.so' -print -quit)" ] ||
    fail "the build without the window and the screensaver made a module"
  "$bare/bin/kaleidoscope" --window 2>"$dir/err" </dev/null
  grep -q 'this build has no window front end' "$dir/err" || fail "bare build, --window: $(cat "$dir/err")"
  "$bare/bin/kaleidoscope" --root 2>"$dir/err" </dev/null
  status=$?
  [ "$status" = 255 ] && grep -q 'cannot draw as a screensaver: this build has no X11 front end' "$dir/err" ||
    fail "bare build, --root: exit code $status, $(cat "$dir/err")"
  "$bare/bin/kaleidoscope" --headless --time 12:00:00 --png "$dir/bare.png" ||
    fail "the build without the window and the screensaver cannot run headless"
fi

[ "$failures" -eq 0 ] && echo "modules: the window's and the screensaver's libraries loaded only for them"
exit "$failures"
