#!/usr/bin/env bash
# The front ends' libraries only for their front ends: the executable needs
# neither SDL2 nor Xlib; a headless run, --version, --help and the terminal
# front end load neither, nor what they pull in, nor a module; a window loads
# its module (and with it SDL2), a screensaver its own (and with it Xlib); a
# module missing, cut short, from another build or not a file at all is one
# clear line, with outside text quoted; a build without the window and the
# screensaver builds everything else; and --version names the front ends built.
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

# What only a window or a screensaver may load: the modules, SDL2, the X
# libraries that SDL2 and the screensaver pull in (libX11, libXext, libxcb,
# libXau, libXdmcp, and libbsd and libmd below them), and the Wayland ones.
front_end_libraries='kaleidoscope-(window|saver|wayland)\.so|libSDL2|/libX[A-Za-z0-9_]*\.so|/libxcb|/libbsd\.so|/libmd\.so|libwayland|libxkbcommon'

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
    grep -Eq 'kaleidoscope-(window|wayland)\.so|libSDL2|libwayland' <<<"$loaded" &&
      fail "--root loaded the window's or Wayland's module, SDL2 or libwayland: $(tr '\n' ' ' <<<"$loaded")"
    # --saver without a Wayland compositor: the screensaver's module on X11, and nothing
    # of Wayland.
    loaded="$(unset WAYLAND_DISPLAY; DISPLAY=":$(head -1 "$dir/display")" libraries cover \
      timeout --preserve-status 2 "$exe" --saver --time 12:00:00)"
    grep -q 'kaleidoscope-saver\.so' <<<"$loaded" || fail "--saver on X11 did not load the screensaver's module"
    grep -Eq 'kaleidoscope-(window|wayland)\.so|libSDL2|libwayland' <<<"$loaded" &&
      fail "--saver on X11 loaded: $(tr '\n' ' ' <<<"$loaded")"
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
grep -q "^kaleidoscope: cannot open a window: cannot load the window module '.*kaleidoscope-window.so': No such file" \
  "$dir/err" || fail "--window without the module: $(cat "$dir/err")"
if [ -n "$(module_folder "$exe" saver)" ]; then
  "$dir/alone/bin/kaleidoscope" --root >"$dir/out" 2>"$dir/err" </dev/null
  status=$?
  [ "$status" = 255 ] || fail "--root without the module: exit code $status"
  [ "$(sed -n 2,3p "$dir/err")" = $'\nIllegal function call' ] && [ "$(wc -l <"$dir/err")" = 3 ] &&
    grep -q '^kaleidoscope: cannot draw as a screensaver: cannot load the screensaver module .*kaleidoscope-saver.so.: No such file' \
      "$dir/err" || fail "--root without the module: $(cat "$dir/err")"
fi

# Something else in the module's place is refused before the dynamic loader maps it,
# in one line: a module cut short (mapped, it would end the program by SIGBUS), a
# FIFO (opened, it would wait for a writer for ever), another build's module (the
# screensaver's in the window's place) and a folder. Asked for by --window, and
# found when the program chooses a front end by itself.
window_module="$(module_folder "$exe" window)/kaleidoscope-window.so"
saver_module="$(module_folder "$exe" saver)/kaleidoscope-saver.so"
if [ -f "$window_module" ]; then
  mkdir -p "$dir/alone/lib/kaleidoscope/modules"
  placed="$dir/alone/lib/kaleidoscope/modules/kaleidoscope-window.so"
  while IFS='|' read -r name make_it problem; do
    rm -rf "$placed"
    eval "$make_it"
    for how in --window automatic; do
      arguments=(--window --time 12:00:00)
      [ "$how" = automatic ] && arguments=(--time 12:00:00)
      DISPLAY=:9999 timeout 10 "$dir/alone/bin/kaleidoscope" "${arguments[@]}" \
        >"$dir/out" 2>"$dir/err" </dev/null
      status=$?
      [ "$status" = 255 ] || fail "$name, $how: exit code $status: $(head -c 300 "$dir/err")"
      grep -q "^kaleidoscope: .*: the window module '$dir/alone/bin/\.\./lib/kaleidoscope/modules/kaleidoscope-window\.so' $problem$" "$dir/err" ||
        fail "$name, $how: $(cat "$dir/err")"
    done
  done <<TABLE
