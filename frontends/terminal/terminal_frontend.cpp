#include "frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "frontends/console/cp866.h"
#include "frontends/console/failure_report.h"
#include "frontends/keyboard/pc_keys.h"
#include "frontends/realtime/sleep_before.h"
#include "frontends/terminal/terminal_keys.h"
#include "frontends/terminal/terminal_type.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(33);
constexpr int kExitCodeReadError = 1;
// A hang-up ends a process by SIGHUP, which shells show as 128 + 1.
constexpr int kExitCodeHangUp = 128 + SIGHUP;

// False when the terminal has gone away; another error drops the rest of the frame,
// which the next redraw makes good.
bool WriteToTerminal(const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t written = write(STDOUT_FILENO, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR) continue;
      return errno != EIO;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// What poll says of standard input now, without waiting: 0 when nothing is there.
short InputEvents() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0 ? input.revents : 0;
}

constexpr short kHungUp = POLLHUP | POLLERR;

}  // namespace

TerminalFrontend::TerminalFrontend(TerminalSettings settings)
    : settings_(std::move(settings)),
      clock_(settings_.start_hundredths),
      input_is_terminal_(isatty(STDIN_FILENO) != 0),
      colour_mode_(ColourModeFromEnvironment(std::getenv("COLORTERM"))),
      pacer_(kPresentInterval) {}

std::optional<std::string> TerminalFrontend::TerminalTypeProblem() {
  return kaleidoscope::TerminalTypeProblem(std::getenv("TERM"));
}

bool TerminalFrontend::OpenGraphics(const Screen& screen, const Palette& palette) {
  std::optional<std::string> problem;
  if (!isatty(STDOUT_FILENO)) {
    problem = "standard output is not a terminal";
  } else if (const auto type_problem = TerminalTypeProblem()) {
    problem = "the terminal cannot show the picture (" + *type_problem + ")";
  }
  if (problem) {
    std::cerr << settings_.unavailable_prefix << *problem << '\n' << std::flush;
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
  // A continue cleared the screen, and the terminal may have a new size.
  const bool continued = TerminalSession::TakeContinued();
  if (TerminalSession::TakeResized() || continued) {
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
  if (!WriteToTerminal(output_)) EndAfterHangUp();
}

void TerminalFrontend::ReadTerminalKeys() {
  char bytes[256];
  for (;;) {
    const short events = InputEvents();
    // A terminal that has gone away reads as endless end of input.
    if ((events & kHungUp) != 0) EndAfterHangUp();
    if ((events & POLLIN) == 0) return;
    const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
    if (count < 0) {
      if (errno == EINTR) continue;
      if (errno == EAGAIN) return;
      if (errno == EIO) EndAfterHangUp();
      EndAfterReadError(errno);
    }
    if (count == 0) return;  // raw reads do not wait: someone else took the bytes
    parsed_.clear();
    ParseTerminalKeys(std::string_view(bytes, static_cast<std::size_t>(count)), parsed_);
    keys_.insert(keys_.end(), parsed_.begin(), parsed_.end());
  }
}

KeyBytes TerminalFrontend::ReadRedirectedByte() {
  if (InputEvents() == 0) return {};
  char byte = 0;
  ssize_t count = 0;
  do {
    count = read(STDIN_FILENO, &byte, 1);
  } while (count < 0 && errno == EINTR);
  if (count == 0) EndProgramWithCode(0);
  if (count < 0) {
    if (errno == EAGAIN) return {};
    EndAfterReadError(errno);
  }
  return CharacterKey(static_cast<uint8_t>(byte));
}

void TerminalFrontend::EndAfterReadError(int error) {
  session_.reset();
  std::cerr << "kaleidoscope: cannot read standard input: " << std::strerror(error) << '\n'
            << std::flush;
  EndProgramWithCode(kExitCodeReadError);
}

void TerminalFrontend::EndAfterHangUp() {
  if (session_) session_->Abandon();
  session_.reset();
  EndProgramWithCode(kExitCodeHangUp);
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
  // A resize, stop or continue that comes after the look below still cuts the sleep
  // short: they stay blocked until ppoll waits. A stop also never splits a frame here.
  sigset_t wake_signals;
  sigemptyset(&wake_signals);
  sigaddset(&wake_signals, SIGWINCH);
  sigaddset(&wake_signals, SIGTSTP);
  sigaddset(&wake_signals, SIGCONT);
  sigset_t previous_mask;
  sigprocmask(SIG_BLOCK, &wake_signals, &previous_mask);
  PresentIfDue();
  if (!keys_.empty()) {
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    return;
  }
  const auto wait = SleepBefore(clock_, hundredths, pacer_);
  const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(wait);
  const timespec timeout{static_cast<time_t>(seconds.count()),
                         static_cast<long>((wait - seconds).count())};
  // Standard output is watched too: only it tells that the terminal went away when
  // standard input is redirected.
  pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {STDOUT_FILENO, 0, 0}};
  const int ready = ppoll(watched, session_ ? 2 : 1, &timeout, &previous_mask);
  sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
  if (ready > 0 && session_ && (watched[1].revents & kHungUp) != 0) EndAfterHangUp();
}

void TerminalFrontend::ReportFailure(std::string_view message) {
  session_.reset();
  ReportFailureToUser(message);
}

}  // namespace kaleidoscope
