#!/usr/bin/env bash
# The program started, stopped, starved and cut off the way a hostile or
# unlucky user would do it, each case for real: in tmux panes for the terminal
# (keys with send-keys, hang-ups with kill-window, the restored modes read
# with stty -a -F on the pane's tty), on a virtual X display for the window
# and the screensaver, under ulimit -v and an allocator that fails on cue for
# memory. Each case checks what the user sees: the process gone within two
# seconds, its exit code and message, the terminal in line mode with echo, the
# cursor shown and the main screen back. (A browser's ?time=%00 is checked in web.sh.)
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages tmux xvfb xdotool imagemagick strace bsdutils libx11-dev libxfixes-dev
build_kaleidoscope release kaleidoscope failing_malloc x11_tool
exe="$KALEIDOSCOPE_EXE"
shim="$KALEIDOSCOPE_BUILD/release/bin/libfailing_malloc.so"
x11_tool="$KALEIDOSCOPE_BUILD/release/bin/x11_tool"
dir="$(mktemp -d)"
socket="kaleidoscope-robust-$$"
xvfb_pids=()
window_pid=""
tm() { tmux -L "$socket" "$@"; }
cleanup() {
  # A case's program still running, and only if that pid is still the program.
  local file pid
  for file in "$dir"/*.pid; do
    [ -e "$file" ] || continue
    pid="$(cat "$file")"
    if [ -n "$pid" ] && { tr '\0' ' ' <"/proc/$pid/cmdline"; } 2>/dev/null | grep -qF "$exe"; then
      kill -KILL "$pid" 2>/dev/null
    fi
  done
  [ -n "$window_pid" ] && kill -KILL "$window_pid" 2>/dev/null
  for pid in "${xvfb_pids[@]}"; do kill "$pid" 2>/dev/null; done
  tm kill-server 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# Within this long the program must be gone after whatever ends it.
GONE_WITHIN=2

# ---------------------------------------------------------------------------
# Terminal cases: one tmux window each.

tm -u -f /dev/null new-session -d -x 100 -y 30 -s test "sleep 3600"

# start_case NAME COMMAND: runs the shell COMMAND in a new window, where `program ARGS`
# starts the executable with its pid in NAME.pid and its standard error in NAME.err.
# When the program ends the window writes its exit code to NAME.rc and stays open.
start_case() {
  local name="$1" command="$2"
  rm -f "$dir/$name".{pid,rc,err}
  cat >"$dir/$name.sh" <<CASE
unset DISPLAY WAYLAND_DISPLAY SDL_VIDEODRIVER COLORTERM
export LANG=C.UTF-8
ulimit -c 0
program() { sh -c 'echo \$\$ >"$dir/$name.pid"; exec "\$@"' sh "$exe" "\$@" 2>"$dir/$name.err"; }
$command
echo "rc=\$?" >"$dir/$name.rc"
exec sleep 3600
CASE
  tm new-window -d -t test -n "$name" "bash --norc --noprofile $dir/$name.sh"
}

pane() { tm capture-pane -p -t "test:$1"; }
pane_has() { pane "$1" | grep -qF -- "$2"; }
flag() { tm display-message -p -t "test:$1" "$2"; }
pid_of() { cat "$dir/$1.pid" 2>/dev/null; }
modes_of() { stty -a -F "$(flag "$1" '#{pane_tty}')" 2>/dev/null; }
state_of() { awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null; }
# How often the process has been switched out: it changes only while the process runs.
switches_of() { awk '/ctxt_switches:/ { n += $2 } END { print n }' "/proc/$1/status" 2>/dev/null; }
line_mode() { modes_of "$1" | grep -qE '(^| )icanon( |$)' && modes_of "$1" | grep -qE '(^| )echo( |$)'; }
raw_mode() { modes_of "$1" | grep -qE '(^| )-icanon( |$)' && modes_of "$1" | grep -qE '(^| )-echo( |$)'; }
ended() { [ -s "$dir/$1.rc" ]; }

# drawn NAME: the picture is on the alternate screen with the cursor hidden.
drawn() {
  pane_has "$1" "▀" && [ "$(flag "$1" '#{alternate_on}')" = 1 ] &&
    [ "$(flag "$1" '#{cursor_flag}')" = 0 ]
}

# settled NAME: the picture has stopped changing; it is left in NAME.picture.
settled() {
  tm capture-pane -p -e -t "test:$1" >"$dir/$1.picture"
  sleep 0.5
  tm capture-pane -p -e -t "test:$1" | cmp -s - "$dir/$1.picture"
}

await_drawn() {
  wait_until 10 drawn "$1" || { fail "$1: no picture: $(pane "$1" | head -3)"; return 1; }
}

# gone NAME: the program ends within GONE_WITHIN seconds.
gone() {
  wait_until "$GONE_WITHIN" ended "$1" && return 0
  fail "$1: still running $GONE_WITHIN s later"
  wait_until 10 ended "$1"
  return 1
}

# restored NAME: line mode with echo, the cursor shown and the main screen back.
restored() {
  line_mode "$1" || fail "$1: line mode or echo not restored: $(modes_of "$1" | tr '\n' ' ')"
  [ "$(flag "$1" '#{alternate_on}')" = 0 ] || fail "$1: still on the alternate screen"
  [ "$(flag "$1" '#{cursor_flag}')" = 1 ] || fail "$1: cursor still hidden"
}

# exited NAME CODE [STDERR]: the exit code, and standard error exactly STDERR.
exited() {
  local name="$1" code="$2"
  [ "$(cat "$dir/$name.rc" 2>/dev/null)" = "rc=$code" ] ||
    fail "$name: expected exit code $code, got $(cat "$dir/$name.rc" 2>/dev/null)"
  if [ $# -ge 3 ] && [ "$(cat "$dir/$name.err")" != "$3" ]; then
    fail "$name: standard error '$(cat -v "$dir/$name.err")', expected '$3'"
  fi
}

# Input that cannot be read ends the run at once with the error, not a spin.
while IFS='|' read -r name redirection error; do
  start_case "$name" "program --terminal --time $QUIET_TIME $redirection"
  gone "$name" && exited "$name" 1 "kaleidoscope: cannot read standard input: $error" &&
    restored "$name"
done <<'TABLE'
stdin_closed|<&-|Bad file descriptor
stdin_a_directory|</|Is a directory
TABLE

# A terminal that cannot take escape sequences is no terminal to draw in; as a
# choice it is a usage error, without a front-end option the screen cannot be selected.
while IFS='|' read -r name setup arguments code first_line; do
  start_case "$name" "$setup; program $arguments --time $QUIET_TIME"
  if [ "$code" = 255 ]; then
    # Both sides are the terminal: the report waits for a key.
    wait_until 10 grep -qs "Press any key" "$dir/$name.err" && tm send-keys -t "test:$name" q
    wait_until 5 ended "$name"
  else
    gone "$name"
  fi
  exited "$name" "$code"
  [ "$(head -1 "$dir/$name.err")" = "$first_line" ] ||
    fail "$name: standard error began '$(head -1 "$dir/$name.err")'"
  [ "$code" != 255 ] || grep -qx "Illegal function call" "$dir/$name.err" ||
    fail "$name: no failure report"
  pane_has "$name" "▀" && fail "$name: the picture was drawn"
  restored "$name"
done <<'TABLE'
term_dumb|export TERM=dumb|--terminal|2|kaleidoscope: option --terminal needs a terminal that takes escape sequences (TERM=dumb); use --window or --headless
term_unset|unset TERM|--terminal|2|kaleidoscope: option --terminal needs a terminal that takes escape sequences (TERM is not set); use --window or --headless
term_dumb_chosen_by_default|export TERM=dumb||255|kaleidoscope: no display (DISPLAY and WAYLAND_DISPLAY reach no window system) and the terminal cannot show the picture (TERM=dumb)
TABLE

# Every signal whose default action ends the process gives the terminal back and
# still ends it by that signal (the shell's 128 + N). All start together.
ending_signals=(TERM HUP INT QUIT SEGV ABRT BUS FPE ILL TRAP SYS XCPU XFSZ USR1 USR2 ALRM
  VTALRM PROF PIPE IO PWR STKFLT RTMIN RTMAX)
for signal in "${ending_signals[@]}"; do
  start_case "sig$signal" "program --terminal --time $QUIET_TIME"
done
for signal in "${ending_signals[@]}"; do
  name="sig$signal"
  await_drawn "$name" || continue
  kill "-$signal" "$(pid_of "$name")"
  gone "$name" && exited "$name" $((128 + $(kill -l "$signal"))) "" && restored "$name"
done

# Ctrl+Z in raw mode is a key like any other (Ctrl+C too): the credits, exit code 0.
start_case ctrl_z "program --terminal --time $QUIET_TIME"
if await_drawn ctrl_z; then
  tm send-keys -t test:ctrl_z C-z
  gone ctrl_z && exited ctrl_z 0 && restored ctrl_z
  pane_has ctrl_z "$CREDIT_LINE_2" || fail "ctrl_z: no credits: $(pane ctrl_z)"
fi

# Job control in an interactive shell. Stopped (SIGTSTP, as kill or a job control
# shell sends it), the terminal is given back to the shell; sent to the background,
# the job stops again (SIGTTOU) instead of drawing over the shell; brought to the
# foreground, it takes the terminal over and draws the picture again whole, with
# the clock gone on meanwhile: from 12:00:08 with no draw time, the first wallpaper
# stands until the mark at 12:00:11.50, which passes while the job is stopped, so a
# clock that had stood still would bring the next wallpaper 2.5 s after the
# continue. A key then ends it with the credits. The shell reads its lines without
# an editor, so the terminal's modes at its prompt are the line mode to check.
tm new-window -d -t test -n jobs "env -i PATH=/usr/bin:/bin TERM=screen LANG=C.UTF-8 \
PS1='PROMPT\$ ' bash --norc --noprofile --noediting -i"
sleep 0.5
tm send-keys -t test:jobs "sh -c 'echo \$\$ >$dir/jobs.pid; exec $exe --terminal --time 43208 --draw-time 0'" Enter
if await_drawn jobs && wait_until 5 settled jobs; then
  pid="$(pid_of jobs)"
  kill -TSTP "$pid"
  wait_until "$GONE_WITHIN" eval '[ "$(state_of '"$pid"')" = T ] && pane_has jobs Stopped' ||
    fail "jobs: not stopped, or the shell did not see it"
  restored jobs
  sleep 4
  # Continued in the background, it runs until it would take the terminal over, and
  # stops there.
  switches="$(switches_of "$pid")"
  tm send-keys -t test:jobs "bg" Enter
  wait_until 5 eval '[ "$(switches_of "$pid")" != "$switches" ] && [ "$(state_of "$pid")" = T ]' ||
    fail "jobs: not stopped again in the background ($(state_of "$pid"))"
  [ "$(flag jobs '#{alternate_on}')" = 0 ] && ! pane_has jobs "▀" ||
    fail "jobs: the background job drew over the shell"
  restored jobs
  tm send-keys -t test:jobs "fg" Enter
  wait_until "$GONE_WITHIN" eval 'raw_mode jobs && drawn jobs' ||
    fail "jobs: not back in raw mode on the alternate screen: $(modes_of jobs | tr '\n' ' ')"
  wait_until "$GONE_WITHIN" eval 'tm capture-pane -p -e -t test:jobs | cmp -s - "$dir/jobs.picture"' ||
    fail "jobs: the picture was not drawn again whole"
  sleep 3
  tm capture-pane -p -e -t test:jobs | cmp -s - "$dir/jobs.picture" ||
    fail "jobs: a new wallpaper after the continue: the clock stood still while stopped"
  tm send-keys -t test:jobs x
  wait_until "$GONE_WITHIN" pane_has jobs "$CREDIT_LINE_2" || fail "jobs: no credits after a key"
  tm send-keys -t test:jobs 'echo "rc=$?"' Enter
  wait_until 2 pane_has jobs "rc=0" || fail "jobs: fg ended with $(pane jobs | grep rc=)"
  restored jobs
  # Started in the background, the job stops before it takes the terminal over, with
  # redirected input too, where it sets no modes of its own.
  for input in "" "sleep 30 |"; do
    tm send-keys -t test:jobs "clear; $input sh -c 'echo \$\$ >$dir/jobs.pid; exec $exe --terminal --time $QUIET_TIME' &" Enter
    wait_until "$GONE_WITHIN" eval '[ "$(state_of "$(pid_of jobs)")" = T ]' ||
      fail "jobs: started in the background ($input), the job did not stop"
    restored jobs
    pane_has jobs "▀" && fail "jobs: started in the background ($input), the job drew over the shell"
    tm send-keys -t test:jobs "fg" Enter
    await_drawn jobs || continue
    if [ -z "$input" ]; then
      tm send-keys -t test:jobs x
      wait_until "$GONE_WITHIN" pane_has jobs "$CREDIT_LINE_2" ||
        fail "jobs: started in the background, no credits after fg and a key"
    else
      kill "$(pid_of jobs)"
      wait_until "$GONE_WITHIN" eval '[ "$(flag jobs "#{alternate_on}")" = 0 ]'
    fi
    restored jobs
  done
fi

# Where no shell can continue it (a process group with no parent in its session, as a
# program started by tmux itself), the system does not stop the process: it takes the
# terminal over again at once and goes on.
start_case stop_orphaned "program --terminal --time $QUIET_TIME"
if await_drawn stop_orphaned && wait_until 5 settled stop_orphaned; then
  kill -TSTP "$(pid_of stop_orphaned)"
  sleep 0.5
  raw_mode stop_orphaned && drawn stop_orphaned ||
    fail "stop_orphaned: not drawing in raw mode after the stop that did not happen"
  wait_until "$GONE_WITHIN" eval \
    'tm capture-pane -p -e -t test:stop_orphaned | cmp -s - "$dir/stop_orphaned.picture"' ||
    fail "stop_orphaned: the picture was not drawn again whole"
  tm send-keys -t test:stop_orphaned x
  gone stop_orphaned && exited stop_orphaned 0 && restored stop_orphaned
fi

# A terminal that goes away while the program ignores SIGHUP: the run ends as a
# hang-up does (129), and, as strace shows, nothing more is written once the
# hang-up is seen. With redirected input that never ends, only standard output
# tells of the hang-up.
start_case hangup "trap '' HUP; strace -o $dir/hangup.trace -e trace=read,write,poll,ppoll \
sh -c 'echo \$\$ >\"$dir/hangup.pid\"; exec \"\$@\"' sh $exe --terminal --time $QUIET_TIME"
start_case hangup_input_redirected "trap '' HUP; program --terminal --time $QUIET_TIME \
< <(exec sleep 30)"
for name in hangup hangup_input_redirected; do
  await_drawn "$name" || continue
  tm kill-window -t "test:$name"
  gone "$name" && exited "$name" 129
done
# The first sign of the hang-up, then no write at all.
awk '/POLLHUP|EIO/ { seen = 1; next } seen && /^write\(/ { bad = 1; print } END { exit !(seen && !bad) }' \
  "$dir/hangup.trace" >"$dir/hangup.late" ||
  fail "hangup: written to after the hang-up, or no hang-up seen: $(head -3 "$dir/hangup.late")"

# ---------------------------------------------------------------------------
# Messages and conflicts: outside text never reaches the terminal raw.

# The message of a bad value reaches the terminal escaped, so it cannot retitle it.
cat >"$dir/escaped.sh" <<CASE
"$exe" --time \$'\\e]0;RETITLED\\a'
echo "rc=\$?"
exec sleep 3600
CASE
tm new-window -d -t test -n escaped "bash --norc --noprofile $dir/escaped.sh"
wait_until 5 pane_has escaped "rc=" || fail "escaped: the program did not end"
pane_has escaped "rc=2" || fail "escaped: expected exit code 2: $(pane escaped)"
pane_has escaped "invalid time '\\e]0;RETITLED\\x07'" ||
  fail "escaped: the message does not show the escapes: $(pane escaped)"
[ "$(flag escaped '#{pane_title}')" != RETITLED ] || fail "escaped: the argument retitled the terminal"

while IFS='|' read -r arguments first second; do
  out="$("$exe" $arguments 2>&1)"
  code=$?
  [ "$code" = 2 ] && grep -qF -- "options $first and $second cannot be used together" <<<"$out" ||
    fail "kaleidoscope $arguments: exit code $code, $out"
done <<'TABLE'
--headless --window|--headless|--window
--window --terminal|--window|--terminal
--headless --scale 2|--headless|--scale
--headless --fullscreen|--headless|--fullscreen
--terminal --fullscreen|--terminal|--fullscreen
TABLE
"$exe" --help | tr '\n' ' ' | grep -q "An option given more than once counts as given last" ||
  fail "--help does not say how repeated options count"
"$exe" --headless --time 43201 --png "$dir/once.png"
"$exe" --headless --time 0 --png "$dir/first.png" --time 43201 --png "$dir/twice.png" &&
  cmp -s "$dir/once.png" "$dir/twice.png" && [ ! -e "$dir/first.png" ] ||
  fail "repeated --time and --png: the last of each does not count"

# ---------------------------------------------------------------------------
# Window cases, each on a virtual X display of its own.

# start_display [GEOMETRY]: a new Xvfb (1600x1200 unless told), which picks a free
# number and writes it to fd 3; sets DISPLAY and xvfb_pid.
start_display() {
  local number="$dir/display.${#xvfb_pids[@]}"
  Xvfb -displayfd 3 -screen 0 "${1:-1600x1200}x24" -nolisten tcp 3>"$number" 2>>"$dir/xvfb.log" &
  xvfb_pid=$!
  xvfb_pids+=("$xvfb_pid")
  wait_until 10 test -s "$number" || { fail "Xvfb did not start: $(cat "$dir/xvfb.log")"; return 1; }
  export DISPLAY=":$(head -1 "$number")"
  unset WAYLAND_DISPLAY
  # The number comes a moment before the server takes clients on a busy machine.
  wait_until 10 timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1
}

# start_window ARGS...: starts the program, sets window_pid and window_id.
start_window() {
  "$exe" "$@" >"$dir/window.out" 2>"$dir/window.err" </dev/null &
  window_pid=$!
  window_id=""
  wait_until 10 eval 'window_id="$(timeout 5 xdotool search --pid "$window_pid" --name "^kaleidoscope" 2>/dev/null | head -1)"; [ -n "$window_id" ]' ||
    { fail "no window appeared: $(cat "$dir/window.err")"; return 1; }
}

# shown REFERENCE [WINDOW]: the window (the program's, unless told) shows exactly the
# picture in REFERENCE.
shown() {
  timeout 5 import -window "${2:-$window_id}" "$dir/shot.png" 2>/dev/null &&
    same_picture "$dir/shot.png" "$1" >/dev/null 2>&1
}

# running PID: the child has not ended (a zombie not yet waited for has).
running() { kill -0 "$1" 2>/dev/null && [ "$(state_of "$1")" != Z ]; }

"$exe" --headless --time "$QUIET_TIME" --png "$dir/headless.png" || fail "headless run"

# The X server goes away under the window: one line, exit code 1, within two seconds.
if start_display && start_window --window --time "$QUIET_TIME" --scale 1; then
  wait_until 8 shown "$dir/headless.png" || fail "lost_display: the window never showed the picture"
  kill "$xvfb_pid"
  wait_for_exit "$window_pid" "$GONE_WITHIN" || fail "lost_display: still running $GONE_WITHIN s later"
  window_pid=""
  [ "$EXIT_CODE" = 1 ] || fail "lost_display: exit code $EXIT_CODE"
  [ "$(cat "$dir/window.err")" = "kaleidoscope: lost the connection to the display" ] ||
    fail "lost_display: standard error '$(cat "$dir/window.err")'"
fi

# A window made far larger than any display (as xdotool or a window manager can):
# the program keeps running and shows the picture again once the window is sane.
if start_display && start_window --window --time "$QUIET_TIME" --scale 1; then
  wait_until 8 shown "$dir/headless.png" || fail "huge_window: the window never showed the picture"
  for size in "40000 40000" "65535 480" "640 32767"; do
    timeout 5 xdotool windowsize "$window_id" $size
    # Answered twice: the program has read the new size, and gone round its loop with it.
    "$x11_tool" ping "$window_id" 2>/dev/null && "$x11_tool" ping "$window_id" 2>/dev/null ||
      { fail "huge_window: no answer at $size: $(cat "$dir/window.err")"; break; }
    timeout 5 xdotool windowsize "$window_id" 640 480
    wait_until 8 shown "$dir/headless.png" || fail "huge_window: the picture did not come back after $size"
  done
  if kill -0 "$window_pid" 2>/dev/null; then
    timeout 5 xdotool windowfocus --sync "$window_id" 2>/dev/null
    timeout 5 xdotool key space
    wait_for_exit "$window_pid" 20
    window_pid=""
    [ "$EXIT_CODE" = 0 ] || fail "huge_window: exit code $EXIT_CODE after a key"
    check_credits huge_window "$dir/window.out"
  fi
  kill "$xvfb_pid"
fi

echo "robust: terminal and window cases took $SECONDS s"
# ---------------------------------------------------------------------------
# Out of memory: "Out of memory", exit code 255, the terminal given back, whatever
# allocation fails.

# lowest_limit COMMAND...: the lowest ulimit -v, in KiB, at which COMMAND succeeds.
lowest_limit() {
  local low=4096 high=4194304 middle
  while [ $((high - low)) -gt 4 ]; do
    middle=$(((low + high) / 2))
    if (ulimit -v "$middle" && ulimit -c 0 && "$@" >/dev/null 2>&1); then
      high=$middle
    else
      low=$middle
    fi
  done
  echo "$high"
}

# out_of_memory NAME CODE FILE: CODE and FILE (standard error) are a success or the report.
out_of_memory_or_success() {
  case "$2" in
    0) ;;
    255) [ "$(cat "$3")" = $'\nOut of memory' ] || fail "$1: exit code 255 with '$(cat "$3")'" ;;
    *) fail "$1: exit code $2: $(head -c 300 "$3")" ;;
  esac
}

# The headless run under every limit from the lowest at which the program starts
# to the lowest at which it writes its PNG.
start_kib="$(lowest_limit "$exe" --version)"
png_kib="$(lowest_limit "$exe" --headless --time "$QUIET_TIME" --png "$dir/limit.png")"
echo "ulimit -v: the program starts from $start_kib KiB and writes its PNG from $png_kib KiB"
reports=0
for kib in $(seq "$start_kib" 8 "$png_kib"); do
  rm -f "$dir/limit.png"
  (ulimit -v "$kib" && ulimit -c 0 &&
    exec "$exe" --headless --time "$QUIET_TIME" --png "$dir/limit.png" 2>"$dir/limit.err")
  code=$?
  out_of_memory_or_success "headless under ulimit -v $kib" "$code" "$dir/limit.err"
  [ "$code" != 255 ] || reports=$((reports + 1))
done
[ "$reports" -gt 0 ] || fail "headless: no limit ran out of memory"
echo "headless: every limit tried (at $SECONDS s)"

# Every allocation of a headless run fails in turn, and all after it: the report itself
# must make do without allocating. Once with each export, the GIF twice: on one
# processor, where it compresses its frames itself, and with its workers, whose
# allocations fall among the main thread's as the threads are scheduled, and one of
# which may fail without ending the run (a worker that cannot start leaves its frames
# to the main thread). So only the runs without workers are held to the order.
# `pin` pins what follows it, and what that starts, to this shell's first processor, or
# is empty; the failing allocator is preloaded only into the program below it.
count_allocations() {
  "${pin[@]}" env KALEIDOSCOPE_COUNT_ALLOCATIONS=1 LD_PRELOAD="$shim" "$@" 2>&1 >/dev/null |
    sed -n 's/^allocations: //p' | tail -1
}
first_cpu="$(taskset -pc $$ | sed 's/.*: //; s/[,-].*//')"
for case in png gif:one-processor gif:workers y4m; do
  export="${case%%:*}"
  name="headless --$export${case#"$export"}"
  pin=()
  [ "$case" != gif:one-processor ] || pin=(taskset -c "$first_cpu")
  arguments=(--headless --time "$QUIET_TIME" "--$export" "$dir/count.$export")
  allocations="$(count_allocations "$exe" "${arguments[@]}")"
  seq "$allocations" | "${pin[@]}" xargs -P "$KALEIDOSCOPE_JOBS" -I{} sh -c '
    dir="$1" shim="$2"
    shift 2
    KALEIDOSCOPE_FAIL_FROM={} LD_PRELOAD="$shim" "$@" >/dev/null 2>"$dir/fail{}.err"
    echo "{} $?"' sh "$dir" "$shim" "$exe" "${arguments[@]}" >"$dir/headless_failures"
  # Numbered in turn: once an allocation was not reached any more, no later one is.
  completed=""
  while read -r number code; do
    out_of_memory_or_success "$name with allocation $number failing" "$code" \
      "$dir/fail$number.err"
    if [ "$code" = 0 ]; then
      completed="${completed:-$number}"
    elif [ -n "$completed" ] && [ "$case" != gif:workers ]; then
      fail "$name: allocation $number failing ends the run, $completed did not"
    fi
  done < <(sort -n "$dir/headless_failures")
  echo "$name: each of $allocations allocations made to fail in turn (at $SECONDS s)"
done

# The same for the terminal, in a terminal of script's: in half blocks, with keys
# coming on the terminal (for the run, and for the report that waits for one), and as
# kitty's pictures with a key on redirected input (where nothing is asked of the
# terminal). What the program wrote must give the terminal back after it took it over.
# Keys that come after the program are echoed among the lines.
terminal_run() {
  local input=""
  [ "$2" = blocks ] || input="printf x |"
  { printf x; while sleep 0.05; do printf x; done; } 2>/dev/null |
    TERM=screen timeout 20 script -qec "$input env $1 $exe --terminal --time $QUIET_TIME \
--draw-time 0 --graphics $2 2>&1; echo rc=\$?; stty -a" "$3" >/dev/null 2>&1
}
export -f terminal_run
for graphics in blocks kitty; do
  terminal_run "KALEIDOSCOPE_COUNT_ALLOCATIONS=1 LD_PRELOAD=$shim" "$graphics" "$dir/terminal_count"
  allocations="$(sed -n 's/^allocations: \([0-9]*\).*/\1/p' "$dir/terminal_count")"
  seq "$allocations" | xargs -P "$KALEIDOSCOPE_JOBS" -I{} bash -c \
    'exe="$1" QUIET_TIME="$2" terminal_run "KALEIDOSCOPE_FAIL_FROM={} LD_PRELOAD=$3" "$4" "$5/terminal{}"' \
    sh "$exe" "$QUIET_TIME" "$shim" "$graphics" "$dir"
  completed=""
  for number in $(seq "$allocations"); do
    log="$dir/terminal$number"
    name="terminal --graphics $graphics with allocation $number failing"
    tr -d '\r' <"$log" >"$log.text"
    if grep -q "rc=0$" "$log.text"; then
      completed="${completed:-$number}"
    elif ! grep -q "rc=255$" "$log.text" || ! grep -q "Out of memory$" "$log.text"; then
      fail "$name: $(grep -a 'rc=' "$log.text")"
    elif [ -n "$completed" ]; then
      fail "terminal --graphics $graphics: allocation $number failing ends the run, $completed did not"
    fi
    grep -qE '(^| )icanon( |$)' "$log.text" && grep -qE '(^| )echo( |$)' "$log.text" ||
      fail "$name: line mode or echo not restored"
    # After the last time the alternate screen was entered, it was left again.
    entered="$(grep -aob $'\e\\[?1049h' "$log" | tail -1 | cut -d: -f1)"
    left="$(grep -aob $'\e\\[?1049l' "$log" | tail -1 | cut -d: -f1)"
    if [ -n "$entered" ] && [ "${left:-0}" -le "$entered" ]; then
      fail "$name: left on the alternate screen"
    fi
  done
  echo "terminal --graphics $graphics: each of $allocations allocations made to fail in turn (at $SECONDS s)"
done

# The terminal under limits from the start-up one up: each either runs (a key then ends
# it) or reports running out of memory; the terminal is given back.
for step in $(seq 0 11); do
  kib=$((start_kib + step * 96))
  start_case "limit$kib" "ulimit -v $kib; program --terminal --time $QUIET_TIME --draw-time 0"
done
for step in $(seq 0 11); do
  name="limit$((start_kib + step * 96))"
  wait_until 10 eval 'drawn '"$name"' || ended '"$name"' || grep -qs "Press any key" "$dir/'"$name"'.err"'
  tm send-keys -t "test:$name" x
  wait_until 5 ended "$name" || { fail "$name: did not end after a key"; continue; }
  code="$(sed 's/rc=//' "$dir/$name.rc")"
  [ "$code" = 0 ] && { restored "$name"; continue; }
  [ "$code" = 255 ] && [ "$(head -2 "$dir/$name.err")" = $'\nOut of memory' ] ||
    fail "$name: exit code $code: $(head -c 300 "$dir/$name.err")"
  restored "$name"
done

# The window likewise, from the start-up limit to the lowest at which it runs: each
# either opens its window, and ends with the credits when it is closed after it has
# gone round its loop, or reports running out of memory.
# window_under KIB: runs the window under ulimit -v KIB to its end; sets EXIT_CODE
# (timeout if it neither ended nor showed a window that closes) and is true if it ran.
window_under() {
  local pid
  (ulimit -v "$1" && ulimit -c 0 && exec "$exe" --window --time "$QUIET_TIME" --draw-time 0 \
    </dev/null >"$dir/window.out" 2>"$dir/window.err") &
  pid=$!
  window_id=""
  wait_until 10 eval '! running '"$pid"' || { window_id="$(timeout 5 xdotool search --onlyvisible --pid '"$pid"' --name "^kaleidoscope" 2>/dev/null | head -1)"; [ -n "$window_id" ]; }'
  if [ -n "$window_id" ]; then
    "$x11_tool" ping "$window_id" 2>/dev/null && "$x11_tool" ping "$window_id" 2>/dev/null
    "$x11_tool" close "$window_id" 2>/dev/null
  fi
  wait_for_exit "$pid" 10 && [ "$EXIT_CODE" = 0 ]
}
if start_display; then
  low="$start_kib" high=$((1024 * 1024))
  while [ $((high - low)) -gt 256 ]; do
    middle=$(((low + high) / 2))
    if window_under "$middle"; then high=$middle; else low=$middle; fi
  done
  window_kib="$high"
  echo "ulimit -v: the window runs from $window_kib KiB"
  reports=0 unreached=0 closed=0
  for step in $(seq 0 15); do
    kib=$((start_kib + step * (window_kib - start_kib) / 15))
    name="window under ulimit -v $kib"
    window_under "$kib"
    case "$EXIT_CODE" in
      0)
        closed=$((closed + 1))
        check_credits "$name" "$dir/window.out" ;;
      255)
        # Where the X library cannot even connect, it cannot tell why: no window system.
        if grep -q "cannot open a window: no window system can be reached" "$dir/window.err"; then
          unreached=$((unreached + 1))
        else
          reports=$((reports + 1))
          out_of_memory_or_success "$name" 255 "$dir/window.err"
        fi ;;
      timeout) fail "$name: neither ended nor showed a window that closes" ;;
      *) out_of_memory_or_success "$name" "$EXIT_CODE" "$dir/window.err" ;;
    esac
  done
  echo "window under ulimit -v: of 16 limits $unreached could not reach the display," \
    "$reports ran out of memory, $closed ran and ended with the credits when closed"
  [ "$closed" -gt 0 ] && [ "$reports" -gt 0 ] || fail "window: the limits did not span its start"
  kill "$xvfb_pid"
