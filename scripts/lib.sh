# Shared by run.sh, test.sh and the test scripts: installing Debian packages
# and building. Source it; it changes nothing by itself.

KALEIDOSCOPE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KALEIDOSCOPE_BUILD="${KALEIDOSCOPE_BUILD:-$KALEIDOSCOPE_ROOT/build}"

# The packages every build needs.
KALEIDOSCOPE_BUILD_PACKAGES=(cmake make g++ pkg-config libgtest-dev libbenchmark-dev libpng-dev libsdl2-dev)

as_root() {
  if [ "$(id -u)" -eq 0 ]; then
    "$@"
  elif command -v sudo >/dev/null 2>&1; then
    sudo "$@"
  else
    echo "kaleidoscope: need root to run: $*" >&2
    return 1
  fi
}

# Installs whichever of the named Debian packages are missing.
ensure_packages() {
  local missing=()
  local package
  for package in "$@"; do
    if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
      missing+=("$package")
    fi
  done
  [ "${#missing[@]}" -eq 0 ] && return 0
  echo "Installing: ${missing[*]}" >&2
  if [ -z "${KALEIDOSCOPE_APT_UPDATED:-}" ]; then
    as_root apt-get update -qq
    export KALEIDOSCOPE_APT_UPDATED=1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
    "${missing[@]}"
}

# Configures and builds into $KALEIDOSCOPE_BUILD; arguments are the targets
# to build (default: all).
build_kaleidoscope() {
  ensure_packages "${KALEIDOSCOPE_BUILD_PACKAGES[@]}"
  cmake -S "$KALEIDOSCOPE_ROOT" -B "$KALEIDOSCOPE_BUILD" -DCMAKE_BUILD_TYPE=Release >/dev/null
  local targets=()
  local target
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$KALEIDOSCOPE_BUILD" -j "$(nproc)" "${targets[@]}"
}
