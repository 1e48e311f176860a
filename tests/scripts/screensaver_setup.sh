#!/usr/bin/env bash
# kaleidoscope --setup-screensaver with Debian's XScreenSaver, for real: in a
# fresh home it writes ~/.xscreensaver with the daemon's own list and the
# program; in a home whose file the settings dialog wrote it adds one line and
# changes nothing else, keeps the old file as ~/.xscreensaver.bak and the
# file's mode, follows a symbolic link, turns on an entry left out; run twice it
# changes nothing; the undo it prints undoes it; it fails cleanly where it cannot
# read or write, or where XScreenSaver is not installed. Then a running daemon
# picks the new list up and runs the program, and the settings dialog lists it
# with its description (read off a screenshot) and runs it in its preview.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages xvfb x11-utils xscreensaver imagemagick tesseract-ocr tesseract-ocr-eng
build_kaleidoscope release kaleidoscope || { echo "FAIL: the build failed"; exit 1; }
dir="$(mktemp -d)"
display=""
cleanup() {
  [ -z "$display" ] || as_user env HOME="$dir/live" DISPLAY="$display" \
    timeout 5 xscreensaver-command -exit >/dev/null 2>&1
  kill_jobs
  rm -rf "$dir"
}
trap cleanup EXIT

# The daemon and the dialog refuse to run as root, so as root everything runs as
# nobody, with homes of its own and a copy of the program that nobody may run.
copy_for_nobody "$dir"
if [ "$(id -u)" -eq 0 ]; then
  as_user() { runuser -u nobody -- env -i PATH=/usr/bin:/bin "$@"; }
  new_home() { mkdir -p "$1" && chown nobody "$1"; }
  owned() { chown -R nobody "$@"; }
else
  as_user() { env -i PATH=/usr/bin:/bin "$@"; }
  new_home() { mkdir -p "$1"; }
  owned() { :; }
fi
# setup HOME: runs the setup in HOME, its output in $dir/out and $dir/err, its exit
# code in $code.
setup() {
  as_user HOME="$1" "$exe" --setup-screensaver >"$dir/out" 2>"$dir/err"
  code=$?
}
# undo HOME OUTPUT: runs the undo command a setup printed in OUTPUT, as the user would.
undo() {
  local command
  command="$(sed -n 's/^To undo it: //p' "$2")"
  [ -n "$command" ] || { fail "no undo command in: $(cat "$dir/out")"; return; }
  as_user HOME="$1" sh -c "cd && $command" || fail "the undo command failed: $command"
}
# The program's entry line (an extended regular expression).
entry_pattern='^[[:space:]]*'"$exe"' --root[[:space:]]*\\n(\\)?$'
defaults_file=/etc/X11/app-defaults/XScreenSaver
# The daemon's default list, as the settings file writes it.
sed -n '/^\*programs:/,/[^\\]$/p' "$defaults_file" | sed '1s/^\*//' >"$dir/defaults-list"
[ -s "$dir/defaults-list" ] || fail "no programs: list in $defaults_file"

echo "-- a fresh home"
home="$dir/fresh"
new_home "$home"
setup "$home"
[ "$code" = 0 ] || fail "fresh home: exit code $code: $(cat "$dir/err")"
[ "$(wc -l <"$dir/out")" = 2 ] || fail "fresh home: not two lines: $(cat "$dir/out")"
grep -q "^To undo it: rm ~/.xscreensaver$" "$dir/out" || fail "fresh home: $(cat "$dir/out")"
cp "$dir/out" "$dir/first-out"
sed -n '/^programs:/,$p' "$home/.xscreensaver" >"$dir/written-list"
lines="$(wc -l <"$dir/defaults-list")"
# Every entry of the defaults in order, the last one now going on, then the program's.
head -n "$lines" "$dir/written-list" | sed '$s/\\$//' | cmp -s - "$dir/defaults-list" ||
  fail "fresh home: the defaults' list is not there as it is"
[ "$(wc -l <"$dir/written-list")" = $((lines + 1)) ] || fail "fresh home: more than one line added"
tail -1 "$dir/written-list" | grep -Eq "$entry_pattern" ||
  fail "fresh home: the last entry is not the program: $(tail -1 "$dir/written-list")"
[ ! -e "$home/.xscreensaver.bak" ] || fail "fresh home: a backup of nothing"
before="$(stat -c '%i %Y' "$home/.xscreensaver")"
sleep 1
setup "$home"
[ "$code" = 0 ] || fail "fresh home, again: exit code $code"
grep -q "already one of your screensavers in ~/.xscreensaver; nothing changed" "$dir/out" ||
  fail "fresh home, again: $(cat "$dir/out")"
[ "$(stat -c '%i %Y' "$home/.xscreensaver")" = "$before" ] || fail "fresh home, again: the file was written"
[ ! -e "$home/.xscreensaver.bak" ] || fail "fresh home, again: a backup"
undo "$home" "$dir/first-out"
[ ! -e "$home/.xscreensaver" ] || fail "fresh home: the undo left ~/.xscreensaver"