fi

# The screensaver likewise, each in a window of its own as a daemon hands it one, from
# the limit where its module or Xlib cannot be mapped up to where it draws. Each either
# shows the wallpaper, or draws it without memory for the image it sends (and tries
# again at the next frame, so it settles, idle, on an empty window), or reports running
# out of memory; one still running ends quietly with 0 on SIGTERM, as a daemon ends it.
# idle PID: asleep, and without a clock tick of CPU over a second.
idle() {
  local before
  before="$(cpu_ticks "$1" 2>/dev/null)" && sleep 1 && [ "$(state_of "$1")" = S ] &&
    [ "$(cpu_ticks "$1" 2>/dev/null)" = "$before" ]
}
if start_display 2560x1920; then
  pids=()
  for step in $(seq 0 15); do
    kib=$((start_kib + step * 640))
    rm -f "$dir/saver_window"
    "$x11_tool" create 640 480 $((step % 4 * 640)) $((step / 4 * 480)) >"$dir/saver_window" &
    wait_until 5 test -s "$dir/saver_window" || { fail "could not make a window"; continue; }
    saver_window="$(cat "$dir/saver_window")"
    (ulimit -v "$kib" && ulimit -c 0 && XSCREENSAVER_WINDOW="$saver_window" exec "$exe" --root \
      --time "$QUIET_TIME" --draw-time 0 </dev/null >/dev/null 2>"$dir/saver$kib.err") &
    pids+=("$!:$kib:$saver_window")
  done
  reports=0 drawn=0 without_image=0
  for entry in "${pids[@]}"; do
    IFS=: read -r pid kib saver_window <<<"$entry"
    name="screensaver under ulimit -v $kib"
    wait_until 10 eval '! running '"$pid"' || shown "$dir/headless.png" '"$saver_window"' || idle '"$pid"
    if running "$pid"; then
      if shown "$dir/headless.png" "$saver_window"; then
        drawn=$((drawn + 1))
      elif idle "$pid"; then
        without_image=$((without_image + 1))
      else
        fail "$name: runs, neither showing the wallpaper nor settled"
      fi
      kill -TERM "$pid"
      wait_for_exit "$pid" "$GONE_WITHIN" || { fail "$name: still running after SIGTERM"; continue; }
      [ "$EXIT_CODE" = 0 ] && [ ! -s "$dir/saver$kib.err" ] ||
        fail "$name, ended: exit code $EXIT_CODE: $(head -c 300 "$dir/saver$kib.err")"
      continue
    fi
    wait "$pid"
    code=$?
    # Where the X library cannot even connect, it cannot tell why.
    if [ "$code" = 255 ] && grep -q "cannot open the X display" "$dir/saver$kib.err"; then
      continue
    fi
    [ "$code" != 255 ] || reports=$((reports + 1))
    out_of_memory_or_success "$name" "$code" "$dir/saver$kib.err"
  done
  [ "$reports" -gt 0 ] || fail "screensaver: no limit ran out of memory"
  [ "$drawn" -gt 0 ] || fail "screensaver: no limit showed the wallpaper"
  echo "screensaver under ulimit -v: of ${#pids[@]} limits $reports ran out of memory," \
    "$without_image had no memory for the image, $drawn showed the wallpaper"
  kill "$xvfb_pid"
fi

[ "$failures" -eq 0 ] && echo "robust: all checks passed"
exit "$failures"
