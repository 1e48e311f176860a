#!/usr/bin/env bash
# How an output file is written, tried for real in a temporary folder: onto a
# symbolic link, a pipe with a reader, a character device, standard output, a
# read-only file and a folder; through a path to an open descriptor; with
# standard output closed; into one file twice; onto the running program; onto
# a terminal; in place where a rename cannot replace the file; under a file
# size limit; killed while writing; with the reader gone. Each case checks what a user finds afterwards: the
# file, the link or the device as it should be, and never a truncated file or
# a temporary one left behind (SIGKILL, which nothing can catch, may leave the
# temporary file, never a truncated destination).
#
#   tests/scripts/output_files.sh [EXECUTABLE]   # default: the release build
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
if [ -z "${1:-}" ]; then build_kaleidoscope release kaleidoscope >/dev/null || exit 1; fi
exe="${1:-$KALEIDOSCOPE_EXE}"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
chmod 755 "$dir"
headless=("$exe" --headless --time 12:00:01)
"${headless[@]}" --png "$dir/reference.png" || exit 1

# mode PATH: the permission bits, in octal.
mode() { stat -c %a "$1"; }
# is_png PATH: the PNG of the reference run.
is_png() { cmp -s "$1" "$dir/reference.png"; }
# Names in the current folder, hidden ones included.
entries() { find . -mindepth 1 -maxdepth 1 -printf '%P\n' | sort | tr '\n' ' '; }

case_symbolic_link() {
  mkdir real links
  printf old >real/target.png
  chmod 640 real/target.png
  ln -s ../real/target.png links/link.png
  "${headless[@]}" --png links/link.png || fail "exit $?"
  [ "$(readlink links/link.png)" = ../real/target.png ] || fail "the link is gone"
  is_png real/target.png || fail "the file the link names is not the picture"
  [ "$(mode real/target.png)" = 640 ] || fail "mode $(mode real/target.png), not 640"
  [ "$(cd real && entries)" = "target.png " ] || fail "left in real/: $(cd real && entries)"
  [ "$(cd links && entries)" = "link.png " ] || fail "left in links/: $(cd links && entries)"
}

case_permission_bits_kept() {
  printf old >private.png
  chmod 600 private.png
  "${headless[@]}" --png private.png || fail "exit $?"
  is_png private.png && [ "$(mode private.png)" = 600 ] ||
    fail "mode $(mode private.png), not 600, or not the picture"
}

case_pipe_with_a_reader() {
  mkfifo pipe
  timeout 20 cat pipe >received &
  local reader=$!
  timeout 20 "${headless[@]}" --png pipe || fail "exit $?"
  wait "$reader" || fail "the reader got no end of file"
  [ -p pipe ] || fail "the pipe was replaced"
  is_png received || fail "the reader did not get the picture"
  [ "$(entries)" = "pipe received " ] || fail "left behind: $(entries)"
}

case_dev_stdout() {
  "${headless[@]}" --png /dev/stdout | cat >through-pipe.png
  is_png through-pipe.png || fail "/dev/stdout into a pipe: not the picture"
  "${headless[@]}" --png /dev/stdout >into-file.png
  is_png into-file.png || fail "/dev/stdout onto a file: not the picture"
  [ -L /dev/stdout ] && [ -c /dev/null ] || fail "/dev/stdout was replaced"
}

case_character_device_write_error() {
  local out code
  out="$("${headless[@]}" --png /dev/full 2>&1)"
  code=$?
  [ "$code" -eq 1 ] && [ "$out" = "kaleidoscope: cannot write '/dev/full': No space left on device" ] ||
    fail "exit $code: $out"
  [ -c /dev/full ] || fail "/dev/full is no longer a character device"
}

case_dash_is_standard_output() {
  "${headless[@]}" --png - >out.png || fail "exit $?"
  is_png out.png || fail "standard output is not the picture"
  [ "$(entries)" = "out.png " ] || fail "left behind: $(entries)"
}

case_read_only_file() {
  # Root may write any file, and so would cp; the refusal is tried as another user.
  local as_user=()
  if [ "$(id -u)" -eq 0 ]; then
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
    chown nobody:nogroup .
  fi
  printf old >locked.png
  chmod 444 locked.png
  ln -s locked.png link.png
  local name out code
  for name in locked.png link.png; do
    out="$("${as_user[@]}" "${headless[@]}" --png "$name" 2>&1)"
    code=$?
    [ "$code" -eq 1 ] && grep -q "cannot write '$name': Permission denied" <<<"$out" ||
      fail "$name: exit $code: $out"
  done
  [ "$(cat locked.png)" = old ] || fail "the read-only file was changed"
  [ "$(entries)" = "link.png locked.png " ] || fail "left behind: $(entries)"
}

