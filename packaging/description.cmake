# What the program is and does, in the words every description of it uses: the
# Debian package, the AppStream record, the desktop entry and the manual page's
# name line take them from here, so that they all say the same when it learns
# something new. The paragraphs are plain text, wrapped for the package's
# control file; the AppStream record takes each as a <p>.

set(KALEIDOSCOPE_SUMMARY "fill the screen with hexagonal kaleidoscope wallpapers")

set(KALEIDOSCOPE_ABOUT
"Kaleidoscope covers a 640 × 480, 16-colour screen with hexagonal
kaleidoscopes and makes a new wallpaper at every twelve-second mark of the
clock, swept in tile by tile. Each one starts as a small random picture of
ellipses, boxes and ribbons; a 60-degree wedge of it is drawn six times
around each of 21 tile centres, turned and mirrored, so that the tiles
interlock as six-fold symmetric hexagons. The clock's reading and the random
bits each wallpaper keeps from the one before decide its picture; a run's
first wallpaper always starts from the same bits, so each moment of the day
has a first wallpaper of its own.")

set(KALEIDOSCOPE_WAYS
"It draws in a window, which shows its two credit lines at the end when it
was started from the menu; in a terminal, pixel for pixel where the terminal
shows images (kitty graphics, sixel, iTerm2) and in coloured half blocks
elsewhere; as an XScreenSaver screensaver, which kaleidoscope
--setup-screensaver adds to your list, or for an idle daemon such as
swayidle over every monitor (--saver); as a live wallpaper below every
window (--wallpaper); and without a screen, into a PNG picture, a GIF
animation or a video stream. In a window or a terminal any key ends it.")

# The summary with a capital, for the desktop's and software centres' lists.
string(SUBSTRING "${KALEIDOSCOPE_SUMMARY}" 0 1 first)
string(TOUPPER "${first}" first)
string(SUBSTRING "${KALEIDOSCOPE_SUMMARY}" 1 -1 rest)
set(KALEIDOSCOPE_SUMMARY_TITLE "${first}${rest}")
