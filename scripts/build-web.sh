#!/usr/bin/env bash
# Builds the browser version.
#
#   scripts/build-web.sh [FOLDER]                 # the site, in web/ or FOLDER
#   scripts/build-web.sh --single-file OUT.html   # one file that runs from disk
#
# The site is index.html, the page's scripts, kaleidoscope.js and
# kaleidoscope.wasm, the web app manifest, the service worker that keeps it
# all for offline visits, and icons/ (favicon, touch and manifest icons)
# drawn by the program itself with app/icon_maker; any static file server
# serves it. The service worker is stamped with a digest of the other files,
# so that every new build replaces the cache of the last one.
#
# --single-file writes the same page as one HTML file with its scripts, its
# icons and the WebAssembly inside (scripts/single_file_page.py); it has no
# service worker and no manifest, which need a server.
#
# The builds themselves go to $KALEIDOSCOPE_BUILD/web (Emscripten) and
# $KALEIDOSCOPE_BUILD/release (the icon maker).
set -euo pipefail
source "$(dirname "$0")/lib.sh"

usage() {
  echo "usage: scripts/build-web.sh [FOLDER] | --single-file OUT.html" >&2
  exit 2
}
single_file=""
case "${1:-}" in
  -h | --help)
    sed -n '2,/^set -euo/p' "$0" | sed -e '$d' -e 's/^# \{0,1\}//'
    exit 0 ;;
  --single-file)
    [ $# -eq 2 ] && [ -n "$2" ] || usage
    single_file="$2" ;;
  -*) usage ;;
  *) [ $# -le 1 ] || usage ;;
esac

# Favicons, the touch icon and the manifest's icons, in pixels.
icon_sizes=(16 32 180 192 512)

build_kaleidoscope run kaleidoscope_icon_maker
build_kaleidoscope web
built="$KALEIDOSCOPE_BUILD/web/frontends/web"

# make_site FOLDER: the site's files in FOLDER.
make_site() {
  local site="$1" file build files
  mkdir -p "$site/icons"
  for file in "$built"/*.html "$built"/*.js "$built"/*.webmanifest "$built"/kaleidoscope.wasm; do
    cp "$file" "$site/"
  done
  "$KALEIDOSCOPE_BUILD/release/bin/kaleidoscope_icon_maker" "$site/icons" "${icon_sizes[@]}"
  # Everything the worker keeps: the folder itself (the address without index.html) and each file.
  files="$(cd "$site" && find . -type f ! -name service_worker.js | sed 's|^\./||' | LC_ALL=C sort)"
  build="$(cd "$site" && sha256sum $files | sha256sum | cut -c1-16)"
  files="$(printf '"./"'; printf ', "%s"' $files)"
  sed -i -e "s|^const kBuild = .*;\$|const kBuild = '$build';|" \
    -e "s|^const kFiles = .*;\$|const kFiles = [$files];|" "$site/service_worker.js"
  grep -q "^const kBuild = '$build';\$" "$site/service_worker.js" ||
    { echo "build-web.sh: could not name the build in service_worker.js" >&2; exit 1; }
}

if [ -n "$single_file" ]; then
  site="$(mktemp -d)"
  trap 'rm -rf "$site"' EXIT
  make_site "$site"
  python3 "$KALEIDOSCOPE_ROOT/scripts/single_file_page.py" "$site" "$single_file"
  echo "Built the browser version as one file: $single_file"
else
  output="${1:-$KALEIDOSCOPE_ROOT/web}"
  make_site "$output"
  echo "Built the browser version in $output"
fi