case_folder() {
  mkdir folder.png
  local out
  out="$("${headless[@]}" --png folder.png 2>&1)" && fail "exit 0"
  grep -q "cannot write 'folder.png': Is a directory" <<<"$out" || fail "$out"
  [ -d folder.png ] && [ "$(entries)" = "folder.png " ] || fail "left behind: $(entries)"
}

case_file_size_limit() {
  # 4 KiB: less than the PNG (about 11 KB) and the GIF.
  local option code
  for option in --png --gif; do
    printf old >big
    (
      ulimit -f 4
      exec "${headless[@]}" --cycles 3 "$option" big
    )
    code=$?
    [ "$code" -eq $((128 + $(kill -l XFSZ))) ] || fail "$option: exit $code, not SIGXFSZ's"
    [ "$(cat big)" = old ] || fail "$option: the old file was changed"
    [ "$(entries)" = "big " ] || fail "$option: left behind: $(entries)"
  done
}

# killed_while_writing SIGNAL: the run ends by SIGNAL halfway through a long GIF.
killed_while_writing() {
  printf old >long.gif
  "${headless[@]}" --cycles 5000 --gif long.gif &
  local pid=$!
  wait_until 10 compgen -G 'long.gif.??????' >/dev/null || fail "no temporary file appeared"
  sleep 0.2
  kill "-$1" "$pid"
  wait "$pid"
  local code=$?
  [ "$code" -eq $((128 + $(kill -l "$1"))) ] || fail "exit $code, not SIG$1's"
  [ "$(cat long.gif)" = old ] || fail "the old file was changed"
}

case_terminated_while_writing() {
  killed_while_writing TERM
  [ "$(entries)" = "long.gif " ] || fail "left behind: $(entries)"
}

case_killed_while_writing() {
  killed_while_writing KILL
  local left
  left="$(entries)"
  [[ "$left" =~ ^long\.gif\ (long\.gif\.......\ )?$ ]] || fail "left behind: $left"
}

case_reader_gone() {
  local code
  { "${headless[@]}" --cycles 3 --y4m - 2>error.txt; echo $? >code.txt; } | head -c 100000 >/dev/null
  code="$(cat code.txt)"
  [ "$code" -eq 1 ] && grep -q "cannot write standard output: Broken pipe" error.txt ||
    fail "exit $code: $(cat error.txt)"
}

# Paths that name one of the program's open descriptors are written through it, at
# its offset, whatever the descriptor leads to: a log appended to, a file a script
# writes around the run, a descriptor of its own. Nothing before or after is lost.
case_open_descriptors_written_through() {
  local path
  ln -s /dev/stdout to-stdout
  for path in /dev/stdout /dev/fd/1 /proc/self/fd/1 /proc/thread-self/fd/1 to-stdout; do
    printf 'header\n' >log
    { "${headless[@]}" --png "$path"; printf 'trailer\n'; } >>log || fail "$path >> log: exit $?"
    { printf 'header\n'; cat "$dir/reference.png"; printf 'trailer\n'; } | cmp -s - log ||
      fail "$path >> log: the log is not header, picture, trailer"
    { printf 'header\n'; "${headless[@]}" --png "$path"; printf 'trailer\n'; } >around ||
      fail "$path in a script: exit $?"
    cmp -s log around || fail "$path in a script: the output is not header, picture, trailer"
  done
  printf 'header\n' >log
  "${headless[@]}" --png /dev/stderr 2>>log || fail "/dev/stderr: exit $?"
  "${headless[@]}" --png /dev/fd/5 5>>log || fail "/dev/fd/5: exit $?"
  { printf 'header\n'; cat "$dir/reference.png" "$dir/reference.png"; } | cmp -s - log ||
    fail "/dev/stderr and /dev/fd/5: the log is not header, picture, picture"
  local out code
  out="$("${headless[@]}" --png /dev/fd/5 2>&1 5<log)"
  code=$?
  [ "$code" -eq 1 ] && [ "$out" = "kaleidoscope: cannot write '/dev/fd/5': Bad file descriptor" ] ||
    fail "a descriptor open for reading: exit $code: $out"
  out="$("${headless[@]}" --png /dev/fd/7 2>&1)"
  code=$?
  [ "$code" -eq 1 ] && [ "$out" = "kaleidoscope: cannot write '/dev/fd/7': Bad file descriptor" ] ||
    fail "a descriptor not open: exit $code: $out"
  [ "$(entries)" = "around log to-stdout " ] || fail "left behind: $(entries)"
}

