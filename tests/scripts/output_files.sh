#!/usr/bin/env bash
# How an output file is written, tried for real in a temporary folder: onto a
# symbolic link, a pipe with a reader, a character device, standard output, a
# read-only file and a folder; under a file size limit; killed while writing;
# with the reader gone. Each case checks what a user finds afterwards: the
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
