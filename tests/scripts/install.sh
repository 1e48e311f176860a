#!/usr/bin/env bash
# Installing: cmake --install into a prefix and with DESTDIR (every file with
# its mode, the installed program draws what the build's draws, the documented
# uninstall removes it all); the manual page clean under man --warnings and
# in step with --help both ways; the desktop entry, the AppStream record and
# the screensaver's configuration clean in their validators; and the Debian
# package from cpack: lintian, its contents, and its program run unpacked. All
# of it for the release build and for one without the screensaver, which
# installs none of the screensaver's files and suggests no daemon.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
ensure_packages desktop-file-utils appstream lintian man-db dpkg-dev libxml2-utils file gzip
build_kaleidoscope release || exit 1
build=""
window_module=""
saver_module=""
wayland_module=""
saver=""
dir="$(mktemp -d)"
# Folders made by an install follow the umask; the package's must not.
umask 022
trap 'rm -rf "$dir"' EXIT

failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

version="$("$KALEIDOSCOPE_EXE" --version | sed -n 's/^kaleidoscope //p')"
[ -n "$version" ] || fail "--version printed no version"
# The front ends' modules, where the build put them beside bin/: the same place below
# the prefix.
module_in_build() {
  (cd "$build" && find . -path ./_CPack_Packages -prune -o -name "kaleidoscope-$1.so" -print |
    sed 's|^\./||' | head -1)
}
"$KALEIDOSCOPE_EXE" --headless --time 12:00:01 --png "$dir/build.png" || fail "the build's program failed"

# expected_files APP_ID GZ: "MODE PATH" of every file below the prefix, sorted; GZ is
# the suffix of the compressed documents (the package's).
expected_files() {
  local id="$1" gz="$2" size
  {
    echo "-rwxr-xr-x bin/kaleidoscope"
    [ -z "$window_module" ] || echo "-rw-r--r-- $window_module"
    [ -z "$saver_module" ] || echo "-rw-r--r-- $saver_module"
    [ -z "$wayland_module" ] || echo "-rw-r--r-- $wayland_module"
    echo "-rw-r--r-- share/applications/$id.desktop"
    echo "-rw-r--r-- share/doc/kaleidoscope/changelog$gz"
    echo "-rw-r--r-- share/doc/kaleidoscope/copyright"
    for size in 16 32 48 64 128 256; do
      echo "-rw-r--r-- share/icons/hicolor/${size}x$size/apps/$id.png"
    done
    echo "-rw-r--r-- share/man/man6/kaleidoscope.6$gz"
    echo "-rw-r--r-- share/metainfo/$id.metainfo.xml"
    if [ -n "$saver" ]; then
      echo "-rw-r--r-- share/xscreensaver/config/kaleidoscope.xml"
      echo "lrwxrwxrwx libexec/xscreensaver/kaleidoscope -> ../../bin/kaleidoscope"
    fi
  } | sort -k2
}

actual_files() {
  { find "$1" -type f -printf '%M %P\n'; find "$1" -type l -printf '%M %P -> %l\n'; } | sort -k2
}

