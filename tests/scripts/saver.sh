#!/usr/bin/env bash
# The screensaver, run by a real XScreenSaver daemon on a virtual 640 x 480
# display and in windows this test makes on a larger one: it shows exactly the
# headless wallpaper (at whole factors, fitted to a window between them by the
# rule written out apart, or made small by the majority rule), draws nothing in
# a window too large to present in and again once it is sane, ends with exit
# code 0 and without a
# word on SIGTERM, SIGINT or when its window goes, and costs almost no CPU.
# Also checks the daemon's settings file (frontends/saver/kaleidoscope.xml).
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages xvfb xscreensaver xsecurelock imagemagick libx11-dev libxext-dev libxml2-utils
build_kaleidoscope release kaleidoscope x11_tool export_check || { echo "FAIL: the build failed"; exit 1; }
x11_tool="$KALEIDOSCOPE_BUILD/release/bin/x11_tool"
check_tool="$KALEIDOSCOPE_BUILD/release/bin/export_check"
settings_file="$KALEIDOSCOPE_ROOT/frontends/saver/kaleidoscope.xml"
dir="$(mktemp -d)"
daemon_display=""
# The displays, the daemon and the savers are this shell's jobs; a hack the daemon
# started ends with the daemon or, at the latest, with its display.
cleanup() {
  [ -z "$daemon_display" ] || as_daemon_user env DISPLAY="$daemon_display" \
    timeout 5 xscreensaver-command -exit >/dev/null 2>&1
  kill_jobs
  rm -rf "$dir"
}
trap cleanup EXIT

# The daemon refuses to run as root, so it runs as nobody, with a home of its
# own and a copy of the program that nobody may run.
copy_for_nobody "$dir"
mkdir -p "$dir/home"
if [ "$(id -u)" -eq 0 ]; then
  chown nobody "$dir/home"
  as_daemon_user() { runuser -u nobody -- env -i HOME="$dir/home" PATH="$dir/bin:/usr/bin:/bin" "$@"; }
else
  as_daemon_user() { env -i HOME="$dir/home" PATH="$dir/bin:/usr/bin:/bin" "$@"; }
fi

# start_display NAME GEOMETRY: a display of our own (Xvfb picks a free number and
# writes it to fd 3); sets NAME to ":N".
start_display() {
  local name="$1" geometry="$2" number_file="$dir/display-$1"
  Xvfb -displayfd 3 -screen 0 "$geometry" -nolisten tcp 3>"$number_file" 2>"$dir/xvfb-$name.log" &
  wait_until 10 test -s "$number_file" || { echo "FAIL: Xvfb did not start"; cat "$dir/xvfb-$name.log"; exit 1; }
  printf -v "$name" ':%s' "$(head -1 "$number_file")"
  # The number comes a moment before the server takes clients on a busy machine.
  wait_until 10 env DISPLAY="${!name}" timeout 5 xdpyinfo >/dev/null 2>&1 ||
    { echo "FAIL: Xvfb takes no clients"; cat "$dir/xvfb-$name.log"; exit 1; }
}
start_display small_display 640x480x24
start_display large_display 1600x1200x24
unset WAYLAND_DISPLAY XSCREENSAVER_WINDOW

"$exe" --headless --time "$QUIET_TIME" --png "$dir/headless.png" || fail "headless run"
convert "$dir/headless.png" -sample 200% "$dir/headless2.png"

