#!/usr/bin/env bash
# The exact picture in terminals that show images. First the encoders against
# decoders we did not write: ImageMagick reads the sixel picture, coreutils'
# base64 and ImageMagick's libpng the kitty and iTerm2 ones. Then on a virtual
# X display (with GLX, for kitty's OpenGL through Mesa's software renderer):
# `kaleidoscope --terminal --time 12:00:01` in kitty and in `xterm -ti vt340`
# shows the headless wallpaper at a whole scale, in kitty pixel for pixel and
# in xterm within one sixel colour step; a key ends it with the credits and no
# picture left. Inside tmux inside kitty: half blocks while tmux's passthrough
# is off, the exact picture when it is on.
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages xvfb xdotool imagemagick kitty xterm tmux xfonts-base fonts-dejavu-core \
  libgl1-mesa-dri coreutils
build_kaleidoscope release kaleidoscope terminal_image_tool
exe="$KALEIDOSCOPE_EXE"
image_tool="$KALEIDOSCOPE_BUILD/release/bin/terminal_image_tool"
# The real ImageMagick, not a wrapper that may stand before it on the PATH.
convert=/usr/bin/convert
dir="$(mktemp -d)"
socket="kaleidoscope-images-$$"
xvfb_pid=""
terminal_pid=""
cleanup() {
  [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null
  tmux -L "$socket" kill-server 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$dir"
}
trap cleanup EXIT

"$exe" --headless --time 12:00:01 --png "$dir/noon.png" || fail "headless run"
for scale in 1 2; do
  "$convert" "$dir/noon.png" -sample "${scale}00%" "png24:$dir/noon$scale.png"
done

# largest_difference A B: the largest difference of any channel of any pixel, 0 to 255.
largest_difference() {
  "$convert" "$1" "$2" -compose difference -composite \
    -format '%[fx:round(255*max(maxima.r,max(maxima.g,maxima.b)))]' info: 2>/dev/null || echo 255
}

# ImageMagick 6's sixel reader fills its colour map but not the pixels' colours;
# a round through MIFF, which keeps both, gives the pixels.
decode_sixel() { "$convert" "sixel:$1" miff:- | "$convert" - "png24:$2"; }

# The encoders against the decoders, at scales 1 and 2. One sixel colour step is
# 2.55 of 255, so each channel is within 3 of the palette's 8-bit value.
for scale in 1 2; do
  reference="$dir/noon$scale.png"
  "$image_tool" sixel "$scale" "$dir/noon.png" "$dir/picture.six" || fail "sixel encoder"
  decode_sixel "$dir/picture.six" "$dir/sixel.png"
  difference="$(largest_difference "$dir/sixel.png" "$reference")"
  [ "$difference" -le 3 ] || fail "sixel at scale $scale: a channel off by $difference"
  # kitty: the payloads of "ESC _ G keys ; payload ESC \", joined.
  "$image_tool" kitty "$scale" "$dir/noon.png" "$dir/picture.kitty" || fail "kitty encoder"
  tr '\033' '\n' <"$dir/picture.kitty" | sed -n 's/^_G[^;]*;//p' | tr -d '\n' |
    base64 -d >"$dir/kitty.png" || fail "kitty at scale $scale: not base64"
  same_picture "$dir/kitty.png" "$reference" || fail "kitty at scale $scale: not the wallpaper"
  # iTerm2: "ESC ] 1337 ; File=arguments : payload BEL".
  "$image_tool" iterm "$scale" "$dir/noon.png" "$dir/picture.iterm" || fail "iTerm2 encoder"
  cut -d: -f2 <"$dir/picture.iterm" | tr -d '\a' | base64 -d >"$dir/iterm.png" ||
    fail "iTerm2 at scale $scale: not base64"
  same_picture "$dir/iterm.png" "$reference" || fail "iTerm2 at scale $scale: not the wallpaper"
done

# A display of our own, with GLX for kitty.
Xvfb -displayfd 3 -screen 0 1600x1200x24 +extension GLX -nolisten tcp 3>"$dir/display" \
  2>"$dir/xvfb.log" &
xvfb_pid=$!
wait_until 10 test -s "$dir/display" || { echo "FAIL: Xvfb did not start"; cat "$dir/xvfb.log"; exit 1; }
export DISPLAY=":$(head -1 "$dir/display")" LIBGL_ALWAYS_SOFTWARE=1
unset WAYLAND_DISPLAY
wait_until 10 timeout 5 xdotool getdisplaygeometry >/dev/null 2>&1 ||
  { echo "FAIL: Xvfb takes no clients"; cat "$dir/xvfb.log"; exit 1; }

# The command each terminal runs: it waits for "go", so that the terminal is up
# before the program asks it anything, runs PROGRAM-COMMAND, records the exit
# code and keeps the window open.
cat >"$dir/case.sh" <<CASE
#!/usr/bin/env bash
unset TMUX TERM_PROGRAM LC_TERMINAL
export LANG=C.UTF-8
while [ ! -e "$dir/go" ]; do sleep 0.05; done
eval "\$1"
echo "rc=\$?" | tee "$dir/rc"
exec sleep 600
CASE
chmod +x "$dir/case.sh"

# start_terminal CLASS COMMAND...: starts a terminal whose window has CLASS, waits
# for the window and sets window_id; the caller then touches go.
start_terminal() {
  local class="$1"
  shift
  terminal_class="$class"
  window_id=""
  # On a loaded host xterm once ended at start with "Can't open display" right
  # after the same display had served kitty: a terminal that ends before it shows
  # a window is started a second time before that counts.
  local attempt
  for attempt in 1 2; do
    rm -f "$dir/go" "$dir/rc"
    "$@" >"$dir/terminal.log" 2>&1 &
    terminal_pid=$!
    wait_until 20 eval 'find_window || ! kill -0 "$terminal_pid" 2>/dev/null'
    [ -n "$window_id" ] && break
    kill -0 "$terminal_pid" 2>/dev/null && break  # running without a window: that counts at once
    wait "$terminal_pid" 2>/dev/null
    [ "$attempt" -eq 1 ] && echo "$class: ended without a window ($(tail -1 "$dir/terminal.log")), started again"
  done
  [ -n "$window_id" ] ||
    { fail "$class: no window: $(tail -3 "$dir/terminal.log")"; return 1; }
  sleep 1  # the window mapped, the terminal settling in
}

# find_window: sets window_id to the terminal's mapped window. A terminal may make
# and drop windows of its class while it starts, so an id found early can go stale:
# every look at the window asks again.
find_window() {
  window_id="$(timeout 5 xdotool search --onlyvisible --class "^$terminal_class\$" 2>/dev/null | tail -1)"
  [ -n "$window_id" ]
}

stop_terminal() {
  [ -n "$terminal_pid" ] && kill "$terminal_pid" 2>/dev/null
  wait "$terminal_pid" 2>/dev/null
  terminal_pid=""
}

screenshot() { timeout 10 import -window root "$dir/shot.png" 2>/dev/null; }

# shows_picture TOLERANCE: the screenshot holds the wallpaper at scale 2 or 1 with its
# top-left corner at most 8 pixels right and below the window's; every channel within
# TOLERANCE. Sets found_scale, found_x and found_y.
shows_picture() {
  local tolerance="$1" x y scale offset dx dy
  find_window || return 1
  read -r x y < <(timeout 5 xdotool getwindowgeometry "$window_id" 2>/dev/null |
    sed -n 's/.*Position: \([0-9]*\),\([0-9]*\).*/\1 \2/p')
  [ -n "${y:-}" ] || return 1
  screenshot || return 1
  "$convert" "$dir/shot.png" -crop "40x40+$x+$y" +repage "$dir/corner-shot.png"
  for scale in 2 1; do
    # Where the picture's corner is, then the whole picture there.
    "$convert" "$dir/noon$scale.png" -crop 32x32+0+0 +repage "$dir/corner.png"
    offset="$(compare -metric AE -fuzz "$((tolerance * 100 / 255 + 1))%" -subimage-search \
      "$dir/corner-shot.png" "$dir/corner.png" null: 2>&1 | sed -n 's/^0 @ \([0-9]*\),\([0-9]*\)$/\1 \2/p')"
    [ -n "$offset" ] || continue
    read -r dx dy <<<"$offset"
    "$convert" "$dir/shot.png" -crop "$((640 * scale))x$((480 * scale))+$((x + dx))+$((y + dy))" \
      +repage "$dir/found.png"
    if [ "$(largest_difference "$dir/found.png" "$dir/noon$scale.png")" -le "$tolerance" ]; then
      found_scale=$scale found_x=$((x + dx)) found_y=$((y + dy))
      return 0
    fi
  done
  return 1
}

# picture_gone: where the picture was, below the top four text rows (the credits,
# the exit code, the next line), the screenshot shows one colour only.
picture_gone() {
  local width=$((640 * found_scale)) height=$((480 * found_scale))
  screenshot || return 1
  "$convert" "$dir/shot.png" -crop "${width}x$((height - 80))+$found_x+$((found_y + 80))" +repage \
    "$dir/left.png"
  [ "$("$convert" "$dir/left.png" -format '%k' info:)" = 1 ]
}

# run_in NAME TOLERANCE [WIDTH HEIGHT]: after "go", the picture appears (and, with a
# size given, again at the scale that fits the window resized to it); a key ends the
# program with exit code 0 and takes the picture away.
run_in() {
  local name="$1" tolerance="$2" width="${3:-}" height="${4:-}" scale
  touch "$dir/go"
  if wait_until 15 shows_picture "$tolerance"; then
    echo "$name: the wallpaper at scale $found_scale"
  else
    fail "$name: the wallpaper is not on the screen"
    cp "$dir/shot.png" "$KALEIDOSCOPE_BUILD/$name-shot.png" 2>/dev/null
    return 1
  fi
  if [ -n "$width" ]; then
    scale=$found_scale
    timeout 5 xdotool windowsize "$window_id" "$width" "$height"
    if wait_until 5 eval 'shows_picture "$tolerance" && [ "$found_scale" -lt "$scale" ]'; then
      echo "$name: resized to ${width}x$height, the wallpaper at scale $found_scale"
    else
      fail "$name: resized to ${width}x$height, no wallpaper at a smaller scale"
    fi
  fi
  timeout 5 xdotool windowfocus --sync "$window_id" 2>/dev/null
  timeout 5 xdotool key --window "$window_id" x
  wait_until 10 test -s "$dir/rc" || { fail "$name: the program did not end"; return 1; }
  [ "$(cat "$dir/rc")" = rc=0 ] || fail "$name: $(cat "$dir/rc")"
  wait_until 5 picture_gone || {
    fail "$name: a picture is left on the screen"
    cp "$dir/shot.png" "$KALEIDOSCOPE_BUILD/$name-after.png" 2>/dev/null
  }
}

kitty_options=(--config NONE -o remember_window_size=no -o initial_window_width=1300
  -o initial_window_height=1000 -o allow_remote_control=yes -o window_padding_width=0)
kitty_text() { kitty @ --to "unix:$dir/kitty.sock" get-text 2>/dev/null; }

# kitty speaks its own graphics protocol: pixel for pixel at scale 2, at scale 1 in a
# window made smaller, then the credits.
if start_terminal kaleidoscope-kitty kitty "${kitty_options[@]}" --class kaleidoscope-kitty \
  --listen-on "unix:$dir/kitty.sock" "$dir/case.sh" "'$exe' --terminal --time 12:00:01"; then
  run_in kitty 0 800 600
  kitty_text | grep -v '^$' | head -2 >"$dir/credits"
  check_credits kitty "$dir/credits"
fi
stop_terminal

# xterm as a VT340 speaks sixel: within one colour step of each channel.
if start_terminal kaleidoscope-xterm xterm -ti vt340 -class kaleidoscope-xterm -geometry 120x40+0+0 \
  -e "$dir/case.sh" "'$exe' --terminal --time 12:00:01"; then
  run_in xterm 3
fi
stop_terminal

# tmux inside kitty: its passthrough decides. Ended by a key, then by SIGTERM, the
# program takes the picture away, which there tmux's redraw alone would not.
tmux_version="$(tmux -V)"
echo "tmux: $tmux_version"
pane() { tmux -L "$socket" capture-pane -p 2>/dev/null; }
for run in off on signal; do
  passthrough=on
  [ "$run" = off ] && passthrough=off
  name="tmux, passthrough $passthrough"
  [ "$run" = signal ] && name="$name, SIGTERM"
  tmux_case="tmux -L $socket -f /dev/null new-session \"tmux -L $socket set -g allow-passthrough $passthrough; tmux -L $socket set -g status off; sh -c 'echo \\\$\\\$ >$dir/pid; exec $exe --terminal --time 12:00:01'; echo rc=\\\$? >'$dir/rc'; sleep 600\""
  rm -f "$dir/pid"
  if start_terminal kaleidoscope-tmux kitty "${kitty_options[@]}" --class kaleidoscope-tmux \
    --listen-on "unix:$dir/kitty.sock" "$dir/case.sh" "$tmux_case"; then
    touch "$dir/go"
    if [ "$passthrough" = off ]; then
      if wait_until 10 eval 'pane | grep -q "▀"'; then
        shows_picture 0 && fail "$name: a picture although tmux passes none"
        echo "$name: half blocks"
      else
        fail "$name: no half blocks: $(pane | head -3)"
      fi
    elif wait_until 15 shows_picture 0; then
      echo "$name: the wallpaper at scale $found_scale"
      pane | grep -q "▀" && fail "$name: half blocks too"
    else
      fail "$name: the wallpaper is not on the screen"
      cp "$dir/shot.png" "$KALEIDOSCOPE_BUILD/tmux-shot.png" 2>/dev/null
    fi
    expected=rc=0
    if [ "$run" = signal ]; then
      kill -TERM "$(cat "$dir/pid")"
      expected=rc=143
    else
      tmux -L "$socket" send-keys x
    fi
    if wait_until 10 test -s "$dir/rc"; then
      [ "$(cat "$dir/rc")" = "$expected" ] || fail "$name: $(cat "$dir/rc"), not $expected"
      if [ "$run" != signal ]; then
        pane | grep -v '^$' | head -2 >"$dir/credits"
        check_credits "$name" "$dir/credits"
      fi
      [ "$passthrough" = off ] || wait_until 5 picture_gone ||
        fail "$name: a picture is left on the screen"
    else
      fail "$name: the program did not end"
    fi
  fi
  stop_terminal
  tmux -L "$socket" kill-server 2>/dev/null
done

[ "$failures" -eq 0 ] && echo "image terminals: all checks passed"
exit "$failures"
