#!/usr/bin/env bash
# Builds the browser version into web/ (or the folder given): index.html,
# page.js, kaleidoscope.js and kaleidoscope.wasm, ready for any static file
# server. The build itself goes to build-web/ (or $KALEIDOSCOPE_WEB_BUILD).
set -euo pipefail
source "$(dirname "$0")/lib.sh"
output="${1:-$KALEIDOSCOPE_ROOT/web}"
build="${KALEIDOSCOPE_WEB_BUILD:-$KALEIDOSCOPE_ROOT/build-web}"
ensure_packages cmake make emscripten
# Emscripten's tools look for their JavaScript modules here when Node.js
# comes from somewhere other than Debian.
export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
emcmake cmake -S "$KALEIDOSCOPE_ROOT" -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build" -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))"
mkdir -p "$output"
for file in index.html page.js kaleidoscope.js kaleidoscope.wasm; do
  cp "$build/platform/web/$file" "$output/$file"
done
echo "Built the browser version in $output"