# majority_reference PNG WIDTH HEIGHT OUT: OUT (a PPM) is the 640 x 480 indexed PNG
# made WIDTH x HEIGHT, each pixel the colour most of its block of screen pixels
# shows, a tie going to the lowest palette index; block i spans the screen columns
# from int(i * 640 / WIDTH) to just before int((i + 1) * 640 / WIDTH), rows alike.
majority_reference() {
  {
    identify -verbose "$1" | sed -n '/Colormap:/,/Rendering/p' |
      sed -n 's/^ *\([0-9]*\): (\([0-9,]*\)).*/P \1 \2/p'
    convert "$1" txt:- | sed -n 's/^\([0-9]*\),\([0-9]*\): (\([0-9,]*\)).*/\1 \2 \3/p'
  } | awk -v W="$2" -v H="$3" '
    BEGIN {
      for (i = 0; i < W; i++) for (x = int(i * 640 / W); x < int((i + 1) * 640 / W); x++) bx[x] = i
      for (j = 0; j < H; j++) for (y = int(j * 480 / H); y < int((j + 1) * 480 / H); y++) by[y] = j
    }
    $1 == "P" { if (!($3 in rank)) rank[$3] = $2; next }
    {
      block = bx[$1] SUBSEP by[$2]
      if (votes[block, $3]++ == 0) colours[block] = colours[block] " " $3
    }
    END {
      printf "P3\n%d %d\n255\n", W, H
      for (j = 0; j < H; j++) for (i = 0; i < W; i++) {
        best = ""
        n = split(colours[i, j], candidates, " ")
        for (k = 1; k <= n; k++) {
          c = candidates[k]
          v = votes[i, j, c]
          if (best == "" || v > most || (v == most && rank[c] < rank[best])) { best = c; most = v }
        }
        gsub(",", " ", best)
        print best
      }
    }' >"$4"
}
majority_reference "$dir/headless.png" 200 150 "$dir/majority.ppm"

# shown WINDOW REFERENCE: the window shows exactly the picture in REFERENCE.
shown() {
  timeout 5 import -window "$1" "$dir/shot.png" 2>/dev/null &&
    same_picture "$dir/shot.png" "$2" >"$dir/compare" 2>&1
}

# fitted WINDOW MODE: the window shows the screen fitted by MODE, as the rule written
# out apart has it, on black.
fitted() {
  timeout 5 import -window "$1" -depth 8 "PNG24:$dir/shot.png" 2>/dev/null &&
    "$check_tool" --live "$dir/headless.png" "$dir/shot.png" "$2" >"$dir/compare" 2>&1
}

# gone_within_a_second PID: the process ends within a second (a zombie whose parent
# has not yet looked counts as ended).
gone_within_a_second() {
  local tenth
  for tenth in 0 1 2 3 4 5 6 7 8 9 10; do
    ! kill -0 "$1" 2>/dev/null && return 0
    [ "$(awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null)" = Z ] && return 0
    [ "$tenth" = 10 ] || sleep 0.1
  done
  return 1
}

# running_copies: the processes that run this test's copy of the program, if any.
running_copies() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$exe" ] && echo "${process#/proc/}"
  done
}

# check_cpu NAME PID SECONDS: the process uses under 2 % of a core over SECONDS.
check_cpu() {
  local name="$1" pid="$2" seconds="$3" before after limit
  limit=$(($(getconf CLK_TCK) * seconds * 2 / 100))
  before="$(cpu_ticks "$pid")" || { fail "$name: process gone before measuring"; return; }
  sleep "$seconds"
  after="$(cpu_ticks "$pid")" || { fail "$name: process gone while measuring"; return; }
  echo "$name: $((after - before)) clock ticks of CPU in $seconds s (limit $limit)"
  [ $((after - before)) -lt "$limit" ] || fail "$name: $((after - before)) ticks of CPU in $seconds s"
}