cut short|head -c 30000 "$window_module" >"\$placed"|is cut short
a FIFO|mkfifo "\$placed"|is not a regular file
another build's|cp "$saver_module" "\$placed"|belongs to another build of the program
a folder|mkdir "\$placed"|is not a regular file
TABLE
  # The whole module, copied, is this build's.
  rm -rf "$placed"
  cp "$window_module" "$placed"
  SDL_VIDEODRIVER=offscreen timeout 3 "$dir/alone/bin/kaleidoscope" --window --time 12:00:00 \
    >/dev/null 2>"$dir/err" </dev/null
  [ ! -s "$dir/err" ] || fail "the copied module: $(cat "$dir/err")"
  rm -rf "$dir/alone/lib"
fi

# Outside text in these messages is quoted as the command line's is: a folder of the
# program's whose name would retitle the terminal, a right-to-left override and a
# line separator in it, and a video driver named with escape sequences.
hostile=$'\e]0;owned\a\u202e\u2028'
mkdir -p "$dir/$hostile/bin"
cp "$exe" "$dir/$hostile/bin/"
"$dir/$hostile/bin/kaleidoscope" --window >"$dir/out" 2>"$dir/err" </dev/null
grep -qF "module '$dir/\\e]0;owned\\x07\\xe2\\x80\\xae\\xe2\\x80\\xa8/" "$dir/err" &&
  ! grep -q $'\e\|\a\|\u202e\|\u2028' "$dir/err" || fail "the program's folder unquoted: $(cat -v "$dir/err")"
if [ -f "$window_module" ]; then
  SDL_VIDEODRIVER=$'\e[31mred' "$exe" --window >"$dir/out" 2>"$dir/err" </dev/null
  grep -qF "'\\e[31mred" "$dir/err" && ! grep -q $'\e' "$dir/err" ||
    fail "the video driver unquoted: $(cat -v "$dir/err")"
fi

# A build without the window, the screensaver and Wayland: everything else builds,
# and --window, --root and --saver say why they fail.
bare="$KALEIDOSCOPE_BUILD/bare"
# A module left by an earlier configuration of this folder is no module of this one.
[ ! -d "$bare" ] || find "$bare" -name 'kaleidoscope-*.so' -delete
cmake -S "$KALEIDOSCOPE_ROOT" -B "$bare" -DCMAKE_BUILD_TYPE=Release -DKALEIDOSCOPE_WINDOW=OFF \
  -DKALEIDOSCOPE_SAVER=OFF -DKALEIDOSCOPE_WAYLAND=OFF -DKALEIDOSCOPE_TESTS=OFF -DKALEIDOSCOPE_BENCHMARKS=OFF >/dev/null &&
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
  env -u WAYLAND_DISPLAY DISPLAY=:9999 "$bare/bin/kaleidoscope" --saver 2>"$dir/err" </dev/null
  status=$?
  [ "$status" = 255 ] && grep -q 'cannot run --saver: this build has no X11 front end' "$dir/err" ||
    fail "bare build, --saver: exit code $status, $(cat "$dir/err")"
  "$bare/bin/kaleidoscope" --headless --time 12:00:00 --png "$dir/bare.png" ||
    fail "the build without the window and the screensaver cannot run headless"
  [ "$("$bare/bin/kaleidoscope" --version | sed -n 2p)" = "front ends: headless, terminal" ] ||
    fail "bare build, --version: $("$bare/bin/kaleidoscope" --version | tr '\n' ' ')"
fi
# --version names each front end this build has, and only those.
expected="front ends: headless, terminal"
[ -z "$(module_folder "$exe" window)" ] || expected="$expected, window (SDL2)"
[ -z "$(module_folder "$exe" wayland)" ] || expected="$expected, Wayland (window, saver, wallpaper)"
[ -z "$(module_folder "$exe" saver)" ] || expected="$expected, X11 (screensaver, saver, wallpaper)"
[ "$("$exe" --version | sed -n 2p)" = "$expected" ] ||
  fail "--version: $("$exe" --version | tr '\n' ' '), expected '$expected'"

[ "$failures" -eq 0 ] && echo "modules: the window's and the screensaver's libraries loaded only for them"
exit "$failures"
