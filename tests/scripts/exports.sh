#!/usr/bin/env bash
# The headless exports read back with tools we did not write: PNGs of any size
# and fit decoded with libpng against the fitting rule written out apart in
# exact fractions, --fit whole byte for byte as the exports always were, the
# GIF with giflib's tools and ImageMagick, the video with ffmpeg (and the
# README's recipe for a video that plays everywhere), standard output with
# cmp, and the progress line on a pseudo-terminal from script(1).
#
#   tests/scripts/exports.sh [EXECUTABLE]   # default: the release build
set -uo pipefail
source "$(dirname "$0")/../../scripts/lib.sh"
source "$KALEIDOSCOPE_ROOT/tests/support/frontend_checks.bash"
ensure_packages giflib-tools gifsicle imagemagick ffmpeg bsdutils
build_kaleidoscope release kaleidoscope export_check >/dev/null || exit 1
exe="${1:-$KALEIDOSCOPE_EXE}"
check_tool="$KALEIDOSCOPE_BUILD/release/bin/export_check"
convert=/usr/bin/convert  # ImageMagick's own, whatever stands before it on PATH
dir="$(mktemp -d)"
trap 'rm -rf "$dir"' EXIT
cd "$dir" || exit 1

run() {  # run ARGS...: a headless run at 12:00:01 that must succeed
  "$exe" --headless --time 12:00:01 "$@" || fail "kaleidoscope --headless --time 12:00:01 $* -> exit $?"
}
# The largest difference of any byte of two files of the same length.
largest_difference() {
  paste -d' ' <(od -An -v -tu1 -w1 "$1") <(od -An -v -tu1 -w1 "$2") |
    awk '{ d = $1 - $2; if (d < 0) d = -d; if (d > m) m = d } END { print m + 0 }'
}
# The pixels of an image as 8-bit RGB, for comparing pictures.
rgb() { "$convert" "$1" -depth 8 "rgb:$2"; }

# --size in each mode: squares at whole factors, area sampling between them, the
# majority rule below 1; indexed wherever every pixel is one of the 16 colours.
run --png screen.png
for mode in cover contain whole; do
  for size in 1920x1080 1366x768 1280x960 641x481 320x240 100x1; do
    run --size "$size" --fit "$mode" --png "size-$size-$mode.png"
    [ "$(identify -format '%wx%h' "size-$size-$mode.png")" = "$size" ] ||
      fail "--size $size --fit $mode: identify says $(identify "size-$size-$mode.png")"
    "$check_tool" screen.png "size-$size-$mode.png" "$mode" ||
      fail "--size $size --fit $mode does not follow the rule"
  done
done
cmp -s size-1366x768-cover.png <("$exe" --headless --time 12:00:01 --size 1366x768 --png -) ||
  fail "--size without --fit is not cover"
[ "$(identify -format '%[type]' size-1366x768-cover.png)" = TrueColor ] &&
  [ "$(identify -format '%[type]' size-1920x1080-cover.png)" = Palette ] ||
  fail "identify: a blended export is not RGB, or one of whole squares not indexed"
# --fit whole: the pictures the exports made before there were modes, byte for byte
# (their SHA-256 as that program wrote them).
whole_matches() {  # whole_matches SHA256 ARGS...
  local expected="$1"
  shift
  [ "$("$exe" --headless --time 12:00:01 --fit whole "$@" | sha256sum | cut -d' ' -f1)" = "$expected" ] ||
    fail "--fit whole $*: not the picture it always was"
}
whole_matches 864bda5f5a9aef2f74be8ea93872fa7bfe3b428bcbb7d7957ddc40d0a0c69fbd --size 1920x1080 --png -
whole_matches 0710e5ea79049136537a657b44a0de06578c6b6d2c72320867e8408c0f2b80eb --size 2000x100 --png -
whole_matches ed3e20bb3f5dda0da27a56bf75292fb1f2be1915da7a3fda1611c1d603dada97 --size 320x200 --y4m -
# A GIF's bytes changed when unchanged pixels became transparent; the pictures its frames
# show did not: the SHA-256 of every frame as ImageMagick coalesces them, from the GIFs
# the program wrote before.
coalesced_matches() {  # coalesced_matches SHA256 GIF
  [ "$("$convert" "$2" -coalesce -depth 8 rgb:- | sha256sum | cut -d' ' -f1)" = "$1" ] ||
    fail "$2: the frames do not show the pictures they always showed"
}
run --fit whole --size 641x481 --gif whole-641.gif
coalesced_matches 2f9258684602cc708fa6822749856d609a717b0e2fd17e9fffacb9491635b353 whole-641.gif
# Between whole factors a GIF keeps its 16 colours, each pixel the colour under its
# centre; a video takes the blended colours of the PNG.
run --size 1366x768 --fit contain --gif fitted.gif --y4m fitted.y4m --fps 1 --png fitted.png
"$convert" fitted.gif -coalesce -delete 0--2 fitted-frame.png
"$check_tool" --centre screen.png fitted-frame.png contain ||
  fail "GIF at 1366x768 contain: not the colours under the pixels' centres"
