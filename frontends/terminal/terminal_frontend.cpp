#include "frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <iostream>

#include "frontends/console/cp866.h"
#include "frontends/console/failure_report.h"
#include "frontends/keyboard/pc_keys.h"
#include "frontends/realtime/sleep_before.h"
#include "frontends/terminal/image_scale.h"
#include "frontends/terminal/terminal_keys.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(33);

void WriteToTerminal(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return;
    }
    done += static_cast<std::size_t>(written);
  }
}

bool InputReady() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0;
}

}  // namespace

TerminalFrontend::TerminalFrontend(TerminalSettings settings)
    : settings_(std::move(settings)),
      clock_(settings_.start_hundredths),
      input_is_terminal_(isatty(STDIN_FILENO) != 0),
      colour_mode_(ColourModeFromEnvironment(std::getenv("COLORTERM"))),
      pacer_(kPresentInterval) {}

bool TerminalFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  if (!isatty(STDOUT_FILENO)) {
    std::cerr << settings_.unavailable_reason << '\n' << std::flush;
    return false;
  }
  screen_ = &screen;
  palette_ = &palette;
  session_.emplace();
  StartGraphics();
  Relayout();
  return true;
}

void TerminalFrontend::StartGraphics() {
  graphics_ = settings_.graphics;
  if (graphics_ == TerminalGraphics::kBlocks) return;
  const char* tmux = std::getenv("TMUX");
  through_tmux_ = tmux != nullptr && *tmux != '\0';
  if (input_is_terminal_) {
    const auto deadline = std::chrono::steady_clock::now() + kDetectionLimit;
    if (through_tmux_) {
      ReplyScanner tmux_replies;  // tmux's own answer, which tells only that it has redrawn
      QueryTerminal(STDIN_FILENO, STDOUT_FILENO, kDeviceAttributesQuery, deadline, tmux_replies);
    }
    QueryTerminal(STDIN_FILENO, STDOUT_FILENO, DetectionQuery(through_tmux_), deadline, replies_);
    // Answers that come late are still taken out of the keys.
    awaiting_replies_ = !replies_.replies().device_attributes;
    if (graphics_ == TerminalGraphics::kAuto) {
      graphics_ = ChooseGraphics(replies_.replies(), std::getenv("TERM_PROGRAM"),
                                 std::getenv("LC_TERMINAL"));
    }
  } else if (graphics_ == TerminalGraphics::kAuto) {
    graphics_ = TerminalGraphics::kBlocks;
  }
  if (graphics_ == TerminalGraphics::kBlocks) return;
  image_painter_.emplace(graphics_, through_tmux_);
  session_->WriteBeforeLeaving(image_painter_->Removal());
}

void TerminalFrontend::Relayout() {
  const TerminalSize size = TerminalSession::Size();
  int scale = 0;
  if (image_painter_) {
    if (const auto cell = CellSizeOf(size, replies_.replies())) {
      scale = ImageScale(size.columns, size.rows, *cell);
    } else if (settings_.graphics != TerminalGraphics::kAuto) {
      scale = 1;  // asked for by name, in a terminal that tells no size: the screen's own
    }
  }
  if (scale > 0) {
    image_painter_->Reset(scale);
  } else {
    if (image_scale_ > 0) WriteToTerminal(image_painter_->Removal());
    layout_ = LayoutForTerminal(size.columns, size.rows);
    painter_.Reset(layout_);
  }
  image_scale_ = scale;
  redraw_ = true;
}

void TerminalFrontend::OpenText() { session_.reset(); }

void TerminalFrontend::ShowTextLine(std::string_view cp866) {
  std::cout << Cp866ToUtf8(cp866) << '\n' << std::flush;
}

void TerminalFrontend::PresentIfDue() {
  if (!session_) return;
  if (TerminalSession::TakeResized()) {
    const TerminalSize size = TerminalSession::Size();
    std::string query;
    if (image_painter_ && input_is_terminal_) {
      // tmux would drop a picture sent before it has redrawn the resized pane: wait
      // for its answer. The cell size may have changed with the font: ask again, and
      // lay out once more when the answer comes among the keys.
      if (through_tmux_) query.append(kDeviceAttributesQuery);
      if (size.width_px <= 0 || size.height_px <= 0) query += CellSizeQuery(through_tmux_);
    }
    if (!query.empty()) {
      replies_.AwaitDeviceAttributes();
      awaiting_replies_ = true;
      hold_images_until_ = std::chrono::steady_clock::now() + kDetectionLimit;
      WriteToTerminal(query);
    }
    Relayout();
  }
  if (image_scale_ > 0 && awaiting_replies_ && hold_images_until_ &&
      std::chrono::steady_clock::now() < *hold_images_until_) {
    return;
  }
  hold_images_until_.reset();
  if (!pacer_.ShouldPresent(*screen_, *palette_, redraw_)) return;
  redraw_ = false;
  output_.clear();
  if (image_scale_ > 0) {
    image_painter_->Paint(*screen_, *palette_, output_);
  } else {
    ScaleDownByMajority(*screen_, *palette_, layout_, picture_);
    painter_.Paint(picture_, colour_mode_, output_);
  }
  WriteToTerminal(output_);
}

void TerminalFrontend::ReadTerminalKeys() {
  char bytes[256];
  while (InputReady()) {
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count <= 0) return;
    std::string_view input(bytes, static_cast<std::size_t>(count));
    if (awaiting_replies_) {
      const auto cell = replies_.replies().cell;
      not_replies_.clear();
      replies_.Feed(input, &not_replies_);
      awaiting_replies_ = !replies_.replies().device_attributes;
      if (replies_.replies().cell != cell) Relayout();
      input = not_replies_;
    }
    parsed_.clear();
    ParseTerminalKeys(input, parsed_);
    keys_.insert(keys_.end(), parsed_.begin(), parsed_.end());
  }
}

KeyBytes TerminalFrontend::ReadRedirectedByte() {
  if (!InputReady()) return {};
  char byte = 0;
  ssize_t count = 0;
  do {
    count = read(STDIN_FILENO, &byte, 1);
  } while (count < 0 && errno == EINTR);
  if (count == 0) EndProgramWithCode(0);
  if (count < 0) return {};
  return CharacterKey(static_cast<uint8_t>(byte));
}

KeyBytes TerminalFrontend::PollKey() {
  PresentIfDue();
  if (!input_is_terminal_) return ReadRedirectedByte();
  ReadTerminalKeys();
  if (keys_.empty()) return {};
  const KeyBytes key = keys_.front();
  keys_.pop_front();
  return key;
}

void TerminalFrontend::AwaitUntil(uint32_t hundredths) {
  PresentIfDue();
  if (!keys_.empty()) return;
  const auto wait = SleepBefore(clock_, hundredths, pacer_);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>((wait - seconds).count())};
  pollfd input{STDIN_FILENO, POLLIN, 0};
  // A resize interrupts the wait too, so the new size is drawn at once.
  ppoll(&input, 1, &timeout, nullptr);
}

void TerminalFrontend::ReportFailure(std::string_view message) {
  session_.reset();
  ReportFailureToUser(message);
}

}  // namespace kaleidoscope
