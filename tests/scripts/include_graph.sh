#!/usr/bin/env bash
# The plan of the code, checked on its #include lines: the core (driver/,
# pattern/, platform/) includes nothing of front ends or entry points, a
# front end sees of the core only what is made for it (platform/frontend/ and
# platform/base/), no front end includes another front end's files, and no
# two folders include each other, directly or round a longer cycle.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
cd "$KALEIDOSCOPE_ROOT"

# Lines "FROM TO": the folder of a file and the folder of what it includes.
edges="$(git ls-files 'app/*' 'driver/*' 'pattern/*' 'platform/*' 'frontends/*' |
  grep -E '\.(h|cpp)$' | while read -r file; do
    sed -n 's/^#include "\([^"]*\)".*/\1/p' "$file" | while read -r included; do
      [ -f "$included" ] || continue
      from="$(dirname "$file")" to="$(dirname "$included")"
      [ "$from" = "$to" ] || echo "$from $to"
    done
  done | sort -u)"

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

while read -r from to; do
  [ -n "$from" ] || continue
  case "$from" in
    driver | pattern | pattern/* | platform/*)
      case "$to" in frontends/* | app/*) fail "the core's $from includes $to" ;; esac ;;
    frontends/*)
      case "$to" in
        app/* | driver | pattern | pattern/* | platform | platform/graphics | platform/services | \
          platform/program_end) fail "front end $from includes $to" ;;
      esac
      # Front ends share only the folders made for sharing.
      case "$to" in
        frontends/console | frontends/keyboard | frontends/picture | frontends/png | frontends/realtime | \
          frontends/text_screen) ;;
        frontends/*) fail "front end $from includes another front end's $to" ;;
      esac ;;
  esac
done <<<"$edges"

# A cycle: some folder reaches itself. tsort reports the folders of a cycle.
if ! cycle="$(tsort <<<"$edges" 2>&1 >/dev/null)" || [ -n "$cycle" ]; then
  fail "folders include each other: $cycle"
fi

[ "$failures" -eq 0 ] && echo "include graph: $(wc -l <<<"$edges") folder edges, no cycle"
exit "$failures"
