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
  const TerminalSize size = TerminalSession::Size();
  layout_ = LayoutForTerminal(size.columns, size.rows);
  painter_.Reset(layout_);
  redraw_ = true;
  return true;
}

void TerminalFrontend::OpenText() { session_.reset(); }

void TerminalFrontend::ShowTextLine(std::string_view cp866) {
  std::cout << Cp866ToUtf8(cp866) << '\n' << std::flush;
}

void TerminalFrontend::PresentIfDue() {
  if (!session_) return;
  if (TerminalSession::TakeResized()) {
    const TerminalSize size = TerminalSession::Size();
    layout_ = LayoutForTerminal(size.columns, size.rows);
    painter_.Reset(layout_);
    redraw_ = true;
  }
  if (!pacer_.ShouldPresent(*screen_, *palette_, redraw_)) return;
  redraw_ = false;
  ScaleDownByMajority(*screen_, *palette_, layout_, picture_);
  output_.clear();
  painter_.Paint(picture_, colour_mode_, output_);
  WriteToTerminal(output_);
}

void TerminalFrontend::ReadTerminalKeys() {
  char bytes[256];
  while (InputReady()) {
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count <= 0) return;
    parsed_.clear();
    ParseTerminalKeys(std::string_view(bytes, static_cast<std::size_t>(count)), parsed_);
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
