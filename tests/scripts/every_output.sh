#!/usr/bin/env bash
# --saver and --wallpaper on every output, as users have them: on a headless
# sway (the layer shell, two outputs, one of scale 2), on a headless weston
# (no layer shell) and on an Xvfb with two X screens. Each output shows exactly the headless picture of its own device
# size; the screensaver ends at once and quietly on a key, a click or a move
# of the pointer (not on a one-pixel jitter), also when swayidle starts it;
# the wallpaper stays below a window, follows outputs that come and go, and
# ends only on SIGTERM; the window on sway ends on every key from a virtual
# keyboard with the credits, toggles full screen on Alt+Enter and fills a
# resized window; --setup-screensaver prints swayidle's lines; and over a
# minute with five marks each mode costs well under 1 % of a core.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages sway grim wtype swayidle weston xvfb xdotool imagemagick libx11-dev libxext-dev \
  libxrandr-dev libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev
build_kaleidoscope release kaleidoscope wayland_pointer x11_tool ||
  { echo "FAIL: the build failed"; exit 1; }
dir="$(mktemp -d)"
cleanup() {
  local pid
  for pid in $(running_copies) $(cat "$dir"/home/*.pid 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  local jobs
  jobs="$(jobs -p)"
  [ -z "$jobs" ] || kill -KILL $jobs 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# sway refuses to run as root: as root, the compositor and its clients run as
# nobody, with a home and a runtime folder of their own and a copy of the
# program (its modules where it looks for them) that nobody may run.
chmod 755 "$dir"
mkdir -p "$dir/bin" "$dir/home" "$dir/runtime"
install -m 755 "$KALEIDOSCOPE_EXE" "$dir/bin/kaleidoscope"
install -m 755 "$KALEIDOSCOPE_BUILD/release/bin/wayland_pointer" "$dir/bin/wayland_pointer"
for module in $(cd "$KALEIDOSCOPE_BUILD/release" && find lib -name 'kaleidoscope-*.so'); do
  install -D -m 644 "$KALEIDOSCOPE_BUILD/release/$module" "$dir/$module"
done
exe="$dir/bin/kaleidoscope"
x11_tool="$KALEIDOSCOPE_BUILD/release/bin/x11_tool"
chmod 700 "$dir/runtime"
# session_env: the compositor's sockets once it runs (sway takes a SWAYSOCK that is set,
# even empty, for its own).
session_env() {
  echo HOME="$dir/home" PATH="$dir/bin:/usr/bin:/bin" XDG_RUNTIME_DIR="$dir/runtime"
  [ -z "${wayland_display:-}" ] || echo WAYLAND_DISPLAY="$wayland_display" SWAYSOCK="$swaysock"
}
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$dir/home" "$dir/runtime"
  as_user() { runuser -u nobody -- env -i $(session_env) "$@"; }
else
  as_user() { env -i $(session_env) "$@"; }
fi
# as_client COMMAND...: an input or screenshot tool, straight on the compositor's socket
# (root may open it), so that timings leave out starting a session for another user.
as_client() { env -i $(session_env) "$@"; }

# in_background NAME COMMAND...: COMMAND as the compositor's user in the background;
# its pid goes to home/NAME.pid, which the clean-up ends, and NAME_job is the job.
in_background() {
  local name="$1"
  shift
  rm -f "$dir/home/$name.pid"
  as_user sh -c 'echo $$ >"$0"; exec "$@"' "$dir/home/$name.pid" "$@" \
    >"$dir/$name.out" 2>"$dir/$name.err" </dev/null &
  printf -v "${name}_job" '%s' "$!"
  wait_until 5 test -s "$dir/home/$name.pid"
  printf -v "${name}_pid" '%s' "$(cat "$dir/home/$name.pid" 2>/dev/null)"
}

# running_copies: the processes that run this test's copy of the program.
running_copies() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$exe" ] && echo "${process#/proc/}"
  done
}

# start NAME ENV... -- ARGS...: the program with ARGS as the compositor's user, with
# env's arguments ENV (DISPLAY=..., -u WAYLAND_DISPLAY); sets NAME_job (whose exit code is the program's) and
# NAME_pid (the program itself).
start() {
  local name="$1" environment=()
  shift
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  in_background "$name" env "${environment[@]}" "$exe" "$@"
}

# ended_quietly NAME JOB: the program has ended with exit code 0 and printed nothing.
ended_quietly() {
  wait_for_exit "$2" 5
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE; $(cat "$dir/$1.err" 2>/dev/null)"
}
quiet_output() {
  [ ! -s "$dir/$1.out" ] && [ ! -s "$dir/$1.err" ] ||
    fail "$1: printed '$(cat "$dir/$1.out" "$dir/$1.err")'"
}

# alive NAME PID: the process still runs.
alive() { kill -0 "$2" 2>/dev/null || fail "$1: the program ended"; }

# ends_within MS NAME JOB COMMAND...: COMMAND ends the program within MS milliseconds,
# with exit code 0 and no output.
ends_within() {
  local limit_ms="$1" name="$2" job="$3" began took pid_var="${2}_pid"
  shift 3
  began=$(date +%s%N)
  # In the background: a tool may go on after its input is sent (xdotool click holds the
  # button for 100 ms).
  "$@" &
  local input=$!
  # Looked at every few milliseconds: the end comes sooner than wait_until's tenths.
  local tries=0
  while kill -0 "${!pid_var}" 2>/dev/null && [ "$tries" -lt 1000 ]; do
    sleep 0.005
    tries=$((tries + 1))
  done
  took=$((($(date +%s%N) - began) / 1000000))
  wait "$input"
  wait_for_exit "$job" 5
  echo "$name: ended $took ms after the input (exit code $EXIT_CODE)"
  [ "$EXIT_CODE" = 0 ] || fail "$name: exit code $EXIT_CODE; $(cat "$dir/$name.err")"
  [ "$took" -le "$limit_ms" ] || fail "$name: ended $took ms after the input, not within $limit_ms"
  quiet_output "$name"
}

# The references: the headless picture of the same start at each device size.
for size in 1920x1080 1280x960 800x600 640x480; do
  "$exe" --headless --time "$QUIET_TIME" --size "$size" --png "$dir/ref-$size.png" ||
    fail "headless run at $size"
done

# ---------------------------------------------------------------- Wayland
cat >"$dir/sway.config" <<'CONFIG'
output HEADLESS-1 resolution 1920x1080 position 0 0 scale 1
output HEADLESS-2 resolution 1280x960 position 1920 0 scale 2
default_border none
default_floating_border none
seat * hide_cursor 100
for_window [app_id="kaleidoscope"] floating enable
CONFIG
chmod 644 "$dir/sway.config"
in_background sway env WLR_BACKENDS=headless WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman \
  WLR_HEADLESS_OUTPUTS=2 sway -c "$dir/sway.config"

wait_until 15 eval 'ls "$dir/runtime" | grep -q "^sway-ipc"' ||
  { echo "FAIL: sway did not start"; cat "$dir/sway.err"; exit 1; }
wayland_display="$(ls "$dir/runtime" | grep -m1 '^wayland-[0-9]*$')"
swaysock="$dir/runtime/$(ls "$dir/runtime" | grep -m1 '^sway-ipc')"
sway() { as_client swaymsg "$@" >/dev/null; }
wait_until 10 sway -t get_version || { echo "FAIL: sway takes no commands"; exit 1; }

# shown_on OUTPUT REFERENCE: a screenshot of the output equals REFERENCE.
shown_on() {
  rm -f "$dir/home/shot.png"
  as_client grim -o "$1" "$dir/home/shot.png" 2>/dev/null &&
    same_picture "$dir/home/shot.png" "$2" >"$dir/compare" 2>&1
}

# A pointer device for the seat, which a headless sway has none of: the cursor that
# swaymsg moves reaches clients only through one.
in_background pointer wayland_pointer hold
sleep 0.5

# --- The screensaver covers both outputs at their device sizes; a key ends it.
start saver -- --saver --time "$QUIET_TIME"
wait_until 8 shown_on HEADLESS-1 "$dir/ref-1920x1080.png" ||
  fail "saver: the 1920x1080 output: $(cat "$dir/compare"); $(cat "$dir/saver.err")"
wait_until 8 shown_on HEADLESS-2 "$dir/ref-1280x960.png" ||
  fail "saver: the 1280x960 output at scale 2: $(cat "$dir/compare")"
sway seat - cursor move 1 0
sleep 0.5
alive "saver: a one-pixel jitter" "$saver_pid"
ends_within 100 saver "$saver_job" as_client wtype x

# --- The pointer moved, or a click.
start saver -- --saver --time "$QUIET_TIME"
sleep 1
ends_within 100 saver "$saver_job" sway seat - cursor move 40 30
start saver -- --saver --time "$QUIET_TIME"
sleep 1
ends_within 100 saver "$saver_job" as_client "$dir/bin/wayland_pointer" click

# --- swayidle runs it after a second of idleness, and a key ends it.
in_background swayidle swayidle -w timeout 1 "$exe --saver --time $QUIET_TIME"
idle_saver=""
wait_until 10 eval 'idle_saver="$(running_copies | head -1)"; [ -n "$idle_saver" ]' ||
  fail "swayidle did not start the screensaver: $(cat "$dir/swayidle.err")"
if [ -n "$idle_saver" ]; then
  wait_until 8 shown_on HEADLESS-1 "$dir/ref-1920x1080.png" ||
    fail "swayidle's saver: $(cat "$dir/compare")"
  as_client wtype x
  wait_until 1 eval '! kill -0 "$idle_saver" 2>/dev/null' || fail "swayidle's saver outlived a key"
fi
# --setup-screensaver on Wayland prints swayidle's lines, as it runs, and edits nothing.
as_user "$exe" --setup-screensaver >"$dir/setup.out" 2>"$dir/setup.err"
code=$?
[ "$code" = 0 ] || fail "--setup-screensaver on Wayland: exit code $code; $(cat "$dir/setup.err")"
grep -qF "exec swayidle -w timeout 300 'kaleidoscope --saver'" "$dir/setup.out" ||
  fail "--setup-screensaver on Wayland: no swayidle line: $(cat "$dir/setup.out")"
! grep -q hypridle "$dir/setup.out" || fail "--setup-screensaver on Wayland: hypridle's lines too"
[ ! -e "$dir/home/.xscreensaver" ] || fail "--setup-screensaver on Wayland wrote ~/.xscreensaver"
kill "$swayidle_pid" 2>/dev/null
wait "$swayidle_job" 2>/dev/null
for pid in $(running_copies); do kill -TERM "$pid"; done

# --- The wallpaper below a window, on an output added while it runs, and after one
# goes away.
start wallpaper -- --wallpaper --time "$QUIET_TIME"
wait_until 8 shown_on HEADLESS-1 "$dir/ref-1920x1080.png" ||
  fail "wallpaper: the 1920x1080 output: $(cat "$dir/compare"); $(cat "$dir/wallpaper.err")"
wait_until 8 shown_on HEADLESS-2 "$dir/ref-1280x960.png" ||
  fail "wallpaper: the 1280x960 output at scale 2: $(cat "$dir/compare")"
start window -- --window --scale 1 --time "$QUIET_TIME"
# window_rect: "X Y W H" of the program's window in the compositor's layout.
window_rect() {
  as_client swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") == "kaleidoscope":
        r = node["rect"]; print(r["x"], r["y"], r["width"], r["height"]); sys.exit()
    for child in node.get("nodes", []) + node.get("floating_nodes", []): walk(child)
walk(json.load(sys.stdin))'
}
# window_shows REFERENCE: the window's part of the first output equals REFERENCE.
window_shows() {
  local x y w h
  read -r x y w h < <(window_rect)
  [ -n "${h:-}" ] || return 1
  as_client grim -o HEADLESS-1 "$dir/home/shot.png" 2>/dev/null &&
    convert "$dir/home/shot.png" -crop "${w}x${h}+${x}+${y}" +repage "$dir/crop.png" &&
    same_picture "$dir/crop.png" "$1" >"$dir/compare" 2>&1
}
if wait_until 8 window_shows "$dir/ref-640x480.png"; then
  # Around the window, the wallpaper.
  read -r x y w h < <(window_rect)
  convert "$dir/home/shot.png" -crop "1920x${y}+0+0" +repage "$dir/above.png"
  convert "$dir/ref-1920x1080.png" -crop "1920x${y}+0+0" +repage "$dir/above-ref.png"
  same_picture "$dir/above.png" "$dir/above-ref.png" >"$dir/compare" ||
    fail "wallpaper: not around the window: $(cat "$dir/compare")"
else
  fail "wallpaper: the window is not on top of it: $(cat "$dir/compare"); $(cat "$dir/window.err")"
fi
kill -TERM "$window_pid" 2>/dev/null
wait "$window_job" 2>/dev/null
# A change of scale: the same device pixels, painted anew for the new surface size.
sway output HEADLESS-2 scale 1
sleep 0.5
wait_until 8 shown_on HEADLESS-2 "$dir/ref-1280x960.png" ||
  fail "wallpaper: the 1280x960 output turned to scale 1: $(cat "$dir/compare")"
sway output HEADLESS-2 scale 2
sway create_output
new_output="$(as_client swaymsg -t get_outputs -r | python3 -c '
import json, sys
names = [o["name"] for o in json.load(sys.stdin) if o["name"] not in ("HEADLESS-1", "HEADLESS-2")]
print(names[0] if names else "")')"
sway output "$new_output" resolution 1280x960 scale 1
wait_until 8 shown_on "$new_output" "$dir/ref-1280x960.png" ||
  fail "wallpaper: the output created while it runs ($new_output): $(cat "$dir/compare")"
# Sway 1.7 unplugs a headless output by turning it off: its wl_output goes.
sway output "$new_output" disable
sleep 0.5
alive "wallpaper: an output unplugged" "$wallpaper_pid"
as_client wtype x
sleep 0.3
alive "wallpaper: a key" "$wallpaper_pid"
kill -TERM "$wallpaper_pid"
ended_quietly wallpaper "$wallpaper_job"
quiet_output wallpaper

# --- The window under sway: every key from a virtual keyboard ends it with the credits
# (SDL's own Wayland keyboard crashed on about half of them), which then stay in the
# window until a second key.
crashes=0
for run in $(seq 1 20); do
  start window -- --window --time "$QUIET_TIME"
  wait_until 5 eval '[ -n "$(window_rect)" ]' || { fail "window run $run: no window"; continue; }
  as_client wtype x
  # Standard output is no terminal: the credits stay in the window a few seconds, and a
  # second key closes it at once.
  sleep 0.5
  [ "$run" != 1 ] || alive "window: the credits in the window" "$window_pid"
  as_client wtype y
  wait_for_exit "$window_job" 8
  if [ "$EXIT_CODE" != 0 ]; then
    crashes=$((crashes + 1))
    fail "window run $run: exit code $EXIT_CODE; $(cat "$dir/window.err")"
  else
    check_credits "window run $run" "$dir/window.out"
  fi
done
echo "window: 20 runs ended by wtype, $crashes of them not with exit code 0"

# Alt+Enter toggles full screen and is no key; a resized window is filled (cover).
start window -- --window --scale 1 --time "$QUIET_TIME"
fullscreen_mode() {
  as_client swaymsg -t get_tree -r | python3 -c '
import json, sys
def walk(node):
    if node.get("app_id") == "kaleidoscope": print(node.get("fullscreen_mode")); sys.exit()
    for child in node.get("nodes", []) + node.get("floating_nodes", []): walk(child)
walk(json.load(sys.stdin))'
}
if wait_until 8 window_shows "$dir/ref-640x480.png"; then
  as_client wtype -M alt -k Return -m alt
  wait_until 3 eval '[ "$(fullscreen_mode)" = 1 ]' || fail "Alt+Enter: not full screen"
  wait_until 8 shown_on HEADLESS-1 "$dir/ref-1920x1080.png" ||
    fail "Alt+Enter: the full screen does not show the cover picture: $(cat "$dir/compare")"
  as_client wtype -M alt -k Return -m alt
  wait_until 3 eval '[ "$(fullscreen_mode)" = 0 ]' || fail "Alt+Enter again: still full screen"
  alive "Alt+Enter" "$window_pid"
  sway '[app_id="kaleidoscope"]' resize set 800 600
  wait_until 8 window_shows "$dir/ref-800x600.png" ||
    fail "window resized to 800x600: $(cat "$dir/compare")"
  as_client wtype q
  sleep 0.5
  as_client wtype q
  wait_for_exit "$window_job" 8
  [ "$EXIT_CODE" = 0 ] || fail "window: exit code $EXIT_CODE after a key"
  check_credits "window after Alt+Enter and a resize" "$dir/window.out"
else
  fail "the window does not show the headless picture: $(cat "$dir/compare"); $(cat "$dir/window.err")"
fi

# ---------------------------------------------------------------- Without a layer shell
# Weston has none: --wallpaper is a usage error that says why, and --saver opens a
# full-screen window on the output instead.
in_background weston weston --backend=headless-backend.so --width=1024 --height=768 \
  --socket=wayland-weston --idle-time=0
if wait_until 10 test -S "$dir/runtime/wayland-weston"; then
  as_user env WAYLAND_DISPLAY=wayland-weston "$exe" --wallpaper --time "$QUIET_TIME" \
    >"$dir/weston-wallpaper.out" 2>"$dir/weston-wallpaper.err" </dev/null
  code=$?
  [ "$code" = 2 ] || fail "--wallpaper without a layer shell: exit code $code"
  grep -q "^kaleidoscope: --wallpaper needs a compositor with the layer shell" \
    "$dir/weston-wallpaper.err" || fail "--wallpaper without a layer shell: $(cat "$dir/weston-wallpaper.err")"
  start weston_saver WAYLAND_DISPLAY=wayland-weston WAYLAND_DEBUG=1 -- --saver --time "$QUIET_TIME"
  # The window is made full screen, and a picture of the output's size is committed.
  wait_until 8 grep -q "create_buffer(.*, 1024, 768, 4096, 1)" "$dir/weston_saver.err" ||
    fail "--saver on weston: no picture of the output's size"
  grep -q "xdg_toplevel@[0-9]*\.set_fullscreen" "$dir/weston_saver.err" ||
    fail "--saver on weston: no full-screen window"
  alive "--saver on weston" "$weston_saver_pid"
  kill -TERM "$weston_saver_pid"
  ended_quietly weston_saver "$weston_saver_job"
else
  fail "weston did not start: $(cat "$dir/weston.err")"
fi
kill -TERM "$weston_pid" 2>/dev/null

# ---------------------------------------------------------------- X11
# Two X screens, as a display with two graphics heads has them.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -screen 1 1280x960x24 -nolisten tcp \
  3>"$dir/display" 2>"$dir/xvfb.log" &
wait_until 10 test -s "$dir/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
x_display=":$(head -1 "$dir/display")"
wait_until 10 env DISPLAY="$x_display" timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 ||
  { echo "FAIL: Xvfb takes no clients"; exit 1; }
chmod 755 "$dir"
# root_shows SCREEN REFERENCE: the root window of X screen SCREEN shows REFERENCE.
root_shows() {
  timeout 5 env DISPLAY="$x_display.$1" import -window root "$dir/xshot.png" 2>/dev/null &&
    same_picture "$dir/xshot.png" "$2" >"$dir/compare" 2>&1
}
xdo() { env DISPLAY="$x_display" timeout 5 xdotool "$@"; }

start xsaver -u WAYLAND_DISPLAY DISPLAY="$x_display" -- --saver --time "$QUIET_TIME"
wait_until 8 root_shows 0 "$dir/ref-1920x1080.png" ||
  fail "X11 saver: the first screen: $(cat "$dir/compare"); $(cat "$dir/xsaver.err")"
wait_until 8 root_shows 1 "$dir/ref-1280x960.png" ||
  fail "X11 saver: the second screen: $(cat "$dir/compare")"
xdo mousemove_relative 1 0
sleep 0.5
alive "X11 saver: a one-pixel jitter" "$xsaver_pid"
ends_within 100 xsaver "$xsaver_job" xdo key x
start xsaver -u WAYLAND_DISPLAY DISPLAY="$x_display" -- --saver --time "$QUIET_TIME"
sleep 1
ends_within 100 xsaver "$xsaver_job" xdo mousemove_relative 40 30
start xsaver -u WAYLAND_DISPLAY DISPLAY="$x_display" -- --saver --time "$QUIET_TIME"
sleep 1
ends_within 100 xsaver "$xsaver_job" xdo click 1

# The wallpaper in each root window, below a window; no key ends it.
start xwallpaper -u WAYLAND_DISPLAY DISPLAY="$x_display" -- --wallpaper --time "$QUIET_TIME"
wait_until 8 root_shows 0 "$dir/ref-1920x1080.png" ||
  fail "X11 wallpaper: the first screen: $(cat "$dir/compare"); $(cat "$dir/xwallpaper.err")"
wait_until 8 root_shows 1 "$dir/ref-1280x960.png" ||
  fail "X11 wallpaper: the second screen: $(cat "$dir/compare")"
DISPLAY="$x_display" "$x11_tool" create 400 300 >"$dir/xwindow" &
wait_until 5 test -s "$dir/xwindow" || fail "could not make an X window"
sleep 0.5
timeout 5 env DISPLAY="$x_display" import -window root "$dir/xshot.png" 2>/dev/null
[ "$(convert "$dir/xshot.png" -format '%[pixel:p{200,150}]' info:)" = "srgb(255,0,255)" ] ||
  fail "X11 wallpaper: drawn over the window"
convert "$dir/xshot.png" -crop 1520x1080+400+0 +repage "$dir/right.png"
convert "$dir/ref-1920x1080.png" -crop 1520x1080+400+0 +repage "$dir/right-ref.png"
same_picture "$dir/right.png" "$dir/right-ref.png" >"$dir/compare" ||
  fail "X11 wallpaper: not around the window: $(cat "$dir/compare")"
DISPLAY="$x_display" "$x11_tool" destroy "$(cat "$dir/xwindow")"
xdo key x
sleep 0.3
alive "X11 wallpaper: a key" "$xwallpaper_pid"
kill -TERM "$xwallpaper_pid"
ended_quietly xwallpaper "$xwallpaper_job"
quiet_output xwallpaper

# ---------------------------------------------------------------- CPU
# A minute holding five marks (12:00:00, :12, :24, :36, :48), all four at once. The
# Wayland wallpaper has a sway of its own, where no screensaver covers it: under one
# it would be asked for no frames.
cat >"$dir/sway2.config" <<'CONFIG'
output HEADLESS-1 resolution 1920x1080 position 0 0 scale 1
CONFIG
chmod 644 "$dir/sway2.config"
in_background sway2 env -u SWAYSOCK -u WAYLAND_DISPLAY WLR_BACKENDS=headless \
  WLR_LIBINPUT_NO_DEVICES=1 WLR_RENDERER=pixman sway -c "$dir/sway2.config"
second_display=""
wait_until 15 eval 'second_display="$(ls "$dir/runtime" | grep "^wayland-[0-9]*$" | grep -vx "$wayland_display" | head -1)"; [ -n "$second_display" ]' ||
  fail "the second sway did not start: $(cat "$dir/sway2.err")"
sleep 1
start cpu_saver -- --saver --time 11:59:59
start cpu_wallpaper WAYLAND_DISPLAY="$second_display" -- --wallpaper --time 11:59:59
start cpu_xsaver -u WAYLAND_DISPLAY DISPLAY="$x_display" -- --saver --time 11:59:59
start cpu_xwallpaper -u WAYLAND_DISPLAY DISPLAY="$x_display" -- --wallpaper --time 11:59:59
sleep 1
names=(cpu_saver cpu_wallpaper cpu_xsaver cpu_xwallpaper)
declare -A before
for name in "${names[@]}"; do
  pid_var="${name}_pid"
  before[$name]="$(cpu_ticks "${!pid_var}")"
done
sleep 60
limit=$(($(getconf CLK_TCK) * 60 / 100))
for name in "${names[@]}"; do
  pid_var="${name}_pid"
  after="$(cpu_ticks "${!pid_var}")" || { fail "$name: ended during the minute"; continue; }
  used=$((after - before[$name]))
  echo "$name: $used clock ticks of CPU in 60 s with five marks (1 % of a core: $limit)"
  [ "$used" -lt "$limit" ] || fail "$name: $used ticks in 60 s, not under 1 % of a core"
  kill -TERM "${!pid_var}"
done

[ "$failures" -eq 0 ] && echo "every output: all checks passed"
exit "$failures"
