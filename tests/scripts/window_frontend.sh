#!/usr/bin/env bash
# The window front end on a virtual X display: the window shows exactly the
# headless wallpaper, any key and the close button end the program with the
# credits on standard output (never into the X connection when standard
# output was closed), and the wait costs almost no CPU.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages xvfb xdotool imagemagick libx11-dev
build_kaleidoscope release kaleidoscope x11_tool
exe="$KALEIDOSCOPE_EXE"
x11_tool="$KALEIDOSCOPE_BUILD/release/bin/x11_tool"
dir="$(mktemp -d)"
xvfb_pid=""
program_pid=""
cleanup() {
  [ -n "$program_pid" ] && kill -KILL "$program_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# The virtual desktop, and the window a program opens on it without --scale:
# the screen at the largest whole factor that fits 80 % of the desktop, at
# least 1.
desktop_width=2560
desktop_height=1600
scale_by_width=$((4 * desktop_width / (5 * 640)))
scale_by_height=$((4 * desktop_height / (5 * 480)))
default_scale=$((scale_by_width < scale_by_height ? scale_by_width : scale_by_height))
default_scale=$((default_scale > 1 ? default_scale : 1))
default_window="$((640 * default_scale))x$((480 * default_scale))"

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 "${desktop_width}x${desktop_height}x24" -nolisten tcp \
  3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
wait_until 10 test -s "$dir/display" || { echo "FAIL: Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$dir/display")"
# SDL_VIDEODRIVER would choose a driver other than this display's.
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
# The number comes a moment before the server takes clients on a busy machine.
wait_until 10 timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 ||
  { echo "FAIL: Xvfb takes no clients"; cat "$dir/xvfb.log"; exit 1; }

# start_window ARGS...: starts the program, sets program_pid and window_id.
start_window() {
  "$exe" "$@" >"$dir/stdout" 2>"$dir/stderr" </dev/null &
  program_pid=$!
  window_id=""
  wait_until 10 eval 'window_id="$(timeout 5 xdotool search --name "^kaleidoscope$" 2>/dev/null | head -1)"; [ -n "$window_id" ]'
}

# finish NAME: waits for the program to end and checks exit code 0 and the credits.
finish() {
  wait_for_exit "$program_pid" 20
  program_pid=""
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE; stderr: $(cat "$dir/stderr")"
  check_credits "$1" "$dir/stdout"
}

"$exe" --headless --time "$QUIET_TIME" --png "$dir/headless.png" || fail "headless run"

# shown REFERENCE: the window shows exactly the picture in REFERENCE.
shown() {
  timeout 5 import -window "$window_id" "$dir/shot.png" 2>/dev/null &&
    same_picture "$dir/shot.png" "$1" >"$dir/compare" 2>&1
}

# The first wallpaper, pixel for pixel, then the wait, then a key.
if start_window --window --time "$QUIET_TIME" --scale 1; then
  if wait_until 8 shown "$dir/headless.png"; then
    check_idle_cpu "window" "$program_pid"
    # Alt+Enter toggles full screen and is no key.
    timeout 5 xdotool windowfocus --sync "$window_id"
    timeout 5 xdotool key alt+Return
    sleep 0.5
    kill -0 "$program_pid" 2>/dev/null || fail "Alt+Enter ended the program"
    timeout 5 xdotool windowfocus --sync "$window_id" 2>/dev/null
    timeout 5 xdotool key space
    finish "key"
  else
    fail "the window never showed the headless wallpaper: $(cat "$dir/compare")"
    cp "$dir/shot.png" "$KALEIDOSCOPE_BUILD/window_shot.png" 2>/dev/null
  fi
else
  fail "no window appeared; stderr: $(cat "$dir/stderr")"
fi

# No front-end option: a display is there, so a window opens at the default
# scale; its close button is a key.
if start_window --time "$QUIET_TIME"; then
  sleep 0.5
  geometry="$(timeout 5 xdotool getwindowgeometry "$window_id" | grep -o '[0-9]*x[0-9]*$')"
  [ "$geometry" = "$default_window" ] || fail "window of $geometry, not $default_window"
  # Every screen pixel a crisp square of default_scale x default_scale.
  convert "$dir/headless.png" -sample "$((100 * default_scale))%" "$dir/scaled.png"
  wait_until 8 shown "$dir/scaled.png" || fail "scaled window: $(cat "$dir/compare")"
  timeout 5 "$x11_tool" close "$window_id" || fail "could not close the window"
  finish "close button"
else
  fail "no window appeared without an option; stderr: $(cat "$dir/stderr")"
fi
[ -z "$program_pid" ] || { kill -KILL "$program_pid" 2>/dev/null; program_pid=""; }

# Started with standard output closed: the X connection does not take its number, so
# the credits cannot go into it; the program ends as ever, and the display still serves.
"$exe" --window --time "$QUIET_TIME" --scale 1 >&- 2>"$dir/stderr" </dev/null &
program_pid=$!
window_id=""
if wait_until 10 eval 'window_id="$(timeout 5 xdotool search --name "^kaleidoscope$" 2>/dev/null | head -1)"; [ -n "$window_id" ]'; then
  [ "$(readlink "/proc/$program_pid/fd/1")" = /dev/null ] ||
    fail "standard output closed: descriptor 1 is $(readlink "/proc/$program_pid/fd/1")"
  timeout 5 xdotool windowfocus --sync "$window_id" 2>/dev/null
  timeout 5 xdotool key space
  wait_for_exit "$program_pid" 20
  [ "$EXIT_CODE" = 0 ] && [ ! -s "$dir/stderr" ] ||
    fail "standard output closed: exit code $EXIT_CODE: $(cat "$dir/stderr")"
  timeout 5 xdotool getdisplaygeometry >/dev/null || fail "standard output closed: the display is gone"
else
  fail "standard output closed: no window appeared: $(cat "$dir/stderr")"
fi
program_pid=""

# Without a display, --window fails as selecting the screen does.
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER timeout 10 "$exe" --window --time "$QUIET_TIME" \
  >"$dir/stdout" 2>"$dir/stderr" </dev/null
code=$?
[ "$code" = 255 ] || fail "--window without a display: exit code $code"
grep -qxF "$FAILURE_MESSAGE" "$dir/stderr" || fail "--window without a display: $(cat "$dir/stderr")"
grep -q "cannot open a window: no display" "$dir/stderr" || fail "--window without a display gave no reason"
[ ! -s "$dir/stdout" ] || fail "--window without a display wrote to standard output"

[ "$failures" -eq 0 ] && echo "window front end: all checks passed"
exit "$failures"