# --- Under the real daemon: activation shows the wallpaper, deactivation ends the hack.
# settings_file PROGRAM: the daemon's settings, running PROGRAM as its one hack.
settings_file() {
  cat >"$dir/home/.xscreensaver" <<EOF
mode:		one
selected:	0
timeout:	0:30:00
cycle:		0:00:00
lock:		False
fade:		False
unfade:		False
splash:		False
dpmsEnabled:	False
programs:	$1 --root --time 12:00:01	\\n\\
EOF
  [ "$(id -u)" -ne 0 ] || chown nobody "$dir/home/.xscreensaver"
}
# The daemon names this build's copy by its path: it puts its own folder of hacks
# first on the PATH it runs them with, where an installed package has a kaleidoscope.
settings_file "$exe"
[ "$QUIET_TIME" = 43201 ] || fail "the program list's time is not QUIET_TIME"
as_daemon_user env DISPLAY="$small_display" xscreensaver -no-splash -verbose >"$dir/daemon.log" 2>&1 &
daemon_display="$small_display"
command_daemon() { as_daemon_user env DISPLAY="$small_display" timeout 10 xscreensaver-command "$@" >/dev/null 2>&1; }
if wait_until 10 command_daemon -version && command_daemon -activate; then
  hack_pid=""
  wait_until 10 eval 'hack_pid="$(sed -n "s|.*forked \"$exe [^\"]*\" in pid \([0-9]*\).*|\1|p" "$dir/daemon.log" | tail -1)"; [ -n "$hack_pid" ]'
  if [ -z "$hack_pid" ]; then
    fail "the daemon ran no kaleidoscope: $(cat "$dir/daemon.log")"
  elif DISPLAY="$small_display" wait_until 8 shown root "$dir/headless.png"; then
    [ "$(readlink "/proc/$hack_pid/exe")" = "$exe" ] || fail "pid $hack_pid is not the program"
    check_cpu "under the daemon" "$hack_pid" 30
    command_daemon -deactivate || fail "the daemon did not deactivate"
    gone_within_a_second "$hack_pid" || fail "the hack still runs a second after deactivation"
  else
    fail "the root window never showed the headless wallpaper: $(cat "$dir/compare")"
    cp "$dir/shot.png" "$KALEIDOSCOPE_BUILD/saver_daemon_shot.png" 2>/dev/null
  fi
else
  fail "the daemon did not start or activate: $(cat "$dir/daemon.log")"
fi
command_daemon -exit
daemon_display=""

# --- Another locker that hands its hacks a window: xsecurelock, whose xscreensaver
# module runs the selected program of ~/.xscreensaver from a folder it is told.
# (Without its composite overlay window, which a screenshot of the root leaves out.)
# It takes the program's name from the list and runs it from that folder alone.
settings_file kaleidoscope
as_daemon_user env DISPLAY="$small_display" XSECURELOCK_SAVER=saver_xscreensaver \
  XSECURELOCK_XSCREENSAVER_PATH="$dir/bin" XSECURELOCK_NO_COMPOSITE=1 \
  xsecurelock >"$dir/locker.log" 2>&1 &
locker_job=$!
if DISPLAY="$small_display" wait_until 8 shown root "$dir/headless.png"; then
  # runuser waits for the locker as its child; without it the job is the locker.
  locker_pid="$(pgrep -P "$locker_job" | head -1)"
  kill -TERM "${locker_pid:-$locker_job}"
  wait_until 2 eval '[ -z "$(running_copies)" ]' || fail "the hack outlived xsecurelock"
else
  fail "xsecurelock never showed the headless wallpaper: $(cat "$dir/compare"); $(cat "$dir/locker.log")"
fi
wait "$locker_job" 2>/dev/null

# --- Windows of our own. start_saver ENV... -- ARGS...: starts the program with the
# environment ENV and arguments ARGS; sets saver_pid.
start_saver() {
  local environment=()
  while [ "$1" != -- ]; do environment+=("$1"); shift; done
  shift
  env "${environment[@]}" "$exe" "$@" >"$dir/stdout" 2>"$dir/stderr" </dev/null &
  saver_pid=$!
}

# ends_quietly NAME: the saver ends within a second, with exit code 0 and no output.
ends_quietly() {
  gone_within_a_second "$saver_pid" || fail "$1: still running a second later"
  wait_for_exit "$saver_pid" 5
  [ "$EXIT_CODE" = 0 ] || fail "$1: exit code $EXIT_CODE"
  [ ! -s "$dir/stdout" ] || fail "$1: wrote to standard output: $(cat "$dir/stdout")"
  [ ! -s "$dir/stderr" ] || fail "$1: wrote to standard error: $(cat "$dir/stderr")"
}

