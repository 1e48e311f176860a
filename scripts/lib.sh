# Shared by run.sh, test.sh and every script: installing Debian packages and
# building. Source it; it changes nothing by itself.
#
#   build_kaleidoscope release kaleidoscope   # configure and build one target
#   "$KALEIDOSCOPE_EXE" --version
#
# Every build lives under one root, $KALEIDOSCOPE_BUILD (default build/):
# release/ (the program, tests and benchmarks), sanitize/, fuzz/, web/,
# web-test/ for the browser test's npm packages, and windows/ (cross-built).

KALEIDOSCOPE_ROOT="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
KALEIDOSCOPE_BUILD="${KALEIDOSCOPE_BUILD:-$KALEIDOSCOPE_ROOT/build}"
KALEIDOSCOPE_JOBS="${KALEIDOSCOPE_JOBS:-$(nproc)}"
# The release program, which the test scripts run.
KALEIDOSCOPE_EXE="$KALEIDOSCOPE_BUILD/release/bin/kaleidoscope"

# What each kind of build needs beyond cmake, make and a compiler.
KALEIDOSCOPE_RUN_PACKAGES=(cmake make g++ pkg-config libpng-dev libgif-dev libsdl2-dev libx11-dev libxext-dev
  libxrandr-dev libwayland-dev libwayland-bin wayland-protocols libxkbcommon-dev)
KALEIDOSCOPE_BUILD_PACKAGES=("${KALEIDOSCOPE_RUN_PACKAGES[@]}" libgtest-dev libbenchmark-dev)
# The Windows build: Debian's mingw-w64 with POSIX threads, and the installer's makensis.
KALEIDOSCOPE_WINDOWS_PACKAGES=(cmake make mingw-w64 g++-mingw-w64-x86-64-posix nsis zip)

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
  # Another build on the same machine may be installing too: wait for its lock
  # rather than fail.
  local wait_for_lock=(-o DPkg::Lock::Timeout=600)
  if [ -z "${KALEIDOSCOPE_APT_UPDATED:-}" ]; then
    as_root apt-get "${wait_for_lock[@]}" update -qq
    export KALEIDOSCOPE_APT_UPDATED=1
  fi
  as_root env DEBIAN_FRONTEND=noninteractive apt-get "${wait_for_lock[@]}" install -y -qq \
    --no-install-recommends "${missing[@]}"
}

# build_kaleidoscope KIND [TARGET...]: installs what KIND needs, configures
# $KALEIDOSCOPE_BUILD/KIND and builds the targets (default: all).
#   run       the program alone, in release/ (no test libraries needed)
#   release   the program, its tests and benchmarks
#   sanitize  the same with AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz      the libFuzzer targets (clang)
#   web       the browser build (Emscripten)
#   windows   kaleidoscope.exe and kaleidoscope.scr for 64-bit Windows (mingw-w64)
build_kaleidoscope() {
  local kind="$1"
  shift
  local folder="$kind" configure=(cmake)
  case "$kind" in
    run)
      ensure_packages "${KALEIDOSCOPE_RUN_PACKAGES[@]}"
      folder=release
      configure+=(--preset release -DKALEIDOSCOPE_TESTS=OFF -DKALEIDOSCOPE_BENCHMARKS=OFF) ;;
    release)
      ensure_packages "${KALEIDOSCOPE_BUILD_PACKAGES[@]}"
      configure+=(--preset release -DKALEIDOSCOPE_TESTS=ON -DKALEIDOSCOPE_BENCHMARKS=ON) ;;
    sanitize)
      ensure_packages "${KALEIDOSCOPE_BUILD_PACKAGES[@]}"
      configure+=(--preset sanitize) ;;
    fuzz)
      ensure_packages "${KALEIDOSCOPE_RUN_PACKAGES[@]}" clang libclang-rt-dev
      configure+=(--preset fuzz) ;;
    web)
      ensure_packages cmake make emscripten
      # Emscripten's tools need Debian's JavaScript modules; a Node.js from
      # elsewhere is told where the package that provides them put them.
      if ! node -e 'require("acorn")' 2>/dev/null; then
        NODE_PATH="$(dirname "$(dpkg -L node-acorn | grep -m1 '/acorn/package.json$')")/.."
        export NODE_PATH
      fi
      configure=(emcmake cmake -DCMAKE_BUILD_TYPE=Release) ;;
    windows)
      ensure_packages "${KALEIDOSCOPE_WINDOWS_PACKAGES[@]}"
      configure+=(-DCMAKE_TOOLCHAIN_FILE="$KALEIDOSCOPE_ROOT/cmake/mingw-w64-x86_64.cmake"
                  -DCMAKE_BUILD_TYPE=Release
                  -DKALEIDOSCOPE_WINDOWS_ICON="${KALEIDOSCOPE_WINDOWS_ICON:-}") ;;
    *)
      echo "build_kaleidoscope: unknown kind '$kind'" >&2
      return 2 ;;
  esac
  "${configure[@]}" -S "$KALEIDOSCOPE_ROOT" -B "$KALEIDOSCOPE_BUILD/$folder" >/dev/null
  local targets=()
  local target
  for target in "$@"; do targets+=(--target "$target"); done
  cmake --build "$KALEIDOSCOPE_BUILD/$folder" -j "$KALEIDOSCOPE_JOBS" "${targets[@]}"
}
