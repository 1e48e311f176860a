/*
 * Asks the terminal what it can show and picks a protocol from the replies. Both query builders
 * put the device attributes request last, so that its answer marks the end of the others.
 * QueryTerminal sends the bytes and feeds what comes back to the scanner, whose replies
 * ChooseGraphics then reads.
 */
#include "frontends/terminal/graphics_detection.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

#include "frontends/console/write_waiting.h"
#include "frontends/terminal/kitty_image.h"
#include "frontends/terminal/tmux_passthrough.h"

namespace kaleidoscope {

namespace {

constexpr std::string_view kCellSize = "\x1b[16t";
constexpr std::string_view kTextArea = "\x1b[14t";

std::string Wrapped(const std::string& query, bool through_tmux) {
  if (!through_tmux) return query;
  std::string out;
  AppendTmuxPassthrough(query, out);
  return out;
}

}  // namespace

std::string DetectionQuery(bool through_tmux) {
  std::string query(KittyQuery());
  query.append(kCellSize).append(kTextArea).append(kDeviceAttributesQuery);
  return Wrapped(query, through_tmux);
}

std::string CellSizeQuery(bool through_tmux) {
  return Wrapped(std::string(kCellSize).append(kDeviceAttributesQuery), through_tmux);
}

void QueryTerminal(int input_fd, int output_fd, std::string_view query,
                   std::chrono::steady_clock::time_point deadline, ReplyScanner& scanner,
                   std::string& keys) {
  using Clock = std::chrono::steady_clock;
  scanner.AwaitDeviceAttributes();
  if (!WriteWaiting(output_fd, query.data(), query.size(), kTerminalStall_ms)) return;
  char bytes[512];
  while (!scanner.replies().device_attributes) {
    // Worked out anew each round, so a stream of typed keys cannot stretch the wait past the
    // deadline. Rounding up keeps a last 0.3 ms as 1 rather than 0, which would end the wait
    // early.
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return;
    pollfd input{input_fd, POLLIN, 0};
    const int ready = poll(&input, 1, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    // Zero means that the time ran out; the scanner keeps whatever answers had come.
    if (ready <= 0) return;
    const ssize_t count = read(input_fd, bytes, sizeof bytes);
    if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    // Zero bytes is the end of the input, which poll would report as ready again and again.
    if (count <= 0) return;
    scanner.Feed(std::string_view(bytes, static_cast<std::size_t>(count)), Clock::now(), keys);
  }
}

TerminalGraphics ChooseGraphics(const TerminalReplies& replies, const char* term_program,
                                const char* lc_terminal) {
  // Without the closing answer the replies may be incomplete, so not even a kitty answer is acted
  // on.
  if (!replies.device_attributes) return TerminalGraphics::kBlocks;
  if (replies.kitty_graphics) return TerminalGraphics::kKitty;
  const std::string_view program = term_program != nullptr ? term_program : "";
  const std::string_view terminal = lc_terminal != nullptr ? lc_terminal : "";
  // Checked before sixel, so a terminal named here gets kIterm even when it lists sixel as well.
  if (program == "iTerm.app" || program == "WezTerm" || terminal == "iTerm2") {
    return TerminalGraphics::kIterm;
  }
  if (replies.sixel) return TerminalGraphics::kSixel;
  return TerminalGraphics::kBlocks;
}

}  // namespace kaleidoscope
