#!/usr/bin/env bash
# Calm wallpapers on the real front ends. Across a mark the window shows one
# new wallpaper swept in tile by tile, never a flash of whole pictures, and
# ends on the headless picture of the same start; the terminal shows a partial
# wallpaper, and a key during the build-up ends it at once with the credits;
# over a minute that holds five marks, each uses at most 2 % of a core, and the
# window at most 1.5 times what the screensaver uses in the same minute. On this
# virtual display, whose OpenGL could only be software, the window draws without
# OpenGL and peaks under 20 MB; SDL_RENDER_DRIVER=opengl still gets OpenGL.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages xvfb xdotool imagemagick tmux
build_kaleidoscope release kaleidoscope
exe="$KALEIDOSCOPE_EXE"
dir="$(mktemp -d)"
socket="kaleidoscope-calm-$$"
tm() { tmux -L "$socket" "$@"; }
xvfb_pid=""
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill -KILL "$pid" 2>/dev/null; done
  for pid in $(cat "$dir"/*.pid 2>/dev/null); do kill -KILL "$pid" 2>/dev/null; done
  tm kill-server 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# The second wallpaper of a start at 11:59:57 is reseeded at 11:59:59.50, when
# the mark's window opens, and built up until 12:00:01.50, outside it.
START=11:59:57
SCREEN_PIXELS=$((640 * 480))

Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
xvfb_pid=$!
wait_until 10 test -s "$dir/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$dir/display")"
# SDL_VIDEODRIVER would choose a driver other than this display's.
unset WAYLAND_DISPLAY SDL_VIDEODRIVER
wait_until 10 timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 ||
  { echo "FAIL: Xvfb takes no clients"; exit 1; }

"$exe" --headless --time "$START" --cycles 2 --png "$dir/second.png" || fail "headless run"

# differing A B: the number of pixels in which two screenshots differ.
differing() { compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1; }

# --- The window across the mark, sampled as fast as screenshots can be taken.
"$exe" --window --scale 1 --time "$START" >"$dir/window.out" 2>&1 </dev/null &
window_pid=$!
disown "$window_pid"
pids+=("$window_pid")
window_id=""
wait_until 10 eval 'window_id="$(timeout 5 xdotool search --name "^kaleidoscope" 2>/dev/null | head -1)"; [ -n "$window_id" ]' ||
  fail "no window appeared: $(cat "$dir/window.out")"
if [ -n "$window_id" ]; then
  began=$(date +%s%N)
  samples=0
  while [ $(( ($(date +%s%N) - began) / 1000000 )) -lt 5500 ]; do
    timeout 5 import -window "$window_id" "$dir/sample$samples.png" 2>/dev/null && samples=$((samples + 1))
  done
  steps=0
  largest=0
  for ((i = 1; i < samples; ++i)); do
    changed="$(differing "$dir/sample$((i - 1)).png" "$dir/sample$i.png")"
    [ "$changed" -gt 0 ] && steps=$((steps + 1))
    [ "$changed" -gt "$largest" ] && largest="$changed"
  done
  echo "window: $samples screenshots in 5.5 s, $steps changes, at most $largest of $SCREEN_PIXELS pixels at once"
  [ "$steps" -ge 6 ] || fail "window: the picture changed in $steps steps, not tile by tile"
  [ "$largest" -le $((SCREEN_PIXELS / 3)) ] ||
    fail "window: $largest pixels changed between two screenshots, more than a third"
  wait_until 5 eval 'import -window "$window_id" "$dir/after.png" 2>/dev/null && same_picture "$dir/after.png" "$dir/second.png" >"$dir/compare"' ||
    fail "window: after the build-up it does not show the headless second wallpaper: $(cat "$dir/compare")"
fi
kill "$window_pid" 2>/dev/null

# --- The terminal in tmux.
tm -u -f /dev/null new-session -d -x 100 -y 30 -s calm "sleep 600"
# run_case NAME ARGS...: the program in a new window; it records its pid and,
# when it has ended, its exit code and the time in nanoseconds.
run_case() {
  local name="$1"
  shift
  cat >"$dir/$name.sh" <<CASE
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export LANG=C.UTF-8 COLORTERM=truecolor
sh -c 'echo \$\$ >"$dir/$name.pid"; exec "\$@"' sh "$exe" $*
echo "rc=\$? ended=\$(date +%s%N)"
exec sleep 600
CASE
  tm new-window -d -t calm -n "$name" "bash --norc --noprofile $dir/$name.sh"
}
pane() { tm capture-pane -p -e -t "calm:$1"; }

run_case buildup --terminal --time "$START"
wait_until 10 test -s "$dir/buildup.pid" || fail "terminal: the program did not start"
# Screens from the start to after the second build-up, each with the time it was
# taken. The first wallpaper stands complete from 2.0 s to 2.5 s; one screen of
# the second build-up (2.5 s to 4.5 s) must be neither it nor the new wallpaper.
began=$(date +%s%N)
captures=0
while :; do
  at_ms=$(( ($(date +%s%N) - began) / 1000000 ))
  [ "$at_ms" -lt 5500 ] || break
  pane buildup >"$dir/capture$captures"
  echo "$at_ms" >"$dir/capture$captures.ms"
  captures=$((captures + 1))
  sleep 0.05
done
old="" partial=0
for ((i = 0; i < captures; ++i)); do
  at_ms="$(cat "$dir/capture$i.ms")"
  if [ "$at_ms" -ge 2150 ] && [ "$at_ms" -le 2400 ]; then old="$dir/capture$i"; fi
done
new="$dir/capture$((captures - 1))"
for ((i = 0; i < captures; ++i)); do
  at_ms="$(cat "$dir/capture$i.ms")"
  [ "$at_ms" -ge 2650 ] && [ "$at_ms" -le 4350 ] || continue
  [ -n "$old" ] && ! cmp -s "$dir/capture$i" "$old" && ! cmp -s "$dir/capture$i" "$new" &&
    partial=$((partial + 1))
done
echo "terminal: $captures screens, $partial of them a partial second wallpaper"
[ -n "$old" ] || fail "terminal: no screen of the first wallpaper complete"
[ "$partial" -ge 1 ] || fail "terminal: no partial wallpaper shown during the build-up"
tm kill-window -t calm:buildup

# A key in the middle of a build-up ends the program within 100 ms, with the credits.
run_case key --terminal --time 11:59:59.50
wait_until 10 eval 'pane key | grep -q "▀"' || fail "terminal: no picture for the key case"
sleep 1
pressed=$(date +%s%N)
tm send-keys -t calm:key x
wait_until 5 eval 'pane key | grep -q "rc="' || fail "terminal: a key during the build-up did not end it"
ended="$(pane key | sed -n 's/.*ended=\([0-9]*\).*/\1/p')"
if [ -n "$ended" ]; then
  reaction_ms=$(( (ended - pressed) / 1000000 ))
  echo "terminal: a key during the build-up ended the program after $reaction_ms ms"
  [ "$reaction_ms" -lt 100 ] || fail "terminal: the key took $reaction_ms ms to end the program"
  pane key | grep -q "rc=0" || fail "terminal: exit code $(pane key | grep -o 'rc=[0-9]*')"
  pane key | grep -qF "$CREDIT_LINE_1" || fail "terminal: no credits after the key"
fi

# --- CPU over a minute with five marks (12:00:00, :12, :24, :36, :48), all at once:
# the window, the terminal, the screensaver on the root window, and a window forced
# onto OpenGL.
"$exe" --window --time 11:59:59 >/dev/null 2>&1 </dev/null &
cpu_window=$!
disown "$cpu_window"
pids+=("$cpu_window")
"$exe" --root --time 11:59:59 >/dev/null 2>&1 </dev/null &
cpu_saver=$!
disown "$cpu_saver"
pids+=("$cpu_saver")
SDL_RENDER_DRIVER=opengl "$exe" --window --time 11:59:59 >/dev/null 2>&1 </dev/null &
gl_window=$!
disown "$gl_window"
pids+=("$gl_window")
run_case cpu --terminal --time 11:59:59
wait_until 10 test -s "$dir/cpu.pid" || fail "terminal: the CPU case did not start"
cpu_terminal="$(cat "$dir/cpu.pid")"
sleep 1
window_before="$(cpu_ticks "$cpu_window")"
terminal_before="$(cpu_ticks "$cpu_terminal")"
saver_before="$(cpu_ticks "$cpu_saver")"
sleep 60
window_after="$(cpu_ticks "$cpu_window")"
terminal_after="$(cpu_ticks "$cpu_terminal")"
saver_after="$(cpu_ticks "$cpu_saver")"
# A driver of Mesa's OpenGL maps libLLVM (llvmpipe) or a *_dri.so.
opengl_mapped() { grep -qE 'libLLVM|_dri\.so|libgallium' "/proc/$1/maps" 2>/dev/null; }
opengl_mapped "$cpu_window" && fail "window: OpenGL loaded on a display that has it only in software"
opengl_mapped "$gl_window" || fail "window: SDL_RENDER_DRIVER=opengl did not get OpenGL"
peak_kib="$(awk '/^VmHWM:/ { print $2 }' "/proc/$cpu_window/status" 2>/dev/null)"
echo "window: peak resident memory ${peak_kib:-?} kB"
[ -n "$peak_kib" ] && [ "$peak_kib" -le 20480 ] ||
  fail "window: peak resident memory ${peak_kib:-unknown} kB, more than 20 MB"
limit=$(($(getconf CLK_TCK) * 60 * 2 / 100))
for front_end in window terminal saver; do
  before="${front_end}_before" after="${front_end}_after"
  if [ -z "${!before}" ] || [ -z "${!after}" ]; then
    fail "$front_end: the process ended during the CPU minute"
    continue
  fi
  used=$((${!after} - ${!before}))
  echo "$front_end: $used clock ticks of CPU in 60 s with five marks (limit $limit)"
  [ "$used" -le "$limit" ] || fail "$front_end: $used ticks in 60 s, more than 2 % of a core"
done
if [ -n "$window_after" ] && [ -n "$saver_after" ]; then
  window_used=$((window_after - window_before)) saver_used=$((saver_after - saver_before))
  # Two ticks over for the clock's granularity: a tick is 10 ms, the minute's whole use a
  # few dozen.
  [ $((2 * window_used)) -le $((3 * saver_used + 4)) ] ||
    fail "window: $window_used ticks in the minute, more than 1.5 times the screensaver's $saver_used"
fi

[ "$failures" -eq 0 ] && echo "calm wallpapers: all checks passed"
exit "$failures"