# Standard output closed: no file takes its number, "-" and /dev/stdout are refused at
# once, and the other outputs are written as they would be.
case_standard_output_closed() {
  local path out code
  for path in - /dev/stdout; do
    out="$("${headless[@]}" --cycles 300 --png x.png --y4m "$path" 2>&1 >&-)"
    code=$?
    [ "$code" -eq 1 ] && grep -qx "kaleidoscope: cannot write .*: standard output is closed" <<<"$out" ||
      fail "--y4m $path >&-: exit $code: $out"
  done
  [ "$(entries)" = "" ] || fail "left behind: $(entries)"
  "${headless[@]}" --png x.png >&- || fail "--png x.png >&-: exit $?"
  is_png x.png || fail "--png x.png >&-: not the picture"
  # While a run goes on, descriptors 0 to 2 hold /dev/null and the temporary file its own.
  "${headless[@]}" --cycles 5000 --gif long.gif <&- >&- 2>&- &
  local pid=$! descriptor
  wait_until 10 compgen -G 'long.gif.??????' >/dev/null || fail "no temporary file appeared"
  for descriptor in 0 1 2; do
    [ "$(readlink "/proc/$pid/fd/$descriptor")" = /dev/null ] ||
      fail "descriptor $descriptor: $(readlink "/proc/$pid/fd/$descriptor")"
  done
  kill -TERM "$pid"
  wait "$pid"
}

# Two outputs into one file, however they name it, are a usage error naming both
# options; nothing is written.
case_one_file_named_twice() {
  printf old >f
  ln -s f link-to-f
  ln f hard-link-to-f
  local options out code
  while IFS='|' read -r options first second; do
    # shellcheck disable=SC2086
    out="$("${headless[@]}" $options 2>&1 >stdout.txt)"
    code=$?
    [ "$code" -eq 2 ] &&
      grep -qx "kaleidoscope: options $first and $second cannot both write to one file (.*)" <<<"$out" ||
      fail "$options: exit $code: $out"
    [ "$(cat f)" = old ] && [ ! -s stdout.txt ] || fail "$options: something was written"
  done <<'TABLE'
--png b.img --gif ./b.img|--png|--gif
--png f --y4m link-to-f|--png|--y4m
--png hard-link-to-f --gif f|--png|--gif
--y4m - --png /dev/stdout|--png|--y4m
--y4m /dev/null --png /dev/./null|--png|--y4m
TABLE
  out="$("${headless[@]}" --png f --gif /dev/stdout 2>&1 >>f)"
  code=$?
  [ "$code" -eq 2 ] && [ "$(cat f)" = old ] || fail "--png f --gif /dev/stdout >> f: exit $code: $out"
  out="$("${headless[@]}" --gif - --png /dev/stdout 2>/dev/null | wc -c)"
  [ "$out" -eq 0 ] || fail "--gif - --png /dev/stdout into a pipe: $out bytes written"
  [ "$(entries)" = "f hard-link-to-f link-to-f stdout.txt " ] || fail "left behind: $(entries)"
}

# The running program and the libraries it has loaded are not written over, named
# directly or through a link: "Text file busy", as cp says, and untouched.
case_onto_the_running_program() {
  mkdir bin lib
  cp "$exe" bin/kaleidoscope
  cp "$exe" reference-program
  local library
  library="$(ldd "$exe" | awk '/libpng/ { print $3 }')"
  cp "$library" lib/
  cp "$library" reference-library
  ln -s bin/kaleidoscope link-to-program
  local target out code
  for target in "$PWD/bin/kaleidoscope" link-to-program "lib/$(basename "$library")"; do
    out="$(LD_LIBRARY_PATH="$PWD/lib" bin/kaleidoscope --headless --time 12:00:01 --png "$target" 2>&1)"
    code=$?
    [ "$code" -eq 1 ] && grep -q "cannot write '$target': Text file busy" <<<"$out" ||
      fail "$target: exit $code: $out"
  done
  cmp -s bin/kaleidoscope reference-program || fail "the program was changed"
  cmp -s "lib/$(basename "$library")" reference-library || fail "the library was changed"
  [ "$(cd bin && entries)" = "kaleidoscope " ] || fail "left in bin/: $(cd bin && entries)"
}

