#!/usr/bin/env bash
# The executable's command line: every bad value exits 2 naming the value.
set -uo pipefail
exe="$1"
failures=0
# The command that runs the program; the locked-folder case below changes it.
run=("$exe")
expect() {  # expect CODE NEEDLE ARGS...
  local code="$1" needle="$2"
  shift 2
  local out rc
  out="$("${run[@]}" "$@" 2>&1)"
  rc=$?
  if [ "$rc" -ne "$code" ] || ! grep -qF -- "$needle" <<<"$out"; then
    echo "FAIL: kaleidoscope $* -> exit $rc, expected $code with '$needle'; got: $out"
    failures=$((failures + 1))
  fi
}
expect 2 "'25:00:00'" --headless --time 25:00:00
expect 2 "'-1'" --headless --time -1
expect 2 "'12:00:00.123'" --headless --time 12:00:00.123
expect 2 "'abc'" --headless --time abc
expect 2 "'86400'" --headless --time 86400
expect 2 "'12:60:00'" --headless --time 12:60:00
expect 2 "'0'" --headless --cycles 0
expect 2 "'-3'" --headless --cycles -3
expect 2 "'many'" --headless --cycles many
expect 2 "'1000000000' (use a whole number from 1 to 999999999)" --headless --cycles 1000000000
expect 2 "'--bogus'" --bogus
expect 2 "--time needs a value" --headless --time
expect 2 "--png needs --headless" --png x.png
for size in 0x5 16385x1 axb 12x; do
  expect 2 "invalid size '$size'" --headless --size "$size" --png x.png
done
expect 2 "invalid frame rate '61'" --headless --y4m - --fps 61
expect 2 "Try 'kaleidoscope --help'" --frobnicate
expect 2 "options --root and --headless" -root --headless
expect 2 "'0x20000000'" --window-id 0x20000000
XSCREENSAVER_WINDOW=$'\e[31m' expect 2 "XSCREENSAVER_WINDOW is not a window id: '\\e[31m'" --root
expect 0 "Usage: kaleidoscope" --help
expect 0 "kaleidoscope 1." --version

dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
expect 0 "" --headless --time 43200.5 --png "$dir/ok.png"
[ -s "$dir/ok.png" ] || { echo "FAIL: no PNG written"; failures=$((failures + 1)); }
expect 0 "" --headless --time 12:00:00.50 --cycles 2
expect 1 "$dir/missing/out.png" --headless --time 12:00:00 --png "$dir/missing/out.png"
# A folder the program may not write into. Root writes anywhere, so as root
# the program runs as the unprivileged user 65534, from a copy it can reach.
mkdir "$dir/locked" && chmod 500 "$dir/locked"
if [ "$(id -u)" -eq 0 ]; then
  chown 65534:65534 "$dir/locked"
  chmod 711 "$dir"
  install -m 755 "$exe" "$dir/kaleidoscope"
  run=(setpriv --reuid=65534 --regid=65534 --clear-groups "$dir/kaleidoscope")
fi
expect 1 "$dir/locked/out.png" --headless --time 12:00:00 --png "$dir/locked/out.png"
run=("$exe")
# The picture is written beside its name, then renamed onto it: a folder in
# the way fails the rename, and the written file must go.
mkdir -p "$dir/taken.png/inside"
expect 1 "$dir/taken.png" --headless --time 12:00:00 --png "$dir/taken.png"
leftovers="$(find "$dir" -name '*.png.*' | wc -l)"
[ "$leftovers" -eq 0 ] || { echo "FAIL: partial files left behind"; failures=$((failures + 1)); }
exit "$failures"
