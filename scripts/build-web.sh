#!/usr/bin/env bash
# Builds the browser version into web/ (or the folder given): index.html,
# page.js, kaleidoscope.js and kaleidoscope.wasm, ready for any static file
# server. The build itself goes to $KALEIDOSCOPE_BUILD/web.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
output="${1:-$KALEIDOSCOPE_ROOT/web}"
build_kaleidoscope web
mkdir -p "$output"
for file in index.html page.js kaleidoscope.js kaleidoscope.wasm; do
  cp "$KALEIDOSCOPE_BUILD/web/frontends/web/$file" "$output/$file"
done
echo "Built the browser version in $output"
