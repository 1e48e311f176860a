#include "frontends/headless/progress_line.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cmath>

namespace kaleidoscope {

namespace {

constexpr double kShowAfter_s = 1;
constexpr auto kRedrawEvery = std::chrono::milliseconds(100);
// Back to the line's start and clear it: a shorter line leaves nothing of a longer one.
constexpr std::string_view kClearLine = "\r\x1b[K";

double Seconds(ProgressLine::Clock::duration duration) {
  return std::chrono::duration<double>(duration).count();
}

std::size_t TerminalColumns() {
  winsize size{};
  if (ioctl(STDERR_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) return size.ws_col;
  return 80;
}

void WriteAll(std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = write(STDERR_FILENO, text.data(), text.size());
    if (written <= 0) return;  // the line is a courtesy; it never ends the run
    text.remove_prefix(static_cast<std::size_t>(written));
  }
}

}  // namespace

ProgressLine::ProgressLine(bool enabled, int wallpapers, bool gif, bool video)
    : enabled_(enabled), wallpapers_(wallpapers), gif_(gif), video_(video) {}

std::string ProgressLine::Text(const ProgressCounts& counts, Clock::duration elapsed) const {
  std::string text = "kaleidoscope: " + std::to_string(counts.wallpapers_done) + " of " +
                     std::to_string(wallpapers_) + " wallpapers";
  if (gif_) text += ", " + std::to_string(counts.gif_frames) + " GIF frames";
  if (video_) text += ", " + std::to_string(counts.video_frames) + " video frames";
  if (counts.wallpapers_done > 0) {
    const double left =
        Seconds(elapsed) * (wallpapers_ - counts.wallpapers_done) / counts.wallpapers_done;
    text += ", about " + std::to_string(static_cast<int64_t>(std::ceil(left))) + " s left";
  }
  return text;
}

void ProgressLine::Update(const ProgressCounts& counts, Clock::time_point now) {
  if (!enabled_) return;
  if (shown_ && now - last_drawn_ < kRedrawEvery) return;
  const Clock::duration elapsed = now - start_;
  if (!shown_) {
    // The whole run's length as the wallpapers done so far foretell it.
    const double foreseen = counts.wallpapers_done > 0
                                ? Seconds(elapsed) * wallpapers_ / counts.wallpapers_done
                                : Seconds(elapsed);
    if (foreseen <= kShowAfter_s) return;
  }
  std::string text = Text(counts, elapsed);
  // A line longer than the terminal would wrap, and the next redraw could not take it back.
  const std::size_t columns = TerminalColumns();
  if (text.size() >= columns) text.resize(columns - 1);
  line_.assign(kClearLine).append(text);
  WriteAll(line_);
  shown_ = true;
  last_drawn_ = now;
}

void ProgressLine::Erase() {
  if (!shown_) return;
  WriteAll(kClearLine);
  shown_ = false;
}

}  // namespace kaleidoscope