# The one application id, from the only desktop entry.
app_id_in() {
  local entries=("$1"/share/applications/*.desktop)
  [ "${#entries[@]}" -eq 1 ] && [ -f "${entries[0]}" ] && basename "${entries[0]}" .desktop
}

# check_man PAGE WHAT: renders without a warning, carries the version, and its OPTIONS
# name exactly the options --help lists. PAGE may be gzipped.
check_man() {
  local page="$1" what="$2" source warnings help_options man_options
  warnings="$(LC_ALL=C.UTF-8 MANROFFSEQ='' MANWIDTH=80 \
    man --warnings -E UTF-8 -l -Tutf8 -Z "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$what: man --warnings: $warnings"
  warnings="$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings=w -l "$page" 2>&1 >/dev/null)"
  [ -z "$warnings" ] || fail "$what: man --warnings=w: $warnings"
  source="$(zcat -f "$page")"
  grep -qE "^\.TH KALEIDOSCOPE 6 [0-9]{4}-[0-9]{2}-[0-9]{2} \"kaleidoscope $version\"" <<<"$source" ||
    fail "$what: the title line does not carry version $version"
  # Options are the words that begin with a dash in the option lines of --help, and in
  # the tag lines (the line after .TP) of the manual's OPTIONS section.
  help_options="$("$KALEIDOSCOPE_EXE" --help | grep -E '^  -' |
    grep -oE '(^|[ ,])-{1,2}[A-Za-z][A-Za-z0-9-]*' | tr -d ' ,' | sort -u)"
  man_options="$(awk '/^\.SH/ { section = $2 } section == "OPTIONS" && after_tp { print }
      { after_tp = /^\.TP/ }' <<<"$source" | sed 's/\\-/-/g' |
    grep -oE '(^|[ ,"])-{1,2}[A-Za-z][A-Za-z0-9-]*' | tr -d ' ,"' | sort -u)"
  [ -n "$help_options" ] || fail "$what: no options found in --help"
  local missing extra
  missing="$(comm -23 <(echo "$help_options") <(echo "$man_options"))"
  extra="$(comm -13 <(echo "$help_options") <(echo "$man_options"))"
  [ -z "$missing" ] || fail "$what: OPTIONS lacks what --help lists:" $missing
  [ -z "$extra" ] || fail "$what: OPTIONS has what --help does not list:" $extra
}

# check_tree ROOT WHAT GZ: the files and modes, directories 0755, the program, the
# validators, and one application id and one version everywhere.
check_tree() {
  local root="$1" what="$2" gz="$3" id output
  id="$(app_id_in "$root")" || {
    fail "$what: not exactly one desktop entry"
    return
  }
  [[ "$id" =~ ^[a-z0-9_]+(\.[a-z0-9_]+){2,}$ ]] || fail "$what: '$id' is not a reverse-DNS id"
  diff <(expected_files "$id" "$gz") <(actual_files "$root") >"$dir/files.diff" ||
    fail "$what: the installed files differ (expected <, installed >):" "$(cat "$dir/files.diff")"
  output="$(find "$root" -type d ! -perm 0755 -printf '%M %P\n')"
  [ -z "$output" ] || fail "$what: folders not 0755: $output"

  [ "$("$root/bin/kaleidoscope" --version | head -1)" = "kaleidoscope $version" ] ||
    fail "$what: the installed program's --version"
  # The installed program finds its window module: a chosen driver opens a window.
  if [ -n "$window_module" ]; then
    SDL_VIDEODRIVER=offscreen timeout 2 "$root/bin/kaleidoscope" --window --time 12:00:01 \
      >/dev/null 2>"$dir/window.err" </dev/null
    ! grep -q 'cannot' "$dir/window.err" || fail "$what: the window: $(cat "$dir/window.err")"
  fi
  rm -f "$dir/installed.png"
  "$root/bin/kaleidoscope" --headless --time 12:00:01 --png "$dir/installed.png" &&
    cmp -s "$dir/build.png" "$dir/installed.png" ||
    fail "$what: the installed program drew another picture than the build's"

  check_man "$root/share/man/man6/kaleidoscope.6$gz" "$what: manual page"

  local desktop="$root/share/applications/$id.desktop"
  output="$(desktop-file-validate "$desktop" 2>&1)" && [ -z "$output" ] ||
    fail "$what: desktop-file-validate: $output"
  grep -qx "Icon=$id" "$desktop" || fail "$what: the desktop entry's icon is not $id"
  grep -qx "Exec=kaleidoscope --window" "$desktop" || fail "$what: the desktop entry's command"

  local metainfo="$root/share/metainfo/$id.metainfo.xml"
  output="$(appstreamcli validate --no-net "$metainfo" 2>&1)"
  if [ $? -ne 0 ] || grep -qE '^ *[EWI]:' <<<"$output"; then
    fail "$what: appstreamcli validate: $output"
  fi
  [ "$(xmllint --xpath 'string(/component/id)' "$metainfo")" = "$id" ] ||
    fail "$what: the metainfo's id is not $id"
  [ "$(xmllint --xpath 'string(/component/launchable)' "$metainfo")" = "$id.desktop" ] ||
    fail "$what: the metainfo launches another desktop entry"
  [ "$(xmllint --xpath 'string(/component/releases/release[1]/@version)' "$metainfo")" = \
    "$version" ] || fail "$what: the metainfo's newest release is not $version"
  zcat -f "$root/share/doc/kaleidoscope/changelog$gz" | head -1 |
    grep -qF "kaleidoscope ($version)" || fail "$what: the changelog's newest entry is not $version"

  local size icon
  for size in 16 32 48 64 128 256; do
    icon="$root/share/icons/hicolor/${size}x$size/apps/$id.png"
    file -b "$icon" | grep -qF "PNG image data, $size x $size, 8-bit/color RGB" ||
      fail "$what: icon $size: $(file -b "$icon")"
  done

  if [ -n "$saver" ]; then
    output="$(xmllint --noout "$root/share/xscreensaver/config/kaleidoscope.xml" 2>&1)" &&
      [ -z "$output" ] || fail "$what: xmllint on the screensaver's configuration: $output"
    [ "$("$root/libexec/xscreensaver/kaleidoscope" --version | head -1)" = "kaleidoscope $version" ] ||
      fail "$what: the screensaver's link does not run the program"
    # Run through the daemon's link, the program finds its module beside itself and
    # gets as far as the display, which is not there.
    env -u DISPLAY "$root/libexec/xscreensaver/kaleidoscope" --root >/dev/null 2>"$dir/saver.err" </dev/null
    grep -q '^kaleidoscope: cannot open the X display' "$dir/saver.err" ||
      fail "$what: the screensaver through its link: $(cat "$dir/saver.err")"
  fi
}

# check_build BUILD WHAT: the install into a prefix and with DESTDIR, the documented
# uninstall and the package, of the build in BUILD; the screensaver's files and the
# package's suggestion of XScreenSaver only where the build made the screensaver's
# module.
check_build() {
  build="$1"
  local what="$2" prefix left deb arch depends libraries library id output unpacked document
  window_module="$(module_in_build window)"
  saver_module="$(module_in_build saver)"
  wayland_module="$(module_in_build wayland)"
  saver=""
  [ -z "$saver_module" ] || saver=1
  mkdir -p "$dir/$what"
  echo "-- $what: cmake --install --prefix"
  prefix="$dir/$what/prefix"
  if cmake --install "$build" --prefix "$prefix" >/dev/null; then
    check_tree "$prefix" "$what, prefix" ""
  else
    fail "cmake --install --prefix failed"
  fi

  echo "-- $what: DESTDIR"
  if DESTDIR="$dir/$what/stage" cmake --install "$build" --prefix /usr >/dev/null; then
    [ "$(ls -A "$dir/$what/stage")" = usr ] || fail "DESTDIR: files outside DESTDIR/usr: $(ls -A "$dir/$what/stage")"
    check_tree "$dir/$what/stage/usr" "$what, DESTDIR" ""
  else
    fail "DESTDIR=... cmake --install failed"
  fi

  echo "-- $what: the documented uninstall"
  cmake --install "$build" --prefix "$prefix" >/dev/null &&
    xargs -d '\n' rm -f -- <"$build/install_manifest.txt"
  left="$(find "$prefix" ! -type d)"
  [ -z "$left" ] || fail "uninstalling left: $left"

  echo "-- $what: cpack -G DEB"
  arch="$(dpkg --print-architecture)"
  deb="$dir/$what/package/kaleidoscope_${version}_$arch.deb"
  (umask 027 && cd "$build" && cpack -G DEB -B "$dir/$what/package" >"$dir/cpack.log" 2>&1) ||
    fail "cpack: $(cat "$dir/cpack.log")"
  if [ -f "$deb" ]; then
    output="$(lintian --no-tag-display-limit "$deb" 2>&1 | grep -E '^[EW]: ')"
    [ -z "$output" ] || fail "lintian: $output"
    for field in "Section: graphics" "Priority: optional" "Version: $version"; do
      [ "$(dpkg-deb -f "$deb" "${field%%: *}")" = "${field#*: }" ] || fail "package: not $field"
    done
    depends="$(dpkg-deb -f "$deb" Depends)"
    libraries=(libc6 libpng16-16 libstdc++6)
    [ -z "$window_module" ] || libraries+=(libsdl2-2.0-0)
    [ -z "$saver_module" ] || libraries+=(libx11-6 libxext6 libxrandr2)
    [ -z "$wayland_module" ] || libraries+=(libwayland-client0 libxkbcommon0)
    for library in "${libraries[@]}"; do
      tr ',' '\n' <<<"$depends" | awk '{ print $1 }' | grep -qxF "$library" ||
        fail "package: Depends lacks $library: $depends"
    done
    [ "$(dpkg-deb -f "$deb" Description | wc -l)" -ge 4 ] || fail "package: no long description"
    if [ -n "$saver" ]; then
      [ "$(dpkg-deb -f "$deb" Suggests)" = xscreensaver ] || fail "$what, package: does not suggest xscreensaver"
    else
      [ -z "$(dpkg-deb -f "$deb" Suggests)" ] ||
        fail "$what, package: suggests $(dpkg-deb -f "$deb" Suggests) without the screensaver"
    fi

    # The contents: what the install puts under /usr, the documents compressed, owned by root.
    id="$(dpkg-deb -c "$deb" | sed -n 's|.*/usr/share/applications/\(.*\)\.desktop$|\1|p')"
    diff <(expected_files "$id" .gz | sed 's|^\([^ ]*\) |\1 root/root ./usr/|') \
      <(dpkg-deb -c "$deb" | awk '$1 !~ /^d/ { path = $0; sub(/^[^.]*\.\//, "./", path);
          print $1, $2, path }' | sort -k3) >"$dir/deb.diff" ||
      fail "package contents differ (expected <, packaged >):" "$(cat "$dir/deb.diff")"
    output="$(dpkg-deb -c "$deb" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root")')"
    [ -z "$output" ] || fail "package folders: $output"

    unpacked="$dir/$what/unpacked"
    dpkg-deb -x "$deb" "$unpacked"
    file -b "$unpacked/usr/bin/kaleidoscope" | grep -qF ", stripped" ||
      fail "package: the program is not stripped"
    for document in share/man/man6/kaleidoscope.6.gz share/doc/kaleidoscope/changelog.gz; do
      # gzip -n: no name, modification time 0.
      [ "$(head -c 8 "$unpacked/usr/$document" | od -An -tx1 | tr -d ' \n')" = 1f8b080000000000 ] ||
        fail "package: $document is not compressed with gzip -n"
    done
    check_tree "$unpacked/usr" "$what, package" .gz
    # The record as a software centre finds it: beside the desktop entry it launches.
    output="$(appstreamcli validate-tree --no-net "$unpacked" 2>&1)"
    if [ $? -ne 0 ] || grep -qE '^ *[EWI]:' <<<"$output"; then
      fail "package: appstreamcli validate-tree: $output"
    fi
  else
    fail "cpack wrote no $deb: $(ls "$dir/$what/package" 2>&1)"
  fi
}

check_build "$KALEIDOSCOPE_BUILD/release" release
[ -n "$saver_module" ] || fail "the release build has no screensaver module"

# Without the screensaver (as without Xlib): none of its files, no suggestion.
no_saver="$KALEIDOSCOPE_BUILD/no-saver"
if cmake -S "$KALEIDOSCOPE_ROOT" -B "$no_saver" -DCMAKE_BUILD_TYPE=Release -DKALEIDOSCOPE_SAVER=OFF \
  -DKALEIDOSCOPE_TESTS=OFF -DKALEIDOSCOPE_BENCHMARKS=OFF >/dev/null &&
  cmake --build "$no_saver" -j "$KALEIDOSCOPE_JOBS" >/dev/null; then
  check_build "$no_saver" no-saver
  [ -z "$saver_module" ] || fail "the build without the screensaver made its module"
else
  fail "the build without the screensaver failed"
fi

[ "$failures" -eq 0 ] && echo "install: prefix, DESTDIR and the package are complete and clean"
exit "$failures"
