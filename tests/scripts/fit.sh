#!/usr/bin/env bash
# Filling today's screens, on a virtual X display of 1920 x 1080: the window
# full screen on a bare server (no window manager) and under one (openbox),
# then resized; the screensaver in windows of 1920 x 1080 and 1366 x 768. Each
# shows exactly the screen as --fit has it, by the rule written out apart
# (tests/support/fit_reference.h), on black; full screen hides the mouse
# cursor (XFixes' image of it), also after Alt+Enter, and a window shows it.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages xvfb xdotool imagemagick openbox x11-utils libx11-dev libxfixes-dev
build_kaleidoscope release kaleidoscope x11_tool export_check >/dev/null ||
  { echo "FAIL: the build failed"; exit 1; }
exe="$KALEIDOSCOPE_EXE"
x11_tool="$KALEIDOSCOPE_BUILD/release/bin/x11_tool"
check_tool="$KALEIDOSCOPE_BUILD/release/bin/export_check"
dir="$(mktemp -d)"
# The display, the window manager, the programs and the windows are this shell's jobs.
cleanup() {
  local jobs
  jobs="$(jobs -p)"
  [ -z "$jobs" ] || kill -KILL $jobs 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
wait_until 10 test -s "$dir/display" || { echo "FAIL: Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$dir/display")"
unset WAYLAND_DISPLAY SDL_VIDEODRIVER XSCREENSAVER_WINDOW
wait_until 10 timeout 5 xdpyinfo >/dev/null 2>&1 ||
  { echo "FAIL: Xvfb takes no clients"; cat "$dir/xvfb.log"; exit 1; }

"$exe" --headless --time "$QUIET_TIME" --png "$dir/screen.png" || fail "headless run"

# fitted WINDOW MODE: the window (or root) shows the screen fitted by MODE, on black.
fitted() {
  timeout 5 import -window "$1" -depth 8 "PNG24:$dir/shot.png" 2>/dev/null &&
    "$check_tool" --live "$dir/screen.png" "$dir/shot.png" "$2" >"$dir/compare" 2>&1
}
# expect_fitted NAME WINDOW MODE: within 8 s.
expect_fitted() {
  wait_until 8 fitted "$2" "$3" && return 0
  fail "$1: $(cat "$dir/compare"); stderr: $(cat "$dir/stderr")"
  cp "$dir/shot.png" "$KALEIDOSCOPE_BUILD/fit_$(tr ' ' _ <<<"$1").png" 2>/dev/null
  return 1
}
# cursor_is hidden|shown X Y: with the pointer at (X, Y) of the screen.
cursor_is() {
  timeout 5 xdotool mousemove --sync "$2" "$3" 2>/dev/null
  [[ "$(timeout 5 "$x11_tool" cursor)" == "$1"* ]]
}
geometry() {
  timeout 5 xdotool getwindowgeometry "$window_id" | awk '/Position/ { p = $2 } /Geometry/ { print p " " $2 }'
}

# start_window ARGS...: starts the program, sets program_pid and window_id.
start_window() {
  "$exe" "$@" >"$dir/stdout" 2>"$dir/stderr" </dev/null &
  program_pid=$!
  window_id=""
  wait_until 10 eval 'window_id="$(timeout 5 xdotool search --pid "$program_pid" --name "^kaleidoscope" 2>/dev/null | head -1)"; [ -n "$window_id" ]' ||
    fail "no window for $*; stderr: $(cat "$dir/stderr")"
}
# press KEYS: to the window, as a person at it.
press() {
  timeout 5 xdotool windowfocus --sync "$window_id" 2>/dev/null
  timeout 5 xdotool key "$1"
}
# finish NAME: a key ends the program with the credits.
finish() {
  press space
  wait_for_exit "$program_pid" 20
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE; stderr: $(cat "$dir/stderr")"
  check_credits "$1" "$dir/stdout"
}

# full_screen_checks NAME: full screen covers the display with the cover picture (three
# times the screen, its middle 1080 rows) and hides the cursor; Alt+Enter gives back the
# window with its cursor. Then a run that starts in a window: Alt+Enter makes it full
# screen, without a cursor. (Each run checks its first wallpaper, which stays ten
# seconds.)
full_screen_checks() {
  local name="$1"
  start_window --window --fullscreen --time "$QUIET_TIME"
  [ -n "$window_id" ] || return
  title="$(timeout 5 xdotool getwindowname "$window_id")"
  [ "$title" = "kaleidoscope — 12:00:01" ] || fail "$name: the title is '$title'"
  expect_fitted "$name full screen" root cover
  [ "$(geometry)" = "0,0 1920x1080" ] || fail "$name: full screen at $(geometry)"
  wait_until 5 cursor_is hidden 960 540 || fail "$name: a cursor over the full screen"
  press alt+Return
  wait_until 5 eval '[ "$(geometry | cut -d" " -f2)" = 640x480 ]' ||
    fail "$name: Alt+Enter left a window at $(geometry)"
  local x y
  read -r x y < <(geometry | tr ',' ' ' | awk '{ print $1 + 320, $2 + 240 }')
  wait_until 5 cursor_is shown "$x" "$y" || fail "$name: no cursor over the window"
  finish "$name"
  start_window --window --time "$QUIET_TIME"
  [ -n "$window_id" ] || return
  press alt+Return
  wait_until 5 eval '[ "$(geometry)" = "0,0 1920x1080" ]' ||
    fail "$name: Alt+Enter left the window at $(geometry)"
  expect_fitted "$name full screen after Alt+Enter" root cover
  wait_until 5 cursor_is hidden 960 540 || fail "$name: a cursor after Alt+Enter"
  finish "$name, Alt+Enter"
}

# --- A bare server: nobody makes the window full screen but the window itself.
full_screen_checks "without a window manager"

# --- Under a window manager.
mkdir -p "$dir/home"
HOME="$dir/home" openbox --sm-disable >"$dir/openbox.log" 2>&1 &
wait_until 10 eval 'xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"' ||
  fail "openbox did not start: $(cat "$dir/openbox.log")"
full_screen_checks "under a window manager"
# Resized between whole factors, in each mode.
for mode in cover contain whole; do
  start_window --window --fit "$mode" --time "$QUIET_TIME"
  [ -n "$window_id" ] || continue
  timeout 5 xdotool windowsize --sync "$window_id" 1366 768
  expect_fitted "window of 1366x768, $mode" "$window_id" "$mode"
  finish "--fit $mode"
done

# --- The screensaver in windows of today's screens, as a daemon gives it one.
for size in 1920x1080 1366x768; do
  for mode in cover contain; do
    rm -f "$dir/window"
    "$x11_tool" create "${size%x*}" "${size#*x}" >"$dir/window" &
    wait_until 5 test -s "$dir/window" || { fail "could not make a window"; continue; }
    window="$(cat "$dir/window")"
    arguments=(--window-id "$window" --time "$QUIET_TIME")
    [ "$mode" = cover ] || arguments+=(--fit "$mode")
    "$exe" "${arguments[@]}" >"$dir/stdout" 2>"$dir/stderr" </dev/null &
    saver_pid=$!
    expect_fitted "screensaver in $size, $mode" "$window" "$mode"
    "$x11_tool" destroy "$window"
    wait_for_exit "$saver_pid" 5
    [ "$EXIT_CODE" = 0 ] || fail "screensaver in $size, $mode: exit code $EXIT_CODE"
  done
done

[ "$failures" -eq 0 ] && echo "fit: every check passed"
exit "$failures"