# as_another_user COMMAND...: runs the command as nobody when this is root, else as is.
as_another_user() {
  if [ "$(id -u)" -eq 0 ]; then
    setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"
  else
    "$@"
  fi
}

# Destinations that a rename cannot replace, or beside which no temporary file can be
# made, are written in place as cp writes them: the same file, now the picture; and a
# name so long that the temporary file's would be too long is still replaced whole.
case_written_in_place() {
  local long inode
  long="$(printf 'n%.0s' $(seq 250))"
  "${headless[@]}" --png "$long" || fail "a name of 250 bytes: exit $?"
  is_png "$long" || fail "a name of 250 bytes: not the picture"
  rm "$long"

  # Hard links: every name of the file gets the picture.
  printf old >linked
  ln linked other-name
  "${headless[@]}" --cycles 2 --gif linked --png other-name.png || fail "hard links: exit $?"
  cmp -s linked other-name && [ "$(stat -c %h linked)" = 2 ] && [ "$(head -c 3 linked)" = GIF ] ||
    fail "hard links: the names no longer share the picture"
  # A run that ends before its first byte leaves the file as it was.
  printf old >linked
  "${headless[@]}" --cycles 100000 --png linked &
  local pid=$!
  sleep 1
  kill -TERM "$pid"
  wait "$pid"
  [ "$(cat linked)" = old ] || fail "hard links: a run ended early changed the file"

  # A writable file in a folder the user may not write.
  mkdir locked
  printf old >locked/open.png
  chmod 666 locked/open.png
  chmod 755 locked
  [ "$(id -u)" -eq 0 ] || chmod 555 locked
  inode="$(stat -c %i locked/open.png)"
  as_another_user "${headless[@]}" --png locked/open.png || fail "an unwritable folder: exit $?"
  is_png locked/open.png && [ "$(stat -c %i locked/open.png)" = "$inode" ] ||
    fail "an unwritable folder: not the picture, or another file"
  chmod 755 locked

  # Another user's writable file in a sticky folder, after a run of a few wallpapers.
  if [ "$(id -u)" -eq 0 ]; then
    mkdir sticky
    chmod 1777 sticky
    printf old >sticky/shared.gif
    chmod 666 sticky/shared.gif
    as_another_user "${headless[@]}" --cycles 3 --gif sticky/shared.gif ||
      fail "a sticky folder: exit $?"
    [ "$(head -c 3 sticky/shared.gif)" = GIF ] && [ "$(stat -c %U sticky/shared.gif)" = root ] ||
      fail "a sticky folder: not the animation, or another owner"
    [ "$(cd sticky && entries)" = "shared.gif " ] || fail "left in sticky/: $(cd sticky && entries)"
  fi

  # A bind-mounted file, in a mount namespace of its own.
  printf old >mounted.png
  printf old >source.png
  if unshare --mount --map-root-user true 2>/dev/null; then
    unshare --mount --map-root-user sh -c \
      'mount --bind source.png mounted.png && exec "$@" --png mounted.png' sh "${headless[@]}" ||
      fail "a bind-mounted file: exit $?"
    is_png source.png || fail "a bind-mounted file: not the picture"
  fi
  [ "$(entries)" = "linked locked mounted.png other-name other-name.png source.png$([ "$(id -u)" -eq 0 ] && echo ' sticky') " ] ||
    fail "left behind: $(entries)"
}

# Pictures are not written onto a terminal, however it is named: a usage error, as "-"
# on a terminal is, and nothing reaches the terminal.
case_binary_onto_a_terminal() {
  local path
  for path in - /dev/stdout /dev/tty; do
    script -qec "$(printf '%q ' "${headless[@]}" --png "$path")" /dev/null </dev/null >typescript
    local code=$?
    [ "$code" -eq 2 ] && grep -q "kaleidoscope: --png .* terminal" typescript &&
      ! grep -aq PNG typescript || fail "--png $path on a terminal: exit $code: $(head -c 200 typescript | cat -v)"
  done
  rm typescript
}

for case in $(declare -F | awk '$3 ~ /^case_/ { sub(/^case_/, "", $3); print $3 }'); do
  mkdir "$dir/$case"
  before=$failures
  (
    cd "$dir/$case" || exit 1
    failures=0
    "case_$case"
    exit "$failures"
  )
  status=$?
  if [ "$status" -eq 0 ]; then
    echo "ok: ${case//_/ }"
  else
    echo "FAILED: ${case//_/ }"
    failures=$((before + 1))
  fi
done

[ "$failures" -eq 0 ] && echo "output files: every case passed"
exit "$failures"
