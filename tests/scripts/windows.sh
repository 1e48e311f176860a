#!/usr/bin/env bash
# The Windows build, cross-built with mingw-w64 and run for real under
# Debian's Wine on a virtual X display: the installer installs silently and
# puts the screensaver in the system folder, where the screensaver settings
# look; that installed kaleidoscope.scr shows exactly the headless wallpaper
# full screen (/s), ends at once on a key, a mouse move or a request to close
# but not on a one-pixel jitter, stays above other windows with the cursor
# hidden, ends without credits on Alt+Enter and on the session locking, shows
# each of two monitors its own picture at its own size, previews inside a window
# that a small test program makes (/p) and ends with it, and takes the draw time
# its settings dialog (/c) writes to the registry; kaleidoscope.exe draws the
# exact picture in a window titled after it and ends on a key with the credits,
# and its headless PNG equals the native one byte for byte; both files carry the
# icon drawn from a wallpaper; the uninstaller leaves nothing behind.
#
# Wine runs in a prefix of its own in the build folder, as its own virtual
# desktop (Wine's window manager, as Windows has one; Xvfb has none), with its
# messages off (WINEDEBUG=-all) and without its desktop integration, which
# would write menu entries into this machine's home folder.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
# Xorg's dummy driver gives Wine two monitors side by side (Xvfb's are one).
ensure_packages xvfb x11-utils x11-xserver-utils xserver-xorg-core xserver-xorg-video-dummy \
  imagemagick xdotool wine wine64 "${KALEIDOSCOPE_WINDOWS_PACKAGES[@]}"
build_kaleidoscope release kaleidoscope || { echo "FAIL: the native build failed"; exit 1; }
"$KALEIDOSCOPE_ROOT/scripts/build-windows.sh" >/dev/null || { echo "FAIL: the Windows build failed"; exit 1; }

