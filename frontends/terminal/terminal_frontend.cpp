#include "frontends/terminal/terminal_frontend.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>

#include "frontends/console/cp866.h"
#include "frontends/console/failure_report.h"
#include "frontends/console/signals_held.h"
#include "frontends/console/write_waiting.h"
#include "frontends/keyboard/pc_keys.h"
#include "frontends/realtime/sleep_before.h"
#include "frontends/terminal/image_scale.h"
#include "frontends/terminal/terminal_database.h"
#include "frontends/terminal/terminal_keys.h"
#include "frontends/terminal/terminal_type.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

constexpr auto kPresentInterval = std::chrono::milliseconds(33);
// A hang-up ends a process by SIGHUP, which shells show as 128 + 1.
constexpr int kExitCodeHangUp = 128 + SIGHUP;

// What poll says of standard input now, without waiting: 0 when nothing is there.
short InputEvents() {
  pollfd input{STDIN_FILENO, POLLIN, 0};
  return poll(&input, 1, 0) > 0 ? input.revents : 0;
}

constexpr short kHungUp = POLLHUP | POLLERR;

// What may stop the program, or continue it: held off while bytes go to the terminal.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGTSTP);
  sigaddset(&signals, SIGCONT);
  return signals;
}

}  // namespace

TerminalFrontend::TerminalFrontend(TerminalSettings settings)
    : settings_(std::move(settings)),
      clock_(settings_.start_hundredths),
      input_is_terminal_(isatty(STDIN_FILENO) != 0),
      colour_mode_(ColourModeFromEnvironment(std::getenv("COLORTERM"),
                                             ColoursOfTerminal(std::getenv("TERM")))),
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
    // Keys typed while the terminal is asked come first, in the order typed.
    std::string keys;
    if (through_tmux_) {
      // tmux's own answer, which tells only that it has redrawn.
      QueryTerminal(STDIN_FILENO, STDOUT_FILENO, kDeviceAttributesQuery, deadline, replies_, keys);
      replies_.ForgetReplies();
    }
    QueryTerminal(STDIN_FILENO, STDOUT_FILENO, DetectionQuery(through_tmux_), deadline, replies_,
                  keys);
    TakeKeys(keys);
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
  image_painter_.emplace(graphics_, through_tmux_, static_cast<uint32_t>(getpid()));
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

void TerminalFrontend::OpenText(const TextScreen&) { session_.reset(); }

void TerminalFrontend::ShowTextLine(std::string_view cp866) {
  // Written as the pictures are, so that a terminal slow to read still gets the line.
  std::cout << std::flush;
  const std::string line = Cp866ToUtf8(cp866) + '\n';
  WriteWaiting(STDOUT_FILENO, line.data(), line.size(), kTerminalStall_ms);
}

void TerminalFrontend::WriteToTerminal(std::string_view bytes) {
  // A stop waits until the bytes are out: a continue then draws everything anew, and the
  // rest of a sequence the stop cut off would reach the terminal as text.
  const SignalsHeld held(StopSignals());
  if (WriteWaiting(STDOUT_FILENO, bytes.data(), bytes.size(), kTerminalStall_ms)) return;
  if (errno == EIO) EndAfterHangUp();
  if (image_painter_) {
    const std::string_view end = image_painter_->StringEnd();
    if (!WriteWaiting(STDOUT_FILENO, end.data(), end.size(), kTerminalStall_ms) && errno == EIO) {
      EndAfterHangUp();
    }
  }
  if (image_scale_ == 0) painter_.Reset(layout_);
  redraw_ = true;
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
  ReadAvailableKeys();
  // Only once nothing more has come: what was kept of an answer is keys after all.
  ExpireKeptBytes();
}

void TerminalFrontend::ReadAvailableKeys() {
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
    const std::string_view input(bytes, static_cast<std::size_t>(count));
    if (awaiting_replies_ || replies_.KeepsBytes()) {
      const auto cell = replies_.replies().cell;
      not_replies_.clear();
      replies_.Feed(input, std::chrono::steady_clock::now(), not_replies_);
      awaiting_replies_ = awaiting_replies_ && !replies_.replies().device_attributes;
      if (replies_.replies().cell != cell) Relayout();
      TakeKeys(not_replies_);
    } else {
      TakeKeys(input);
    }
  }
}

void TerminalFrontend::TakeKeys(std::string_view bytes) {
  parsed_.clear();
  ParseTerminalKeys(bytes, parsed_);
  keys_.insert(keys_.end(), parsed_.begin(), parsed_.end());
}

void TerminalFrontend::ExpireKeptBytes() {
  if (!replies_.ExpiresAt()) return;
  not_replies_.clear();
  replies_.Expire(std::chrono::steady_clock::now(), not_replies_);
  if (!not_replies_.empty()) TakeKeys(not_replies_);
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
  EndProgramWithCode(kExitCodeCannotGoOn);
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
  // short: they stay blocked until ppoll waits.
  sigset_t wake_signals = StopSignals();
  sigaddset(&wake_signals, SIGWINCH);
  sigset_t previous_mask;
  sigprocmask(SIG_BLOCK, &wake_signals, &previous_mask);
  PresentIfDue();
  if (!keys_.empty()) {
    sigprocmask(SIG_SETMASK, &previous_mask, nullptr);
    return;
  }
  auto wait = SleepBefore(clock_, hundredths, pacer_);
  // Kept bytes of an answer become keys when nothing continues them: wake to see.
  if (const auto expires = replies_.ExpiresAt()) {
    const auto until =
        std::chrono::ceil<std::chrono::nanoseconds>(*expires - std::chrono::steady_clock::now());
    wait = std::clamp(until, std::chrono::nanoseconds(0), wait);
  }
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