# new_window WIDTH HEIGHT [create-vroot]: sets window to the id of a new window, which
# a job of this shell holds until the window is destroyed.
new_window() {
  rm -f "$dir/window"
  "$x11_tool" "${3:-create}" "$1" "$2" >"$dir/window" &
  wait_until 5 test -s "$dir/window" || fail "could not make a window"
  window="$(cat "$dir/window")"
}

# expect_shown NAME REFERENCE: the window shows REFERENCE within 8 s.
expect_shown() {
  wait_until 8 shown "$window" "$2" && return 0
  fail "$1: $(cat "$dir/compare"); stderr: $(cat "$dir/stderr")"
  cp "$dir/shot.png" "$KALEIDOSCOPE_BUILD/saver_$(tr ' ' _ <<<"$1").png" 2>/dev/null
  return 1
}

export DISPLAY="$large_display"
for how in XSCREENSAVER_WINDOW --window-id; do
  # At twice the screen's size, then larger still: covered by a factor between 2 and 3.
  new_window 1280 960
  if [ "$how" = XSCREENSAVER_WINDOW ]; then
    start_saver "XSCREENSAVER_WINDOW=$window" -- --root --time "$QUIET_TIME"
  else
    start_saver -- --window-id "$window" --time "$QUIET_TIME"
  fi
  if expect_shown "$how 1280x960" "$dir/headless2.png"; then
    "$x11_tool" resize "$window" 1400 1000
    wait_until 8 fitted "$window" cover ||
      fail "$how resized to 1400x1000: $(cat "$dir/compare"); stderr: $(cat "$dir/stderr")"
  fi
  if [ "$how" = XSCREENSAVER_WINDOW ]; then
    # A window far larger than any display (its picture would be a 1.18 GB image) gets
    # nothing; the saver runs on, small and idle, and draws again once it is sane.
    "$x11_tool" resize "$window" 20000 15000
    sleep 2
    kill -0 "$saver_pid" 2>/dev/null || fail "$how 20000x15000: the saver ended: $(cat "$dir/stderr")"
    peak_kib="$(awk '/^VmHWM:/ { print $2 }' "/proc/$saver_pid/status" 2>/dev/null)"
    echo "$how 20000x15000: peak resident memory $((${peak_kib:-0} / 1024)) MiB"
    [ "${peak_kib:-0}" -gt 0 ] && [ "$peak_kib" -lt $((256 * 1024)) ] ||
      fail "$how 20000x15000: peak resident memory ${peak_kib:-unknown} KiB"
    check_cpu "$how 20000x15000" "$saver_pid" 3
    "$x11_tool" resize "$window" 1280 960
    expect_shown "$how back to 1280x960" "$dir/headless2.png"
  fi
  if [ "$how" = XSCREENSAVER_WINDOW ]; then
    kill -TERM "$saver_pid"
    ends_quietly "$how: SIGTERM"
    "$x11_tool" destroy "$window"
  else
    "$x11_tool" destroy "$window"
    ends_quietly "$how: window destroyed"
  fi

  # The preview of a settings dialog: smaller than the screen, majority colours.
  new_window 200 150
  if [ "$how" = XSCREENSAVER_WINDOW ]; then
    start_saver "XSCREENSAVER_WINDOW=$((window))" -- --root --time "$QUIET_TIME"
  else
    # As the dialog runs it: the daemon's command with -window-id added, which wins.
    start_saver XSCREENSAVER_WINDOW=0x1fffffff -- --root -window-id "$window" --time "$QUIET_TIME"
  fi
  expect_shown "$how 200x150" "$dir/majority.ppm"
  if [ "$how" = XSCREENSAVER_WINDOW ]; then
    "$x11_tool" destroy "$window"
    ends_quietly "$how 200x150: window destroyed"
  else
    kill -INT "$saver_pid"
    ends_quietly "$how 200x150: SIGINT"
    "$x11_tool" destroy "$window"
  fi