windows_build="$KALEIDOSCOPE_BUILD/windows"
test_window="$windows_build/bin/kaleidoscope_test_window.exe"
installer="$(ls "$windows_build"/kaleidoscope-*-windows-x64.exe)"
zip_file="$(ls "$windows_build"/kaleidoscope-*-windows-x64.zip)"
export WINEPREFIX="$windows_build/wine-prefix" WINEDEBUG=-all WINEARCH=win64
export WINEDLLOVERRIDES="winemenubuilder.exe=d;mscoree=d;mshtml=d"
drive_c="$WINEPREFIX/drive_c"
installed_saver="$drive_c/windows/system32/kaleidoscope.scr"
desktop_size=1280x960
dir="$(mktemp -d)"
cleanup() {
  wineserver -k 2>/dev/null
  local jobs
  jobs="$(jobs -p)"
  [ -z "$jobs" ] || kill -KILL $jobs 2>/dev/null
  wait 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

# A Windows path for a file here: Wine's drive Z: is the root folder.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# Xvfb picks a free display number and writes it to fd 3.
Xvfb -displayfd 3 -screen 0 "${desktop_size}x24" -nolisten tcp 3>"$dir/display" 2>"$dir/xvfb.log" &
wait_until 10 test -s "$dir/display" || { echo "FAIL: Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -1 "$dir/display")"
wait_until 10 timeout 5 xdpyinfo >/dev/null 2>&1 || { echo "FAIL: Xvfb takes no clients"; exit 1; }
unset WAYLAND_DISPLAY

# A fresh prefix, whose programs all run in one virtual desktop the size of the screen.
rm -rf "$WINEPREFIX"
wine wineboot --init >"$dir/wineboot.log" 2>&1 || { echo "FAIL: wineboot"; cat "$dir/wineboot.log"; exit 1; }
wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null &&
  wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d "$desktop_size" /f >/dev/null ||
  { echo "FAIL: cannot set up Wine's desktop"; exit 1; }
timeout 30 wineserver -w

exe="$windows_build/bin/kaleidoscope.exe"
native="$KALEIDOSCOPE_EXE"
"$native" --headless --time 12:00:01 --size "$desktop_size" --png "$dir/full.png" &&
  "$native" --headless --time 12:00:01 --png "$dir/screen.png" &&
  "$native" --headless --time 12:00:01 --size 200x150 --png "$dir/small.png" ||
  { echo "FAIL: the native headless runs"; exit 1; }

# screen_shows REFERENCE [GEOMETRY]: the screen (or the part WxH+X+Y of it) equals REFERENCE.
screen_shows() {
  local crop=()
  [ -z "${2:-}" ] || crop=(-crop "$2" +repage)
  timeout 5 import -window root "${crop[@]}" "$dir/shot.png" 2>/dev/null &&
    same_picture "$dir/shot.png" "$1" >"$dir/compare" 2>&1
}

# gone_within_a_second PID: the process has ended within a second.
gone_within_a_second() {
  local tenth
  for tenth in 0 1 2 3 4 5 6 7 8 9 10; do
    kill -0 "$1" 2>/dev/null || { wait "$1" 2>/dev/null; return 0; }
    [ "$tenth" = 10 ] || sleep 0.1
  done
  return 1
}

# start_saver ARGUMENTS...: runs the installed screensaver in the background; sets SAVER.
start_saver() {
  wine 'C:\windows\system32\kaleidoscope.scr' "$@" >"$dir/saver.out" 2>&1 &
  SAVER=$!
}

stop() { kill -0 "$1" 2>/dev/null && kill -KILL "$1" 2>/dev/null; wait "$1" 2>/dev/null; }

# prefix_process NAME: the process of this prefix whose program's name ends in NAME.
prefix_process() {
  local process program
  for process in /proc/[0-9]*; do
    program="$(tr '\0' '\n' 2>/dev/null <"$process/cmdline" | sed -n 1p)" || continue
    [[ "$program" == *"$1" ]] || continue
    # All of it read, so that the pipe never breaks under pipefail.
    tr '\0' '\n' 2>/dev/null <"$process/environ" | grep -x -F "WINEPREFIX=$WINEPREFIX" >/dev/null ||
      continue
    echo "${process#/proc/}"
    return 0
  done
}

# --- The installer, silently; the zip holds the same files.
wine "$(windows_path "$installer")" /S >"$dir/install.log" 2>&1 || fail "the installer: $(cat "$dir/install.log")"
timeout 30 wineserver -w
for file in "Program Files/Kaleidoscope/kaleidoscope.exe" "Program Files/Kaleidoscope/kaleidoscope.scr" \
  "Program Files/Kaleidoscope/LICENSE.txt" "Program Files/Kaleidoscope/Uninstall.exe" \
  windows/system32/kaleidoscope.scr; do
  [ -f "$drive_c/$file" ] || fail "the installer put no $file"
done
cmp -s "$installed_saver" "$drive_c/Program Files/Kaleidoscope/kaleidoscope.scr" ||
  fail "the screensaver in the system folder is not the one installed"
wine reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Kaleidoscope' \
  >"$dir/uninstall-entry" 2>&1 &&
  grep -q 'UninstallString.*Uninstall.exe' "$dir/uninstall-entry" &&
  grep -q 'DisplayName.*Kaleidoscope' "$dir/uninstall-entry" ||
  fail "no entry in the system's list of programs: $(cat "$dir/uninstall-entry")"
wine reg query 'HKCU\Control Panel\Desktop' /v SCRNSAVE.EXE >/dev/null 2>&1 &&
  fail "a silent install made Kaleidoscope the current screensaver without asking"
python3 -c 'import sys, zipfile; print("\n".join(sorted(n.split("/", 1)[1] for n in zipfile.ZipFile(sys.argv[1]).namelist())))' \
  "$zip_file" >"$dir/zip-files"
[ "$(tr '\n' ' ' <"$dir/zip-files")" = "LICENSE.txt kaleidoscope.exe kaleidoscope.scr " ] ||
  fail "the zip holds: $(cat "$dir/zip-files")"
# Statically linked: nothing beyond the system's own DLLs.
unexpected_dlls="$(x86_64-w64-mingw32-objdump -p "$exe" "$installed_saver" |
  sed -n 's/^\tDLL Name: //p' | tr 'A-Z' 'a-z' | sort -u |
  grep -v -x -E '(kernel32|user32|gdi32|advapi32|shell32|ole32|winmm|wtsapi32|msvcrt)\.dll')"
[ -z "$unexpected_dlls" ] || fail "the programs need DLLs beyond the system's: $unexpected_dlls"

# Both programs carry the icon drawn from a wallpaper, as the system loads it at each size.
for program in "$installed_saver" "$drive_c/Program Files/Kaleidoscope/kaleidoscope.exe"; do
  for size in 16 32 48 256; do
    wine "$test_window" icon "$(windows_path "$program")" "$size" "$(windows_path "$dir/icon.ppm")" &&
      same_picture "$dir/icon.ppm" "$windows_build/icons/${size}x${size}.png" >"$dir/compare" 2>&1 ||
      fail "the icon of ${program##*/} at $size x $size: $(cat "$dir/compare" 2>/dev/null)"
  done
done

# --- /s full screen: the headless picture, pixel for pixel; a key ends it at once.
# The probe of the cursor sees it before the saver starts...
[ "$(wine "$test_window" cursor | tr -d '\r')" = shown ] || fail "no cursor before /s"
start_saver /s --time 12:00:01
wait_until 15 screen_shows "$dir/full.png" ||
  fail "/s never showed the headless $desktop_size wallpaper: $(cat "$dir/compare")"
# ...and not over the saver, which stays above a window put in front after it.
[ "$(wine "$test_window" cursor | tr -d '\r')" = hidden ] || fail "the cursor shows over /s"
[ "$(wine "$test_window" on-top 640 480 | tr -d '\r')" = KaleidoscopeScreen ] ||
  fail "a window put in front covered /s"
# Between marks it sleeps on its timer.
check_idle_cpu "/s between marks" "$SAVER"
xdotool key a
gone_within_a_second "$SAVER" || { fail "/s did not end within a second of a key"; stop "$SAVER"; }

# A one-pixel jitter leaves it running; a real move of the mouse ends it.
start_saver /s --time 12:00:01
wait_until 15 screen_shows "$dir/full.png" || fail "/s (mouse) never showed the wallpaper"
# A second one while it runs ends at once and leaves it be.
timeout 10 wine 'C:\windows\system32\kaleidoscope.scr' /s || fail "a second /s did not end at once"
kill -0 "$SAVER" 2>/dev/null || fail "a second /s ended the first"
xdotool mousemove_relative 1 0
sleep 1
kill -0 "$SAVER" 2>/dev/null || fail "/s ended on a one-pixel jitter of the mouse"
xdotool mousemove_relative 40 30
gone_within_a_second "$SAVER" || { fail "/s did not end within a second of a mouse move"; stop "$SAVER"; }

# The system asking it to close (WM_CLOSE) ends it as well.
start_saver /s --time 12:00:01
wait_until 15 screen_shows "$dir/full.png" || fail "/s (close) never showed the wallpaper"
wine "$test_window" close kaleidoscope || fail "no window titled kaleidoscope to close"
gone_within_a_second "$SAVER" || { fail "/s did not end within a second of WM_CLOSE"; stop "$SAVER"; }

# Alt+Enter is a key like any other: it ends the saver, leaving no window and no
# text behind; the session locking ends it the same way.
for ending in alt+Return lock; do
  start_saver /s --time 12:00:01
  wait_until 10 wine "$test_window" find kaleidoscope || fail "/s ($ending) made no window"
  if [ "$ending" = lock ]; then
    wine "$test_window" lock kaleidoscope || fail "no window titled kaleidoscope to tell of the lock"
  else
    xdotool key "$ending"
  fi
  if gone_within_a_second "$SAVER"; then
    wait "$SAVER"
    exit_code=$?
    [ "$exit_code" -eq 0 ] && [ ! -s "$dir/saver.out" ] ||
      fail "/s ended on $ending with exit code $exit_code and: $(cat "$dir/saver.out")"
    wine "$test_window" find kaleidoscope && fail "a window of /s stayed after $ending"
  else
    fail "/s did not end within a second of $ending"
    stop "$SAVER"
  fi
done

# On a screen smaller than the screen itself (Wine's desktop of 200 x 150), the
# picture made small by the majority rule, as the headless export makes it.
wine explorer /desktop=small,200x150 'C:\windows\system32\kaleidoscope.scr' /s --time 12:00:01 \
  >"$dir/small.out" 2>&1 &
small_window=""
wait_until 15 eval 'small_window="$(xdotool search --name "^small - Wine desktop$" 2>/dev/null | head -1)"; [ -n "$small_window" ]'
small_shows() {
  timeout 5 import -window "$small_window" "$dir/small-shot.png" 2>/dev/null &&
    same_picture "$dir/small-shot.png" "$dir/small.png" >"$dir/compare" 2>&1
}
[ -n "$small_window" ] && wait_until 15 small_shows ||
  fail "/s on a 200 x 150 screen never showed the majority picture: $(cat "$dir/compare")"
# Asked to close from within that desktop, where its window is.
small_saver="$(prefix_process 'kaleidoscope.scr')"
wine explorer /desktop=small "$(windows_path "$test_window")" close kaleidoscope
# (The closing program's own start in that desktop takes a moment.)
[ -n "$small_saver" ] && wait_until 10 eval '! kill -0 $small_saver 2>/dev/null' ||
  fail "/s on the small desktop did not end on WM_CLOSE"
# That desktop's own processes end with the prefix's server.
wineserver -k
timeout 30 wineserver -w

# --- /p: inside a 200 x 150 window of another program, at its size; gone with it.
wine "$test_window" parent 200 150 100 100 "$(windows_path "$dir/destroy-parent")" >"$dir/parent.out" &
parent=$!
wait_until 10 test -s "$dir/parent.out" || fail "the test program made no window"
handle="$(tr -d '\r\n' <"$dir/parent.out")"
start_saver /p "$handle" --time 12:00:01
wait_until 10 eval 'wine "$test_window" child "preview parent" >"$dir/child" 2>/dev/null' &&
  [ "$(tr -d '\r\n' <"$dir/child")" = "KaleidoscopeScreen 200 150" ] ||
  fail "/p made no 200 x 150 child of the window: '$(cat "$dir/child" 2>/dev/null)'"
sleep 1
kill -0 "$SAVER" 2>/dev/null || fail "/p ended while its window was there: $(cat "$dir/saver.out")"
touch "$dir/destroy-parent"
wait "$parent" 2>/dev/null
gone_within_a_second "$SAVER" || { fail "/p did not end within a second of its window"; stop "$SAVER"; }
start_saver /p 12345
wait "$SAVER"
[ $? -ne 0 ] && grep -q "there is no window 12345" "$dir/saver.out" ||
  fail "/p with no such window: $(cat "$dir/saver.out")"

# --- /c: the dialog writes the draw time; /s then builds its wallpapers up over it.
wine 'C:\windows\system32\kaleidoscope.scr' /c &
dialog=$!
wait_until 15 wine "$test_window" find "Kaleidoscope settings" || fail "/c showed no settings dialog"
# The draw time has the focus with its text selected: typing replaces it.
xdotool type --delay 50 6
xdotool key Return
wait_until 5 eval '! kill -0 $dialog 2>/dev/null' || { fail "the dialog stayed open after OK"; stop "$dialog"; }
wine reg query 'HKCU\Software\Kaleidoscope' /v DrawTime >"$dir/draw-time" 2>&1
grep -q 'DrawTime *REG_SZ *6' "$dir/draw-time" || fail "the draw time in the registry: $(cat "$dir/draw-time")"
start_saver /s --time 12:00:01
started=$SECONDS
sleep 3
screen_shows "$dir/full.png" && fail "/s finished its wallpaper within 3 s with a draw time of 6 s"
wait_until 15 screen_shows "$dir/full.png" || fail "/s with the saved draw time never finished the wallpaper"
finished=$((SECONDS - started))
[ "$finished" -ge 5 ] || fail "/s finished the wallpaper after $finished s with a draw time of 6 s"
xdotool key a
gone_within_a_second "$SAVER" || { fail "/s (draw time) did not end on a key"; stop "$SAVER"; }
wine "$(windows_path "$installed_saver")" /x >"$dir/usage" 2>&1
[ $? -eq 2 ] && grep -q "unknown switch '/x'" "$dir/usage" || fail "an unknown switch: $(cat "$dir/usage")"

# --- kaleidoscope.exe: the exact picture in a window; a key ends it with the credits.
wine "$exe" --window --time 12:00:01 >"$dir/exe.out" 2>"$dir/exe.err" &
program=$!
client=""
wait_until 15 eval 'client="$(wine "$test_window" client KaleidoscopeScreen 2>/dev/null | tr -d "\r")"; [ -n "$client" ]'
read -r left top width height <<<"${client:-0 0 0 0}"
[ "${width}x${height}" = 640x480 ] || fail "the window's client area is '$client'"
wait_until 15 screen_shows "$dir/screen.png" "${width}x${height}+${left}+${top}" ||
  fail "the window never showed the headless wallpaper: $(cat "$dir/compare")"
# Its title names the wallpaper on screen, as the native window's does.
title="$(wine "$test_window" title KaleidoscopeScreen | tr -d '\r')"
[ "$title" = "kaleidoscope — 12:00:01" ] || fail "the window's title is '$title'"
xdotool key a
if gone_within_a_second "$program"; then
  wait "$program"
  exit_code=$?
  [ "$exit_code" -eq 0 ] || fail "the window ended with exit code $exit_code: $(cat "$dir/exe.err")"
  check_credits "kaleidoscope.exe --window" "$dir/exe.out"
else
  fail "the window did not end within a second of a key"
  stop "$program"
fi

# Its headless PNG is the native one, byte for byte; what it does not have it refuses.
# The exports' three forms: whole factors and the majority rule (indexed), area
# sampling (RGB).
for export in "640x480 cover" "1920x1080 cover" "200x150 cover" "1920x1080 contain" "1366x768 whole"; do
  read -r size fit <<<"$export"
  "$native" --headless --time 12:00:01 --cycles 2 --size "$size" --fit "$fit" --png "$dir/native.png"
  wine "$exe" --headless --time 12:00:01 --cycles 2 --size "$size" --fit "$fit" \
    --png "$(windows_path "$dir/windows.png")" >"$dir/export.log" 2>&1 ||
    fail "the Windows export at $size, $fit: $(cat "$dir/export.log")"
  cmp "$dir/native.png" "$dir/windows.png" || fail "the Windows PNG at $size, $fit differs"
done
wine "$exe" --headless --time 12:00:01 --png - >"$dir/stdout.png" 2>"$dir/export.log" &&
  cmp -s "$dir/stdout.png" "$dir/screen.png" ||
  fail "the Windows PNG on standard output: $(cat "$dir/export.log")"
wine "$exe" --headless --png "$(windows_path "$dir/no/such/folder/a.png")" >"$dir/export.log" 2>&1
[ $? -eq 1 ] && grep -q "^kaleidoscope: cannot write 'Z:.*a.png': " "$dir/export.log" ||
  fail "an export to a missing folder: $(cat "$dir/export.log")"
for refused in "--headless --gif a.gif" "--headless --y4m a.y4m" "--terminal" "--root" \
  "--saver" "--wallpaper" "--setup-screensaver"; do
  # shellcheck disable=SC2086
  wine "$exe" $refused >"$dir/refused" 2>&1
  [ $? -eq 2 ] && [ "$(wc -l <"$dir/refused")" -eq 1 ] && grep -q "is not in the Windows build" "$dir/refused" ||
    fail "kaleidoscope.exe $refused: $(cat "$dir/refused")"
done

# --- /s on two monitors side by side, 1280 x 960 and 1024 x 600: each its own
# picture at its own size as the fit says, and input on either ends it. Wine's
# virtual desktop is one monitor, so these run on the X display itself, a second
# X server whose two RandR outputs Wine reports as monitors. Wine leaves windows to
# no window manager here (Managed=N): managed ones it would wait for, in vain, to
# be withdrawn as each closes.
cat >"$dir/xorg.conf" <<'END'
Section "ServerFlags"
  Option "AutoAddDevices" "false"
  Option "AutoEnableDevices" "false"
  Option "DontVTSwitch" "true"
EndSection
Section "Device"
  Identifier "card"
  Driver "dummy"
  VideoRam 65536
EndSection
Section "Monitor"
  Identifier "monitor"
  HorizSync 5.0-1000.0
  VertRefresh 5.0-200.0
  Modeline "1280x960" 100.00 1280 1300 1320 1340 960 965 970 975
  Modeline "1024x600" 50.00 1024 1040 1136 1344 600 603 609 625
  Modeline "2304x960" 160.00 2304 2320 2340 2364 960 965 970 975
EndSection
Section "Screen"
  Identifier "screen"
  Device "card"
  Monitor "monitor"
  DefaultDepth 24
  SubSection "Display"
    Depth 24
    Modes "2304x960"
    Virtual 2304 960
  EndSubSection
EndSection
END
one_display="$DISPLAY"
wineserver -k
timeout 30 wineserver -w
Xorg -displayfd 3 -config "$dir/xorg.conf" -logfile "$dir/xorg.log" -noreset -nolisten tcp \
  -novtswitch -sharevts -keeptty 3>"$dir/two-display" 2>"$dir/xorg.err" &
xorg=$!
if wait_until 10 test -s "$dir/two-display" &&
  export DISPLAY=":$(head -1 "$dir/two-display")" &&
  wait_until 10 timeout 5 xdpyinfo >/dev/null 2>&1 &&
  xrandr --addmode DUMMY1 1024x600 &&
  xrandr --output DUMMY0 --mode 1280x960 --pos 0x0 --output DUMMY1 --mode 1024x600 --pos 1280x0 &&
  # The dummy driver reports the second output connected once it shows a mode, and
  # Wine reads the outputs as they were last probed: xrandr's query probes them.
  xrandr >/dev/null; then
  wine reg delete 'HKCU\Software\Wine\Explorer' /v Desktop /f >/dev/null
  wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null
  # Wine's server writes the registry as it ends by itself; the next program then
  # starts it on the two monitors.
  timeout 30 wineserver -w
  wine "$test_window" monitors >"$dir/monitors" 2>&1
  [ "$(tr -d '\r' <"$dir/monitors" | tr '\n' ' ')" = "0 0 1280 960 1280 0 2304 600 " ] ||
    fail "Wine reports the monitors as: $(cat "$dir/monitors")"
  for fit in cover contain; do
    "$native" --headless --time 12:00:01 --draw-time 0 --size 1280x960 --fit "$fit" \
      --png "$dir/left.png" &&
      "$native" --headless --time 12:00:01 --draw-time 0 --size 1024x600 --fit "$fit" \
        --png "$dir/right.png" || fail "the native headless runs for two monitors"
    # The exports keep attribute 0 in contain's bars (here 112 pixels left and right
    # of the 800 x 600 picture); the screensaver paints them black.
    [ "$fit" = cover ] ||
      mogrify -fill black -draw "rectangle 0,0 111,599" -draw "rectangle 912,0 1023,599" \
        "$dir/right.png"
    wine reg add 'HKCU\Software\Kaleidoscope' /v Fit /d "$fit" /f >/dev/null
    # Cover: the mouse on the right monitor; contain: on the left, and a key.
    if [ "$fit" = cover ]; then xdotool mousemove 1800 300; else xdotool mousemove 640 480; fi
    start_saver /s --time 12:00:01 --draw-time 0
    wait_until 15 screen_shows "$dir/left.png" 1280x960+0+0 ||
      fail "/s ($fit) never showed the headless 1280 x 960 picture on the left monitor: $(cat "$dir/compare")"
    screen_shows "$dir/right.png" 1024x600+1280+0 ||
      fail "/s ($fit) did not show the headless 1024 x 600 picture on the right monitor: $(cat "$dir/compare")"
    if [ "$fit" = cover ]; then
      xdotool mousemove_relative 1 0
      sleep 1
      kill -0 "$SAVER" 2>/dev/null || fail "/s on two monitors ended on a one-pixel jitter"
      xdotool mousemove_relative 40 30
    else
      xdotool key a
    fi
    gone_within_a_second "$SAVER" ||
      { fail "/s on two monitors ($fit) did not end within a second of input"; stop "$SAVER"; }
  done
  wine reg delete 'HKCU\Software\Kaleidoscope' /v Fit /f >/dev/null
  wine reg delete 'HKCU\Software\Wine\X11 Driver' /v Managed /f >/dev/null
  wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null
  timeout 30 wineserver -w
else
  fail "no X server with two monitors: $(cat "$dir/xorg.err" "$dir/xorg.log" 2>/dev/null | grep -m5 'EE')"
fi
wineserver -k
timeout 30 wineserver -w
kill "$xorg" 2>/dev/null
wait "$xorg" 2>/dev/null
export DISPLAY="$one_display"

# --- The uninstaller removes everything: files, folders, registry entries, settings.
wine 'C:\Program Files\Kaleidoscope\Uninstall.exe' /S >"$dir/uninstall.log" 2>&1 ||
  fail "the uninstaller: $(cat "$dir/uninstall.log")"
# It goes on from a copy of itself in the temporary folder.
wait_until 20 eval '! [ -e "$drive_c/Program Files/Kaleidoscope" ]'
timeout 30 wineserver -w
left_over="$(cd "$drive_c" && find . -iname '*kaleidoscope*')"
[ -z "$left_over" ] || fail "the uninstaller left: $left_over"
left_in_registry="$(grep -i -h 'kaleidoscope' "$WINEPREFIX"/*.reg)"
[ -z "$left_in_registry" ] || fail "the uninstaller left in the registry: $left_in_registry"

[ "$failures" -eq 0 ] || { echo "FAIL: $failures failure(s)"; exit 1; }
echo "PASS: the Windows build under Wine"
