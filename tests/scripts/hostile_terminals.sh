#!/usr/bin/env bash
# Terminals that are slow, hostile or unlucky, for real. On a pseudo-terminal
# that tests/support/play_terminal.py plays: answers late, split after their
# ESC, or with cell sizes no terminal has; keys typed while the terminal is
# asked; a terminal left non-blocking that reads slowly or stops reading, and
# --y4m - into a non-blocking pipe; terminals without colours; kitty image ids.
# In tmux: a signal (TERM, INT, HUP, TSTP) while a sixel or iTerm2 picture is
# half through tmux's passthrough, with tmux stopped so that it reads nothing
# meanwhile, leaves the pane usable: the main screen, the cursor shown, and
# the shell's output after the program on it; a key typed as the program
# starts, while tmux is asked, is a key.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages tmux procps
command -v python3 >/dev/null || ensure_packages python3
build_kaleidoscope release kaleidoscope
exe="$KALEIDOSCOPE_EXE"
dir="$(mktemp -d)"
socket="kaleidoscope-hostile-$$"
tm() { tmux -L "$socket" "$@"; }
server_pid=""
cleanup() {
  local file pid
  # A stopped server would hold its panes' programs forever.
  [ -n "$server_pid" ] && kill -CONT "$server_pid" 2>/dev/null
  for file in "$dir"/*.pid; do
    [ -e "$file" ] || continue
    pid="$(cat "$file")"
    if [ -n "$pid" ] && { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF "$exe"; then
      kill -KILL "$pid" 2>/dev/null
    fi
  done
  tm kill-server 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

echo "-- a pseudo-terminal played by tests/support/play_terminal.py"
CREDIT_LINE_1="$CREDIT_LINE_1" python3 "$KALEIDOSCOPE_ROOT/tests/support/play_terminal.py" "$exe"
failures=$((failures + $?))

echo "-- tmux $(tmux -V | cut -d' ' -f2), stopped in the middle of a picture"
tm -u -f /dev/null new-session -d -x 100 -y 30 -s test "sleep 3600"
server_pid="$(tm display-message -p '#{pid}')"

pane() { tm capture-pane -p -t "test:$1"; }
pane_has() { pane "$1" | grep -qF -- "$2"; }
flag() { tm display-message -p -t "test:$1" "$2"; }
pid_of() { cat "$dir/$1.pid" 2>/dev/null; }

# writing_to_terminal PID: the process waits in a write to standard output, or in the
# wait for room before one.
writing_to_terminal() {
  local call first _
  read -r call first _ <"/proc/$1/syscall" 2>/dev/null || return 1
  [ "$call" = 1 ] && [ "$first" = 0x1 ] || [ "$call" = 7 ]
}

# Each case in an interactive shell of its own, where a stopped job gives the terminal
# back to the shell, which then writes on. A wallpaper drawn over eight seconds keeps new
# pictures coming while tmux stops.
for run in TERM:sixel INT:iterm HUP:sixel TSTP:iterm; do
  signal="${run%%:*}" graphics="${run#*:}"
  name="sig$signal-$graphics"
  tm new-window -d -t test -n "$name" "env -i PATH=/usr/bin:/bin TERM=screen LANG=C.UTF-8 \
TMUX=\"\$TMUX\" PS1='PROMPT\$ ' bash --norc --noprofile --noediting -i"
  sleep 0.5
  tm send-keys -t "test:$name" "sh -c 'echo \$\$ >$dir/$name.pid; exec $exe --terminal \
--graphics $graphics --time $QUIET_TIME --draw-time 8' 2>$dir/$name.err" Enter
  if ! wait_until 10 eval '[ -n "$(pid_of "$name")" ] && [ "$(flag "$name" "#{alternate_on}")" = 1 ]'; then
    fail "$name: the program did not start drawing: $(pane "$name" | head -3)"
    continue
  fi
  pid="$(pid_of "$name")"
  sleep 1
  kill -STOP "$server_pid"
  if wait_until 5 writing_to_terminal "$pid"; then
    kill "-$signal" "$pid"
    sleep 0.3
  else
    fail "$name: the program never waited for tmux: $(cat "/proc/$pid/syscall")"
  fi
  kill -CONT "$server_pid"
  if [ "$signal" = TSTP ]; then
    wait_until 10 eval '[ "$(awk "{ print \$3 }" "/proc/$pid/stat")" = T ]' ||
      fail "$name: the program did not stop"
  else
    wait_until 10 eval '! kill -0 "$pid" 2>/dev/null' || fail "$name: the program did not end"
  fi
  # What the shell writes next is on the pane: it is no part of a string left open.
  tm send-keys -t "test:$name" 'echo "rc=$?, shell $((40 + 2))"' Enter
  wait_until 5 pane_has "$name" "rc=$((128 + $(kill -l "$signal"))), shell 42" ||
    fail "$name: the shell's output after the program is not shown: $(pane "$name" | tail -3)"
  [ "$(flag "$name" '#{alternate_on}')" = 0 ] || fail "$name: the pane is left on the alternate screen"
  [ "$(flag "$name" '#{cursor_flag}')" = 1 ] || fail "$name: the cursor is left hidden"
  if [ "$signal" = TSTP ]; then
    # Brought back, it takes the pane over again, and a key ends it with the credits.
    tm send-keys -t "test:$name" "fg" Enter
    wait_until 5 eval '[ "$(flag "$name" "#{alternate_on}")" = 1 ]' ||
      fail "$name: brought back, the program did not take the pane over again"
    tm send-keys -t "test:$name" x
    wait_until 10 pane_has "$name" "$CREDIT_LINE_2" ||
      fail "$name: no credits after a key: $(pane "$name" | grep -v '^$' | tail -3)"
    [ "$(flag "$name" '#{cursor_flag}')" = 1 ] || fail "$name: the cursor is left hidden at the end"
  fi
  echo "$name: done"
done

# A key typed as the program starts, while tmux and the terminal outside are asked,
# is a key: the credits at once.
name=typed_ahead
tm new-window -d -t test -n "$name" "env -i PATH=/usr/bin:/bin TERM=screen LANG=C.UTF-8 \
TMUX=\"\$TMUX\" PS1='PROMPT\$ ' bash --norc --noprofile --noediting -i"
sleep 0.5
tm send-keys -t "test:$name" "$exe --terminal --time $QUIET_TIME" Enter q
wait_until 5 pane_has "$name" "$CREDIT_LINE_2" ||
  fail "$name: a key typed while the terminal was asked was lost: $(pane "$name" | tail -3)"
tm send-keys -t "test:$name" 'echo "rc=$?, shell $((40 + 2))"' Enter
wait_until 5 pane_has "$name" "rc=0, shell 42" || fail "$name: $(pane "$name" | grep rc=)"

[ "$failures" -eq 0 ] && echo "hostile terminals: all checks passed"
exit "$failures"