ffmpeg -nostdin -v error -i fitted.y4m -vf 'select=eq(n\,10)' -frames:v 1 -pix_fmt rgb24 \
  -f rawvideo fitted-video.rgb
rgb fitted.png fitted-png.rgb
difference="$(largest_difference fitted-video.rgb fitted-png.rgb)"
[ "$difference" -le 2 ] || fail "Y4M at 1366x768 contain differs from the PNG by up to $difference"

# --gif: 21 frames a wallpaper, as long as the run. By hand, from the pacing rule (the
# poll after tile k waits until floor(k * D / 21) hundredths after the reseed, D = 200 by
# default) and the wait's rule (a new wallpaper when the rounded clock is a multiple of
# 12 s, so the window of mark 12k opens at 12k - 0.50 s): the first wallpaper starts at
# 12:00:01.00 and its 21st tile's poll returns at 12:00:03.00; the wait runs to 12:00:11.50
# (that reading rounds to 43212 = 3601 * 12), where the second starts; its poll after
# tile 21 returns at 12:00:13.50, outside the window, and the third would start when the
# next window opens, at 12:00:23.50. 23.50 - 1.00 = 22.50 s. A frame starts at each
# tile's poll, so the first wallpaper's last frame, from floor(20 * 200 / 21) = 190
# hundredths after its start, lasts until 12:00:11.50.
run --cycles 2 --gif anim.gif --png anim.png
frames="$(giftext anim.gif | grep -c '^Image #')"
[ "$frames" -eq 42 ] || fail "GIF: giftext counts $frames frames, not 42"
delays="$(giftext anim.gif | awk '/DelayTime/ { s += $2 } END { print s }')"
[ "$delays" -eq 2250 ] || fail "GIF: the delays add up to $delays hundredths, not 2250"
gifbuild -d anim.gif >anim.txt || fail "gifbuild -d cannot read the GIF"
grep -qx 'netscape loop 0' anim.txt || fail "GIF: gifbuild finds no endless loop extension"
[ "$(grep -c '^image # ' anim.txt)" -eq 42 ] || fail "GIF: gifbuild counts other than 42 frames"
[ "$(grep -c '^screen map' anim.txt)" -eq 1 ] && ! grep -q '^image map' anim.txt ||
  fail "GIF: not one global colour table alone"
[ "$(identify anim.gif | wc -l)" -eq 42 ] || fail "GIF: identify counts other than 42 frames"
[ "$(identify -format '%T\n' anim.gif | awk '{ s += $1 } END { print s }')" -eq 2250 ] ||
  fail "GIF: identify's delays do not add up to 22.50 s"
"$convert" anim.gif -coalesce +adjoin frame-%02d.png
rgb frame-41.png last-frame.rgb
rgb anim.png last-png.rgb
cmp -s last-frame.rgb last-png.rgb || fail "GIF: the last frame is not the last PNG"
# Ten wallpapers: the same pictures by both ImageMagick's coalescing and gifsicle's
# unoptimizing (every frame made whole), and no larger than gifsicle -O2 makes it.
run --cycles 10 --gif ten.gif
coalesced_matches 3e5f885dfb40396778383083113632b608783fd7af8c38cd2fd5ee6095c3dcf2 ten.gif
gifsicle -U ten.gif -o ten-whole.gif || fail "gifsicle cannot unoptimize the GIF"
[ "$("$convert" ten-whole.gif -depth 8 rgb:- | sha256sum | cut -d' ' -f1)" = \
  3e5f885dfb40396778383083113632b608783fd7af8c38cd2fd5ee6095c3dcf2 ] ||
  fail "GIF: gifsicle's whole frames are not the pictures the frames always showed"
