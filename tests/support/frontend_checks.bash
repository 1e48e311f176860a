# Shared by the front-end test scripts: waiting with a deadline, CPU time,
# and what the program shows. Source it after scripts/lib.sh.

# The credit lines as a terminal or the page shows them, and the failure report.
CREDIT_LINE_1="Шестигранный калейдоскоп для VGA."
CREDIT_LINE_2="Спасибо, что смотрели! Удачи вам."
FAILURE_MESSAGE="Illegal function call"
PRESS_ANY_KEY="Press any key to return to system"
# A time of day whose first wallpaper stays on screen for ten seconds: the next
# twelve-second mark opens at 12:00:11.50.
QUIET_TIME=43201

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# wait_until SECONDS COMMAND...: runs COMMAND every 0.1 s until it succeeds; false on timeout.
wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || return 1
    sleep 0.1
  done
}

# wait_for_exit PID SECONDS: waits for a child to end and sets EXIT_CODE; kills it on timeout.
wait_for_exit() {
  local pid="$1" seconds="$2"
  if ! wait_until "$seconds" eval "! kill -0 $pid 2>/dev/null"; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    EXIT_CODE=timeout
    return 1
  fi
  wait "$pid"
  EXIT_CODE=$?
}

# cpu_ticks PID: user plus system time of a process, in clock ticks.
cpu_ticks() {
  awk '{ print $14 + $15 }' "/proc/$1/stat"
}

# check_idle_cpu NAME PID: the process uses under 3 % of a core over 5 s.
check_idle_cpu() {
  local name="$1" pid="$2" before after limit
  limit=$(($(getconf CLK_TCK) * 5 * 3 / 100))
  before="$(cpu_ticks "$pid")" || { fail "$name: process gone before measuring"; return; }
  sleep 5
  after="$(cpu_ticks "$pid")" || { fail "$name: process gone while measuring"; return; }
  echo "$name: $((after - before)) clock ticks of CPU in 5 s of waiting (limit $limit)"
  [ $((after - before)) -lt "$limit" ] || fail "$name: $((after - before)) ticks of CPU in 5 s"
}

# same_picture SHOT REFERENCE: both images have the same size and RGB pixels;
# otherwise prints how many pixels differ.
same_picture() {
  local differing
  differing="$(compare -metric AE "$1" "$2" null: 2>&1)" && return 0
  echo "$differing pixels differ"
  return 1
}

# check_credits NAME FILE: FILE holds exactly the two credit lines.
check_credits() {
  local expected
  expected="$(printf '%s\n%s' "$CREDIT_LINE_1" "$CREDIT_LINE_2")"
  [ "$(cat "$2")" = "$expected" ] || fail "$1: standard output was '$(cat "$2")'"
}

# copy_for_nobody DIR: a copy of the program in DIR/bin that nobody may run (the
# screensaver daemon and its dialog refuse root), with the screensaver's module
# where the program looks for it, as in the build tree; sets exe to the copy.
copy_for_nobody() {
  local module
  chmod 755 "$1"
  mkdir -p "$1/bin"
  install -m 755 "$KALEIDOSCOPE_EXE" "$1/bin/kaleidoscope"
  module="$(cd "$KALEIDOSCOPE_BUILD/release" && find lib -name kaleidoscope-saver.so)"
  [ -n "$module" ] || { echo "FAIL: the build made no kaleidoscope-saver.so"; exit 1; }
  install -D -m 644 "$KALEIDOSCOPE_BUILD/release/$module" "$1/$module"
  exe="$1/bin/kaleidoscope"
}

# kill_jobs: ends this shell's jobs (displays, daemons, programs) and waits for them.
kill_jobs() {
  local jobs
  jobs="$(jobs -p)"
  [ -z "$jobs" ] || kill -KILL $jobs 2>/dev/null
  wait 2>/dev/null
}