done

# --root without XSCREENSAVER_WINDOW: the desktop's virtual root, where it has one ...
new_window 640 480 create-vroot
start_saver -- --root --time "$QUIET_TIME"
expect_shown "virtual root" "$dir/headless.png"
"$x11_tool" destroy "$window"
ends_quietly "virtual root destroyed"
# Two windows named as virtual roots, the smaller raised over the larger: the upper one
# is on show, and wins.
new_window 800 600 create-vroot
lower_window="$window"
new_window 640 480 create-vroot
start_saver -- --root --time "$QUIET_TIME"
expect_shown "the upper of two virtual roots" "$dir/headless.png"
kill -TERM "$saver_pid"
ends_quietly "two virtual roots: SIGTERM"
"$x11_tool" destroy "$window"
"$x11_tool" destroy "$lower_window"
# ... else the root window itself.
DISPLAY="$small_display" start_saver -- --root --time "$QUIET_TIME"
window=root
DISPLAY="$small_display" expect_shown "root window" "$dir/headless.png"
kill -TERM "$saver_pid"
ends_quietly "root window: SIGTERM"

# A window that does not exist is a failure: one line saying so, exit code 255, and
# no waiting for a key, even with a terminal at both ends (script(1) makes one).
timeout 5 script -qec "'$exe' --window-id 0x1fffffff --time $QUIET_TIME" /dev/null \
  < <(sleep 6) >"$dir/stdout" 2>&1
code=$?
[ "$code" = 255 ] || fail "missing window: exit code $code (124: it waited)"
grep -q "there is no window 0x1fffffff" "$dir/stdout" || fail "missing window: $(cat "$dir/stdout")"
! grep -q "Press any key" "$dir/stdout" || fail "missing window: asked for a key"

# The daemon's settings file: well-formed, its command runs the screensaver, and every
# option it gives is one --help lists, with values the program takes.
xmllint --noout "$settings_file" || fail "kaleidoscope.xml is not well-formed"
help="$("$exe" --help)"
grep -q '<command arg="--root"/>' "$settings_file" || fail "kaleidoscope.xml: no --root command"
for option in $(grep -o 'arg[a-z-]*="[^"]*"' "$settings_file" | sed 's/^[^"]*"\([^ "]*\).*/\1/' | sort -u); do
  grep -qE -- "^  $option( |$)" <<<"$help" || fail "kaleidoscope.xml names $option, which --help does not list"
done
for end in low high default; do
  value="$(xmllint --xpath "string(//number[@arg='--draw-time %']/@$end)" "$settings_file")"
  "$exe" --draw-time "$value" --help >/dev/null 2>&1 ||
    fail "kaleidoscope.xml: the draw time's $end '$value' is refused"
done
grep -q 'arg="--draw-time %"' "$settings_file" || fail "kaleidoscope.xml: no slider for the draw time"
# The fit: cover by default, as the program's own, and every other choice one it takes.
fit_choices="$(xmllint --xpath '//select[@id="fit"]/option/@arg-set' "$settings_file" 2>/dev/null |
  grep -o '"[^"]*"' | tr -d '"')"
[ "$(wc -l <<<"$fit_choices")" -eq 2 ] || fail "kaleidoscope.xml: not two fit choices besides cover"
while read -r choice; do
  # shellcheck disable=SC2086  # a choice is an option and its value
  "$exe" $choice --help >/dev/null 2>&1 || fail "kaleidoscope.xml: '$choice' is refused"
done <<<"$fit_choices"
[ "$(xmllint --xpath 'count(//select[@id="fit"]/option[not(@arg-set)])' "$settings_file")" = 1 ] ||
  fail "kaleidoscope.xml: the fit's default is not one choice without an option"

[ "$failures" -eq 0 ] && echo "screensaver: all checks passed"
exit "$failures"
