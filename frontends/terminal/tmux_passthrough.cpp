#include "frontends/terminal/tmux_passthrough.h"

namespace kaleidoscope {

namespace {

constexpr char kEscape = '\x1b';

}  // namespace

void AppendTmuxPassthrough(std::string_view bytes, std::string& out) {
  while (!bytes.empty()) {
    std::size_t size = bytes.size();
    if (size > kTmuxPieceBytes) {
      size = kTmuxPieceBytes;
      // Split before the last ESC of the piece, unless that would leave it short.
      const std::size_t escape = bytes.rfind(kEscape, size - 1);
      if (escape != std::string_view::npos && escape >= size / 2) size = escape;
    }
    out += "\x1bPtmux;";
    for (const char c : bytes.substr(0, size)) {
      if (c == kEscape) out += kEscape;
      out += c;
    }
    out += "\x1b\\";
    bytes.remove_prefix(size);
  }
}

}  // namespace kaleidoscope