gifsicle -O2 ten.gif -o ten-O2.gif || fail "gifsicle cannot optimize the GIF"
[ "$(stat -c %s ten.gif)" -le "$(stat -c %s ten-O2.gif)" ] ||
  fail "GIF: $(stat -c %s ten.gif) bytes, more than gifsicle -O2's $(stat -c %s ten-O2.gif)"
# With no draw time every poll of a wallpaper comes in one hundredth: one frame each.
# The second wallpaper starts as the window of 12:00:12 opens, at 12:00:11.50; the
# clock stands still while it is drawn, so the window is still open when it ends and
# the third starts at once, in the same hundredth: its frame merges with the second's
# and, the run ending there, lasts no time.
"$exe" --headless --time 12:00:01 --draw-time 0 --cycles 3 --gif whole.gif --png whole.png
[ "$(identify -format '%T ' whole.gif)" = "1050 0 " ] ||
  fail "GIF at draw time 0: delays $(identify -format '%T ' whole.gif), not 1050 0"
"$convert" whole.gif -coalesce -delete 0 -depth 8 rgb:whole-frame.rgb
rgb whole.png whole-png.rgb
cmp -s whole-frame.rgb whole-png.rgb || fail "GIF at draw time 0: the last frame is not the PNG"
run --size 320x240 --gif small.gif --png small.png
"$convert" small.gif -coalesce -delete 0--2 -depth 8 rgb:small-frame.rgb
rgb small.png small-png.rgb
cmp -s small-frame.rgb small-png.rgb || fail "GIF at 320x240: the last frame is not the PNG"

# --y4m: 10.5 s at 25 frames a second, limited range as the header says.
run --y4m video.y4m --png video.png
[ "$(head -n1 video.y4m)" = "YUV4MPEG2 W640 H480 F25:1 Ip A1:1 C444 XCOLORRANGE=LIMITED" ] ||
  fail "Y4M header: $(head -n1 video.y4m | cut -c1-80)"
warnings="$(ffmpeg -nostdin -v warning -f yuv4mpegpipe -i - -f null - <video.y4m 2>&1)" ||
  fail "ffmpeg cannot read the video"
[ -z "$warnings" ] || fail "ffmpeg warns: $warnings"
probe="$(ffprobe -v error -count_frames -show_entries stream=nb_read_frames,color_range,pix_fmt \
  -of default=noprint_wrappers=1 video.y4m)"
[ "$probe" = $'pix_fmt=yuv444p\ncolor_range=tv\nnb_read_frames=263' ] ||
  fail "ffprobe: $(tr '\n' ' ' <<<"$probe") (expected 263 frames, limited range)"
ffmpeg -nostdin -v error -i video.y4m -vf 'select=eq(n\,262)' -frames:v 1 -pix_fmt rgb24 \
  -f rawvideo last-video.rgb
rgb video.png video-png.rgb
difference="$(largest_difference last-video.rgb video-png.rgb)"
[ "$difference" -le 2 ] || fail "Y4M: the last frame differs from the PNG by up to $difference"
# Frame 10 shows 0.40 s into the run: the GIF's frame that starts at or before then.
start=0 index=0
while read -r delay; do
  [ $((start + delay)) -le 40 ] || break
  start=$((start + delay)) index=$((index + 1))
done < <(identify -format '%T\n' anim.gif)
rgb "$(printf 'frame-%02d.png' "$index")" gif-at-40.rgb
ffmpeg -nostdin -v error -i video.y4m -vf 'select=eq(n\,10)' -frames:v 1 -pix_fmt rgb24 \
  -f rawvideo video-at-40.rgb
