#!/usr/bin/env bash
# Peak resident memory of headless runs: under 16 MB, and no larger after 200
# cycles than after 20 (within 1 MB), so nothing grows from cycle to cycle.
set -euo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
ensure_packages time
build_kaleidoscope release kaleidoscope
peak_kb() {
  env time -v "$KALEIDOSCOPE_EXE" --headless --time 12:00:00 --cycles "$1" 2>&1 >/dev/null |
    awk -F': ' '/Maximum resident set size/ { print $2 }'
}
short=$(peak_kb 20)
long=$(peak_kb 200)
echo "peak RSS: $short kB after 20 cycles, $long kB after 200"
if [ "$long" -ge $((16 * 1024)) ]; then
  echo "FAIL: peak RSS $long kB is not under 16 MB"
  exit 1
fi
if [ "$long" -gt $((short + 1024)) ]; then
  echo "FAIL: peak RSS grew from $short kB to $long kB"
  exit 1
fi
