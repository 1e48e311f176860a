#!/usr/bin/env bash
# The window front end on a virtual X display: the window shows exactly the
# headless wallpaper, any key and the close button end the program with the
# credits on standard output (never into the X connection when standard
# output was closed), and the wait costs almost no CPU. Started without a
# terminal on standard output, the window shows the credits (read off a
# screenshot) for a few seconds, or until a key or the close button; started
# from a terminal without a front-end option, it says so on standard error.
# Without a display the failure report is exactly the program's.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages xvfb xdotool imagemagick libx11-dev console-setup-linux tesseract-ocr tesseract-ocr-eng \
  tesseract-ocr-rus bsdutils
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
  wait_until 10 eval 'window_id="$(timeout 5 xdotool search --name "^kaleidoscope" 2>/dev/null | head -1)"; [ -n "$window_id" ]'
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

# words FILE: the lines of FILE that hold words, with their words only (the reader
# below takes the VGA font's "!" for "?" now and then).
words() { LC_ALL=C.UTF-8 sed -e 's/[^[:alnum:] ]//g' -e '/^ *$/d' "$1"; }
printf '%s\n%s\n' "$CREDIT_LINE_1" "$CREDIT_LINE_2" >"$dir/credit-lines"
# credits_shown: the window shows the two credit lines and nothing else, as a reader
# of the screenshot (tesseract, black on white at twice the size) makes them out.
credits_shown() {
  timeout 5 import -window "$window_id" "$dir/credits.png" 2>/dev/null &&
    convert "$dir/credits.png" -negate -sample 200% "$dir/credits-read.png" &&
    tesseract "$dir/credits-read.png" "$dir/credits" -l rus+eng 2>/dev/null &&
    [ "$(words "$dir/credits.txt")" = "$(words "$dir/credit-lines")" ]
}

# key: a key to the program's window.
key() {
  timeout 5 xdotool windowfocus --sync "$window_id" 2>/dev/null
  timeout 5 xdotool key "${1:-space}"
}

# ended_within SECONDS: the program ends within SECONDS; sets waited_ms.
ended_within() {
  local began=$(date +%s%N)
  wait_until "$1" eval "! kill -0 $program_pid 2>/dev/null"
  local status=$?
  waited_ms=$(( ($(date +%s%N) - began) / 1000000 ))
  return "$status"
}

# The first wallpaper, pixel for pixel, then the wait, then a key: with standard
# output a file, the credits stay in the window until another key.
if start_window --window --time "$QUIET_TIME" --scale 1; then
  if wait_until 8 shown "$dir/headless.png"; then
    check_idle_cpu "window" "$program_pid"
    # Alt+Enter toggles full screen and is no key.
    key alt+Return
    sleep 0.5
    kill -0 "$program_pid" 2>/dev/null || fail "Alt+Enter ended the program"
    key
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

# With standard output a file, the credits stay in the window until a key, or
# the close button, or by themselves a few seconds on.
# to_the_credits: a new window, its wallpaper, a key and the credits in the window.
to_the_credits() {
  start_window --window --time "$QUIET_TIME" --scale 1 && wait_until 8 shown "$dir/headless.png" &&
    key && wait_until 4 credits_shown && return 0
  fail "$1: the window did not show the credits: '$(cat "$dir/credits.txt" 2>/dev/null)'"
  cp "$dir/credits.png" "$KALEIDOSCOPE_BUILD/window_credits_shot.png" 2>/dev/null
  return 1
}
if to_the_credits "key"; then
  key
  ended_within 1 || fail "a key on the credits did not close the window at once"
  finish "key on the credits"
fi
if to_the_credits "no key"; then
  ended_within 10
  echo "the credits stayed $waited_ms ms after they were read"
  [ "$waited_ms" -ge 2000 ] && [ "$waited_ms" -le 6000 ] ||
    fail "no key: the credits stayed $waited_ms ms"
  finish "credits without a key"
fi
if to_the_credits "close button"; then
  timeout 5 "$x11_tool" close "$window_id" || fail "could not close the credits' window"
  ended_within 1 || fail "the close button did not close the credits at once"
  finish "close button on the credits"
fi
[ -z "$program_pid" ] || { kill -KILL "$program_pid" 2>/dev/null; program_pid=""; }

# From a terminal (script(1) makes one): standard output shows the credits, so the
# window closes at the key; and the program says where it draws when it chose the
# window by itself.
for options in "--time $QUIET_TIME" "--window --time $QUIET_TIME"; do
  script -qec "'$exe' $options" /dev/null >"$dir/typescript" 2>&1 < <(sleep 30) &
  script_pid=$!
  window_id=""
  if wait_until 10 eval 'window_id="$(timeout 5 xdotool search --name "^kaleidoscope" 2>/dev/null | head -1)"; [ -n "$window_id" ]'; then
    program_pid="$(timeout 5 xdotool getwindowpid "$window_id")"
    sleep 1
    key
    ended_within 2 || fail "from a terminal ($options): still running 2 s after the key"
    grep -qF "$CREDIT_LINE_1" "$dir/typescript" || fail "from a terminal ($options): no credits there"
    said="$(grep -c '^drawing in a window; --terminal draws here.$' "$dir/typescript")"
    case "$options" in
      --window*) [ "$said" = 0 ] || fail "--window from a terminal: said where it draws" ;;
      *) [ "$said" = 1 ] || fail "from a terminal: said where it draws $said times: $(cat "$dir/typescript")" ;;
    esac
  else
    fail "from a terminal ($options): no window"
  fi
  [ -z "$program_pid" ] || kill -KILL "$program_pid" 2>/dev/null
  kill -KILL "$script_pid" 2>/dev/null
  wait "$script_pid" 2>/dev/null
  program_pid=""
done
# With standard error not a terminal, not a word.
if start_window --time "$QUIET_TIME" && sleep 1 && key && ended_within 10; then
  [ ! -s "$dir/stderr" ] || fail "the window chosen with standard error a file: '$(cat "$dir/stderr")'"
fi
[ -z "$program_pid" ] || { kill -KILL "$program_pid" 2>/dev/null; program_pid=""; }

# Started with standard output closed: the X connection does not take its number, so
# the credits cannot go into it; the program ends as ever, and the display still serves.
"$exe" --window --time "$QUIET_TIME" --scale 1 >&- 2>"$dir/stderr" </dev/null &
program_pid=$!
window_id=""
if wait_until 10 eval 'window_id="$(timeout 5 xdotool search --name "^kaleidoscope" 2>/dev/null | head -1)"; [ -n "$window_id" ]'; then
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
# The reason, then the program's failure report as it is anywhere: a line break
# and the message.
printf 'kaleidoscope: cannot open a window: no display (DISPLAY and WAYLAND_DISPLAY are not set)\n\n%s\n' \
  "$FAILURE_MESSAGE" | cmp -s - "$dir/stderr" || fail "--window without a display: '$(cat "$dir/stderr")'"
[ ! -s "$dir/stdout" ] || fail "--window without a display wrote to standard output"

[ "$failures" -eq 0 ] && echo "window front end: all checks passed"
exit "$failures"
