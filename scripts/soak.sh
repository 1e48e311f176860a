#!/usr/bin/env bash
# A long headless run: memory must not grow and the run must be repeatable.
#
#   scripts/soak.sh [CYCLES]   # default 5000
#
# Runs CYCLES/10 and CYCLES wallpapers from the same clock time, then CYCLES
# again. Passes when the peak resident memory of the long run is within 1 MB
# of the short one's and the two long runs leave byte-identical PNGs.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
cycles="${1:-5000}"
short=$((cycles / 10))
ensure_packages time
build_kaleidoscope run kaleidoscope
exe="$KALEIDOSCOPE_EXE"
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT

# run NAME CYCLES: prints the peak resident set in kB.
run() {
  local start=$SECONDS
  env time -v -o "$dir/$1.time" \
    "$exe" --headless --time 12:00:00 --cycles "$2" --png "$dir/$1.png" >/dev/null
  echo "$1: $2 wallpapers in $((SECONDS - start)) s" >&2
  awk -F: '/Maximum resident set size/ {gsub(/ /, "", $2); print $2}' "$dir/$1.time"
}

rss_short="$(run short "$short")"
rss_long="$(run long "$cycles")"
run again "$cycles" >/dev/null
growth=$((rss_long - rss_short))
echo "Peak RSS: ${rss_short} kB after $short wallpapers, ${rss_long} kB after $cycles"
status=0
if [ "${growth#-}" -gt 1024 ]; then
  echo "FAIL: peak RSS changed by ${growth} kB (limit 1024 kB)"
  status=1
fi
if cmp -s "$dir/long.png" "$dir/again.png"; then
  echo "Two runs of $cycles wallpapers left identical screens"
else
  echo "FAIL: two identical runs of $cycles wallpapers left different screens"
  status=1
fi
exit "$status"