echo "-- a home with the dialog's file"
home="$dir/dialog"
new_home "$home"
cp "$KALEIDOSCOPE_ROOT/tests/support/dialog.xscreensaver" "$home/.xscreensaver"
chmod 600 "$home/.xscreensaver"
owned "$home/.xscreensaver"
setup "$home"
[ "$code" = 0 ] || fail "dialog's file: exit code $code: $(cat "$dir/err")"
grep -q "^Added Kaleidoscope .*~/.xscreensaver.bak" "$dir/out" || fail "dialog's file: $(cat "$dir/out")"
cmp -s "$home/.xscreensaver.bak" "$KALEIDOSCOPE_ROOT/tests/support/dialog.xscreensaver" ||
  fail "dialog's file: the backup is not the file as it was"
diff "$KALEIDOSCOPE_ROOT/tests/support/dialog.xscreensaver" "$home/.xscreensaver" >"$dir/diff"
[ "$(sed -n 1p "$dir/diff")" = 17a18 ] && [ "$(wc -l <"$dir/diff")" = 2 ] &&
  sed -n 2p "$dir/diff" | sed 's/^> //' | grep -Eq "$entry_pattern" ||
  fail "dialog's file: not one line added after the last entry: $(cat "$dir/diff")"
[ "$(stat -c %a "$home/.xscreensaver")" = 600 ] || fail "dialog's file: mode $(stat -c %a "$home/.xscreensaver")"
[ "$(stat -c %a "$home/.xscreensaver.bak")" = 600 ] || fail "dialog's file: backup's mode"
cp "$dir/out" "$dir/first-out"
setup "$home"
grep -q "nothing changed" "$dir/out" || fail "dialog's file, again: $(cat "$dir/out")"
undo "$home" "$dir/first-out"
cmp -s "$home/.xscreensaver" "$KALEIDOSCOPE_ROOT/tests/support/dialog.xscreensaver" ||
  fail "dialog's file: the undo did not bring the file back"

echo "-- a link to the file, an entry left out, a file without a list"
home="$dir/link"
new_home "$home"
mkdir "$home/dotfiles"
sed 's/^\t\t\t\tattraction --root/-\t\t\t\tkaleidoscope --root/' \
  "$KALEIDOSCOPE_ROOT/tests/support/dialog.xscreensaver" >"$home/dotfiles/xscreensaver"
ln -s dotfiles/xscreensaver "$home/.xscreensaver"
owned "$home/dotfiles" "$home/dotfiles/xscreensaver"
setup "$home"
[ "$code" = 0 ] || fail "link: exit code $code: $(cat "$dir/err")"
grep -q "^Turned on Kaleidoscope" "$dir/out" || fail "entry left out: $(cat "$dir/out")"
[ -L "$home/.xscreensaver" ] || fail "link: the link was replaced"
# The entry's "-" is a blank now, and nothing else changed.
sed 's/^-\(\t\t\t\tkaleidoscope --root\)/ \1/' "$home/.xscreensaver.bak" |
  cmp -s - "$home/dotfiles/xscreensaver" || fail "entry left out: not turned on in place"
home="$dir/bare"
new_home "$home"
printf 'timeout:\t0:05:00\n' >"$home/.xscreensaver"
owned "$home/.xscreensaver"
setup "$home"
[ "$code" = 0 ] || fail "no list: exit code $code: $(cat "$dir/err")"
[ "$(head -1 "$home/.xscreensaver")" = $'timeout:\t0:05:00' ] || fail "no list: the setting is gone"
sed -n '/^programs:/,$p' "$home/.xscreensaver" | head -n "$lines" | sed '$s/\\$//' |
  cmp -s - "$dir/defaults-list" || fail "no list: the defaults' list is not there"

echo "-- what cannot be done"
home="$dir/unreadable"
new_home "$home"
cp "$KALEIDOSCOPE_ROOT/tests/support/dialog.xscreensaver" "$home/.xscreensaver"
owned "$home/.xscreensaver"
chmod 000 "$home/.xscreensaver"
setup "$home"
[ "$code" = 1 ] && grep -q "^kaleidoscope: cannot read ~/.xscreensaver: Permission denied$" "$dir/err" ||
  fail "unreadable file: exit code $code: $(cat "$dir/err")"
chmod 644 "$home/.xscreensaver"
chmod 555 "$home"
setup "$home"
[ "$code" = 1 ] && grep -q "^kaleidoscope: cannot write ~/.xscreensaver.bak: Permission denied$" "$dir/err" ||
  fail "read-only home: exit code $code: $(cat "$dir/err")"
cmp -s "$home/.xscreensaver" "$KALEIDOSCOPE_ROOT/tests/support/dialog.xscreensaver" ||
  fail "read-only home: the file changed"
[ -z "$(find "$home" -mindepth 1 ! -name .xscreensaver)" ] || fail "read-only home: left $(ls -A "$home")"
chmod 755 "$home"
home="$dir/nothing"
new_home "$home"
if [ "$(id -u)" -eq 0 ]; then
  runuser -u nobody -- env -i PATH="$dir/bin" HOME="$home" "$exe" --setup-screensaver >"$dir/out" 2>"$dir/err"
