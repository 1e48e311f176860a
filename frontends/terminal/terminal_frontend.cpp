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
#include "frontends/terminal/image_scale.h"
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
bool WriteToTerminal(std::string_view bytes) {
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
    if (image_scale_ > 0 && !WriteToTerminal(image_painter_->Removal())) EndAfterHangUp();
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
  // A continue cleared the screen, and the terminal may have a new size.
  const bool continued = TerminalSession::TakeContinued();
  if (TerminalSession::TakeResized() || continued) {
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
      if (!WriteToTerminal(query)) EndAfterHangUp();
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
