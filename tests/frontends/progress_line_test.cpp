// The headless run's progress line: what it says, and how wide it is on a
// terminal of the test's own.
#include "frontends/headless/progress_line.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <string>

namespace kaleidoscope {
namespace {

using std::chrono::milliseconds;
using std::chrono::seconds;

TEST(ProgressLine, TheTimeLeftIsTheWallpapersLeftAtThePaceSoFarRoundedUp) {
  struct Case {
    ProgressCounts counts;
    ProgressLine::Clock::duration elapsed;
    std::string text;
  };
  const Case cases[] = {
      {{.wallpapers_done = 0}, seconds(5), "kaleidoscope: 0 of 300 wallpapers, 0 GIF frames"},
      {{.wallpapers_done = 3, .gif_frames = 63},
       seconds(3),
       "kaleidoscope: 3 of 300 wallpapers, 63 GIF frames, about 297 s left"},
      {{.wallpapers_done = 299, .gif_frames = 6000},
       seconds(299),
       "kaleidoscope: 299 of 300 wallpapers, 6000 GIF frames, about 1 s left"},
      {{.wallpapers_done = 100},
       milliseconds(100'100),
       "kaleidoscope: 100 of 300 wallpapers, 0 GIF frames, about 201 s left"},
  };
  const ProgressLine line(/*enabled=*/true, /*wallpapers=*/300, /*gif=*/true, /*video=*/false);
  for (const Case& c : cases) EXPECT_EQ(line.Text(c.counts, c.elapsed), c.text);
  const ProgressLine video(true, 2, false, true);
  EXPECT_EQ(video.Text({.wallpapers_done = 1, .video_frames = 300}, seconds(6)),
            "kaleidoscope: 1 of 2 wallpapers, 300 video frames, about 6 s left");
}

// Standard error on a pseudo-terminal `columns` wide for the line's one redraw.
std::string DrawnOnTerminal(int columns, const ProgressCounts& counts) {
  int master = -1;
  int slave = -1;
  winsize size{};
  size.ws_row = 24;
  size.ws_col = static_cast<unsigned short>(columns);
  if (openpty(&master, &slave, nullptr, nullptr, &size) != 0) return "no pseudo-terminal";
  const int saved_stderr = dup(STDERR_FILENO);
  dup2(slave, STDERR_FILENO);
  ProgressLine line(/*enabled=*/true, /*wallpapers=*/300, /*gif=*/false, /*video=*/false);
  line.Update(counts, ProgressLine::Clock::now() + seconds(5));
  dup2(saved_stderr, STDERR_FILENO);
  close(saved_stderr);
  std::string drawn;
  char bytes[512];
  pollfd output{master, POLLIN, 0};
  while (poll(&output, 1, 100) > 0) {
    const ssize_t count = read(master, bytes, sizeof bytes);
    if (count <= 0) break;
    drawn.append(bytes, static_cast<std::size_t>(count));
  }
  close(slave);
  close(master);
  return drawn;
}

// A line as wide as the terminal would wrap at its last column, and the next redraw,
// which goes back to the start of the line it is on, could not take it back.
TEST(ProgressLine, ALineStopsShortOfTheTerminalsLastColumn) {
  const std::string text = "kaleidoscope: 0 of 300 wallpapers";  // 33 characters
  struct Case {
    int columns;
    std::string shown;
  };
  for (const Case& c : {Case{80, text}, Case{34, text}, Case{33, text.substr(0, 32)},
                        Case{20, text.substr(0, 19)}}) {
    EXPECT_EQ(DrawnOnTerminal(c.columns, {.wallpapers_done = 0}), "\r\x1b[K" + c.shown)
        << c.columns << " columns";
  }
}

}  // namespace
}  // namespace kaleidoscope
