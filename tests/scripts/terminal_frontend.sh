#!/usr/bin/env bash
# The terminal front end in a tmux pane: the picture in half blocks, any key
# (Ctrl+C too) ends the program with the credits, the terminal is given back
# however the program ends, redirected input is read a byte per poll, and the
# wait costs almost no CPU. Also how the front end is chosen without a display.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages tmux
build_kaleidoscope release kaleidoscope
exe="$KALEIDOSCOPE_EXE"
dir="$(mktemp -d)"
socket="kaleidoscope-test-$$"
tm() { tmux -L "$socket" "$@"; }
cleanup() {
  # A case's program still running, and only if that pid is still the program.
  local pid
  pid="$(cat "$dir/pid" 2>/dev/null)"
  if [ -n "$pid" ] && { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF "$exe"; then
    kill -KILL "$pid"
  fi
  tm kill-server 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# One server; every case gets a window of its own, left open after the program.
tm -u -f /dev/null new-session -d -x 100 -y 30 -s test "sleep 600"

# run_case NAME SHELL-COMMAND: runs the command in a new window, with $exe as the
# program and no display; the window records the program's pid, then its exit
# code ("rc=N") and the terminal's settings afterwards, and stays open.
run_case() {
  local name="$1" command="$2"
  rm -f "$dir/pid" "$dir/stty"
  cat >"$dir/$name.sh" <<CASE
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
export LANG=C.UTF-8 COLORTERM=\${CASE_COLORTERM:-}
program() { sh -c 'echo \$\$ >"$dir/pid"; exec "\$@"' sh "$exe" "\$@"; }
$command
echo "rc=\$?"
stty -a >"$dir/stty"
exec sleep 600
CASE
  tm new-window -d -t test -n "$name" "CASE_COLORTERM=${CASE_COLORTERM:-} bash --norc --noprofile $dir/$name.sh"
}

pane() { tm capture-pane -p -t "test:$1"; }
dump_pane() { echo "--- pane $1:"; pane "$1"; echo "--- flags: $(pane_flag "$1" "#{alternate_on} #{cursor_flag}")"; }
pane_has() { pane "$1" | grep -qF -- "$2"; }
pane_flag() { tm display-message -p -t "test:$1" "$2"; }
program_pid() { cat "$dir/pid" 2>/dev/null; }

# ended NAME CODE: the case's program ended with CODE and the terminal is as before.
ended() {
  local name="$1" code="$2"
  if ! wait_until 10 pane_has "$name" "rc="; then
    fail "$name: the program did not end"
    return
  fi
  pane_has "$name" "rc=$code" || fail "$name: expected exit code $code: $(pane "$name" | grep rc=)"
  wait_until 5 test -s "$dir/stty"
  grep -qE '(^| )icanon( |$)' "$dir/stty" && grep -qE '(^| )echo( |$)' "$dir/stty" ||
    fail "$name: line mode or echo not restored: $(cat "$dir/stty")"
  [ "$(pane_flag "$name" '#{alternate_on}')" = 0 ] || fail "$name: still on the alternate screen"
  [ "$(pane_flag "$name" "#{cursor_flag}")" = 1 ] || { fail "$name: cursor still hidden"; dump_pane "$name"; }
}

# credits_shown NAME: the credit lines stand right above the exit code.
credits_shown() {
  pane "$1" | grep -v '^$' | grep -B2 '^rc=' | head -2 >"$dir/credits"
  check_credits "$1" "$dir/credits"
}

# drawn NAME: the picture is on the alternate screen.
drawn() {
  wait_until 10 pane_has "$1" "▀" || { fail "$1: no picture: $(pane "$1" | head -3)"; return 1; }
  [ "$(pane_flag "$1" '#{alternate_on}')" = 1 ] || fail "$1: not on the alternate screen"
  [ "$(pane_flag "$1" '#{cursor_flag}')" = 0 ] || fail "$1: cursor shown while drawing"
}

# settled NAME: the picture has stopped changing, so the first wallpaper is done.
settled() {
  tm capture-pane -p -e -t "test:$1" >"$dir/before"
  sleep 0.5
  tm capture-pane -p -e -t "test:$1" >"$dir/after"
  cmp -s "$dir/before" "$dir/after"
}

# A key ends the program with the credits below the command, in a restored terminal.
CASE_COLORTERM=truecolor run_case key "program --terminal --time $QUIET_TIME"
if drawn key; then
  # The background attribute 0 is the dark blue 0, 0, 30 of six bits each.
  tm capture-pane -p -e -t test:key | grep -q '48;2;0;0;121m' || fail "key: no 24-bit colours"
  if wait_until 8 settled key; then
    check_idle_cpu "terminal" "$(program_pid)"
  else
    fail "key: the picture never stood still"
  fi
  tm send-keys -t test:key x
fi
ended key 0
credits_shown key

# widest_row NAME: the most half blocks in one row of the pane.
widest_row() { pane "$1" | awk '{ n = gsub(/▀/, "") } n > max { max = n } END { print max + 0 }'; }

# Without an option and without a display the terminal is used; it redraws at a
# new size (100 x 30 cells hold 80 x 60 pixels, 60 x 20 hold 53 x 40); Ctrl+C is a key.
run_case ctrl_c "program --time $QUIET_TIME"
if drawn ctrl_c; then
  tm capture-pane -p -e -t test:ctrl_c | grep -q '48;5;18m' || fail "ctrl_c: no 256-colour picture"
  [ "$(widest_row ctrl_c)" = 80 ] || fail "ctrl_c: picture $(widest_row ctrl_c) cells wide, not 80"
  tm resize-window -t test:ctrl_c -x 60 -y 20
  wait_until 5 eval '[ "$(widest_row ctrl_c)" = 53 ]' ||
    fail "ctrl_c: after resizing, the picture is $(widest_row ctrl_c) cells wide, not 53"
  tm send-keys -t test:ctrl_c C-c
fi
ended ctrl_c 0
credits_shown ctrl_c

# Ended by a signal, the program still gives the terminal back.
for signal in TERM HUP; do
  run_case "sig$signal" "program --terminal --time $QUIET_TIME"
  drawn "sig$signal" && kill "-$signal" "$(program_pid)"
  ended "sig$signal" $((128 + $(kill -l "$signal")))
  pane_has "sig$signal" "$CREDIT_LINE_1" && fail "sig$signal: credits after a signal"
done

# Redirected input: a byte is a key; input that runs out ends the program with 0
# and without the credits.
run_case piped "printf x | program --terminal --time $QUIET_TIME"
ended piped 0
credits_shown piped
run_case devnull "program --terminal --time $QUIET_TIME </dev/null"
ended devnull 0
pane_has devnull "$CREDIT_LINE_1" && fail "devnull: credits although input ran out"

# A failure with a terminal on both sides waits for a key after its report.
run_case failure "program --window --time $QUIET_TIME"
if wait_until 10 pane_has failure "$PRESS_ANY_KEY"; then
  pane_has failure "$FAILURE_MESSAGE" || fail "failure: no message: $(pane failure)"
  sleep 0.5
  pane_has failure "rc=" && fail "failure: did not wait for a key"
  tm send-keys -t test:failure q
else
  fail "failure: no report: $(pane failure)"
fi
ended failure 255

# Without a terminal on standard output the failure report does not wait.
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER
timeout 10 "$exe" --terminal </dev/null >"$dir/out" 2>"$dir/err"
code=$?
[ "$code" = 255 ] || fail "--terminal to a file: exit code $code"
grep -q "standard output is not a terminal" "$dir/err" || fail "--terminal to a file: $(cat "$dir/err")"
grep -qxF "$FAILURE_MESSAGE" "$dir/err" || fail "--terminal to a file: no failure report"
grep -qF "$PRESS_ANY_KEY" "$dir/err" && fail "--terminal to a file: asked for a key"
timeout 10 "$exe" </dev/null >"$dir/out" 2>"$dir/err"
code=$?
[ "$code" = 255 ] || fail "no display, no terminal: exit code $code"
[ "$(head -1 "$dir/err")" = "kaleidoscope: no display (DISPLAY and WAYLAND_DISPLAY reach no window system) and standard output is not a terminal" ] ||
  fail "no display, no terminal: $(cat "$dir/err")"
grep -qxF "$FAILURE_MESSAGE" "$dir/err" || fail "no display, no terminal: no failure report"

[ "$failures" -eq 0 ] && echo "terminal front end: all checks passed"
exit "$failures"