else
  env -i PATH="$dir/bin" HOME="$home" "$exe" --setup-screensaver >"$dir/out" 2>"$dir/err"
fi
code=$?
[ "$code" = 1 ] && grep -q "XScreenSaver is not installed.*apt install xscreensaver" "$dir/err" ||
  fail "not installed: exit code $code: $(cat "$dir/err")"
[ ! -e "$home/.xscreensaver" ] || fail "not installed: wrote ~/.xscreensaver"
"$exe" --setup-screensaver --time 12:00 >/dev/null 2>"$dir/err"
[ $? = 2 ] && grep -q "takes no other options" "$dir/err" || fail "with another option: $(cat "$dir/err")"

echo "-- a running daemon and the settings dialog"
number_file="$dir/display-number"
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$number_file" 2>"$dir/xvfb.log" &
wait_until 10 test -s "$number_file" || { fail "Xvfb did not start: $(cat "$dir/xvfb.log")"; exit "$failures"; }
display=":$(head -1 "$number_file")"
wait_until 10 env DISPLAY="$display" timeout 5 xdpyinfo >/dev/null 2>&1 || fail "Xvfb takes no clients"
home="$dir/live"
new_home "$home"
command_daemon() { as_user HOME="$home" DISPLAY="$display" timeout 10 xscreensaver-command "$@" >/dev/null 2>&1; }
as_user HOME="$home" DISPLAY="$display" xscreensaver -no-splash -verbose >"$dir/daemon.log" 2>&1 &
wait_until 10 command_daemon -version || fail "the daemon did not start: $(cat "$dir/daemon.log")"
# Set up while the daemon runs, without a file at first: it must read the new one.
setup "$home"
[ "$code" = 0 ] || fail "live home: exit code $code: $(cat "$dir/err")"
position="$(sed -n '/^programs:/,$p' "$home/.xscreensaver" | grep -c '\\n\\\?$')"
hack_pid=""
forked() {
  hack_pid="$(sed -n "s|.*forked \"$exe --root\" in pid \([0-9]*\).*|\1|p" "$dir/daemon.log" | tail -1)"
  [ -n "$hack_pid" ]
}
if command_daemon -select "$position" && wait_until 10 forked; then
  [ "$(readlink "/proc/$hack_pid/exe")" = "$exe" ] || fail "pid $hack_pid is not the program"
else
  fail "the daemon did not run entry $position, the program: $(tail -20 "$dir/daemon.log")"
fi
command_daemon -deactivate || fail "the daemon did not deactivate"
# The dialog lists the program and, as the daemon ran it last, shows it: its name, its
# description (from kaleidoscope.xml, which the package puts where the dialog looks;
# here a private mount puts it there when this runs as root) and its preview, which
# runs the program in a window of the dialog's.
config=/usr/share/xscreensaver/config
dialog=(as_user HOME="$home" DISPLAY="$display" xscreensaver-settings)
described=""
if [ "$(id -u)" -eq 0 ] && mkdir "$dir/config" && cp "$config"/*.xml "$dir/config/" &&
  cp "$KALEIDOSCOPE_ROOT/frontends/saver/kaleidoscope.xml" "$dir/config/"; then
  unshare -m sh -c 'mount --bind "$1" "$2" && shift 2 && exec "$@"' sh "$dir/config" "$config" \
    runuser -u nobody -- env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" \
    xscreensaver-settings >"$dir/dialog.log" 2>&1 &
  described=1
else
  "${dialog[@]}" >"$dir/dialog.log" 2>&1 &
fi
previewing() {
  local process
  for process in /proc/[0-9]*; do
    [ "$(readlink "$process/exe" 2>/dev/null)" = "$exe" ] &&
      tr '\0' ' ' <"$process/cmdline" 2>/dev/null | grep -q -- "--root --window-id 0x" && return 0
  done
  return 1
}
wait_until 20 previewing || fail "the dialog never ran the program in its preview: $(cat "$dir/dialog.log")"
# The dialog's text, read off the screen once it has settled.
read_dialog() {
  DISPLAY="$display" timeout 10 import -window root "$dir/dialog.png" 2>/dev/null &&
    tesseract "$dir/dialog.png" - 2>/dev/null | tr -s ' \n' ' ' >"$dir/dialog.txt" &&
    grep -q "Kaleidoscope" "$dir/dialog.txt" &&
    { [ -z "$described" ] || grep -q "Hexagonal kaleidoscopes in sixteen colours" "$dir/dialog.txt"; }
}
if ! wait_until 20 read_dialog; then
  fail "the dialog does not show the program${described:+ with its description}: $(cat "$dir/dialog.txt" 2>/dev/null)"
  cp "$dir/dialog.png" "$KALEIDOSCOPE_BUILD/setup_dialog_shot.png" 2>/dev/null
fi
[ -n "$described" ] || echo "(not root: the description in the dialog is not checked)"

[ "$failures" -eq 0 ] && echo "screensaver setup: all checks passed"
exit "$failures"
