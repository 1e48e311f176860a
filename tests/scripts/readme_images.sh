#!/usr/bin/env bash
# The pictures at the top of the README are what the program makes now, byte
# for byte (scripts/readme-images.sh makes them); and every file the README and
# docs/ link to is there.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
build_kaleidoscope release kaleidoscope >/dev/null || { echo "FAIL: the build failed"; exit 1; }
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

"$KALEIDOSCOPE_ROOT/scripts/readme-images.sh" "$dir" "$KALEIDOSCOPE_EXE" || fail "readme-images.sh failed"
for image in wallpaper.png build-up.gif; do
  committed="$KALEIDOSCOPE_ROOT/docs/images/$image"
  if [ ! -f "$committed" ]; then
    fail "docs/images/$image is not there"
  elif ! cmp -s "$dir/$image" "$committed"; then
    fail "docs/images/$image is not what the program makes now: run scripts/readme-images.sh"
  fi
  grep -qF "(docs/images/$image)" "$KALEIDOSCOPE_ROOT/README.md" || fail "README.md does not show $image"
done

# Relative links: [text](path) and [text](path#anchor), from the file's own folder.
cd "$KALEIDOSCOPE_ROOT"
for page in README.md docs/*.md; do
  while read -r target; do
    path="${target%%#*}"
    [ -n "$path" ] || continue
    [ -e "$(dirname "$page")/$path" ] || fail "$page links to $target, which is not there"
  done < <(grep -o '](\([^)]*\))' "$page" | sed 's/^](\(.*\))$/\1/' | grep -v '^[a-z]*:')
done

[ "$failures" -eq 0 ] && echo "README images and links: all checks passed"
exit "$failures"