difference="$(largest_difference video-at-40.rgb gif-at-40.rgb)"
[ "$difference" -le 2 ] || fail "Y4M frame 10 is not the GIF's frame $index (up to $difference)"
"$exe" --headless --time 12:00:01 --fps 10 --y4m - >ten.y4m
header="$(head -n1 ten.y4m)"
[ "$(stat -c %s ten.y4m)" -eq $((${#header} + 1 + 105 * (6 + 3 * 640 * 480))) ] ||
  fail "Y4M at 10 fps: not 105 frames"

# The video recipe of the README, which phones and browsers play: H.264 in 4:2:0,
# tagged as the BT.601 colours it holds, at twice the size so that every screen
# pixel is a square of 2 x 2 with a chroma sample of its own (the area filter takes
# the square's own colour) and the one-pixel specks keep theirs.
recipe='-sws_flags area -c:v libx264 -crf 18 -pix_fmt yuv420p -colorspace smpte170m -movflags +faststart'
grep -A1 -F -- "--size 1280x960 --y4m - |" "$KALEIDOSCOPE_ROOT/README.md" |
  grep -qF -- "ffmpeg -i - $recipe " ||
  fail "the README's video recipe is not the one tried here: --size 1280x960 --y4m - | ffmpeg -i - $recipe"
"$exe" --headless --quiet --time 12:00:20 --size 1280x960 --y4m - |
  ffmpeg -nostdin -v error -i - $recipe recipe.mp4 || fail "the video recipe failed"
probe="$(ffprobe -v error -select_streams v:0 -count_frames \
  -show_entries stream=codec_name,width,height,pix_fmt,color_space,nb_read_frames \
  -of default=noprint_wrappers=1 recipe.mp4)"
for field in codec_name=h264 width=1280 height=960 pix_fmt=yuv420p color_space=smpte170m \
  nb_read_frames=88; do
  grep -qxF "$field" <<<"$probe" || fail "the recipe's video: not $field: $(tr '\n' ' ' <<<"$probe")"
done
# 3.20 s in, the wallpaper stands complete; within 2 % of it (RMSE), where the same
# recipe at 640 x 480 misses it by about 11 %.
"$exe" --headless --quiet --time 12:00:20 --size 1280x960 --png recipe.png
ffmpeg -nostdin -v error -i recipe.mp4 -vf 'select=eq(n\,80)' -frames:v 1 recipe-80.png
error="$(compare -metric RMSE recipe-80.png recipe.png null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p')"
echo "the recipe's video: RMSE $error of the picture"
awk -v e="$error" 'BEGIN { exit !(e != "" && e < 0.02) }' ||
  fail "the recipe's video is $error (RMSE) off the picture"

# Standard output, alone and beside files; never a terminal.
"$exe" --headless --time 12:00:01 --cycles 2 --png - | cmp -s - anim.png ||
  fail "--png - differs from the file"
"$exe" --headless --time 12:00:01 --cycles 2 --png both.png --gif - --y4m both.y4m >both.gif
cmp -s both.gif anim.gif && cmp -s both.png anim.png || fail "combined outputs differ"
# Its first 10.5 s are the one-wallpaper video's.
cmp -s <(head -c "$(stat -c %s video.y4m)" both.y4m) video.y4m ||
  fail "the combined video starts otherwise"
for option in --png --gif --y4m; do
  out="$(script -qec "$exe --headless --time 12:00:01 $option -" /dev/null)"
  code=$?
  [ "$code" -eq 2 ] && grep -q "redirect it" <<<"$out" && ! grep -qa 'PNG\|GIF8\|YUV4' <<<"$out" ||
    fail "$option - on a terminal: exit $code, $out"
done

# Progress: on a terminal's standard error for a long run, erased at the end; never when
# asked for quiet, or when standard error is not a terminal.
long=(--headless --time 12:00:01 --cycles 3000)
script -qec "$exe ${long[*]}" /dev/null >progress.txt
grep -aq 'of 3000 wallpapers, about [0-9]* s left' progress.txt ||
  fail "no progress line: $(tail -c 200 progress.txt | od -c | head -3)"
[ "$(tail -c 4 progress.txt | od -An -tx1 | tr -d ' \n')" = 0d1b5b4b ] ||
  fail "the progress line is not erased at the end"
script -qec "$exe ${long[*]} --quiet" /dev/null >quiet.txt
[ ! -s quiet.txt ] || fail "--quiet still shows: $(head -c 100 quiet.txt)"
"$exe" "${long[@]}" 2>stderr.txt
[ ! -s stderr.txt ] || fail "progress on a standard error that is no terminal"

[ "$failures" -eq 0 ] && echo "exports: every check passed"
exit "$failures"
