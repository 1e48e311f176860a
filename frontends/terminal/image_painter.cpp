#include "frontends/terminal/image_painter.h"

#include "frontends/terminal/iterm_image.h"
#include "frontends/terminal/kitty_image.h"
#include "frontends/terminal/tmux_passthrough.h"

namespace kaleidoscope {

namespace {

constexpr std::string_view kHome = "\x1b[H";
constexpr std::string_view kClear = "\x1b[0m\x1b[H\x1b[2J";
// The string terminator: it ends a sixel, kitty or iTerm2 sequence, and means nothing
// outside one. A cut after the ESC of a terminator makes it ESC ESC \, which ends the
// sequence too.
constexpr std::string_view kStringTerminator = "\x1b\\";

}  // namespace

ImagePainter::ImagePainter(TerminalGraphics protocol, bool through_tmux, uint32_t kitty_image_id)
    : protocol_(protocol), through_tmux_(through_tmux), kitty_image_id_(kitty_image_id) {}

void ImagePainter::Reset(int scale) {
  scale_ = scale;
  clear_first_ = true;
}

void ImagePainter::Paint(const Screen& screen, const Palette& palette, std::string& out) {
  if (clear_first_) {
    // Half blocks or a picture of another size may be on the screen.
    out += kClear;
    clear_first_ = false;
  }
  image_.assign(kHome);
  switch (protocol_) {
    case TerminalGraphics::kKitty:
      if (!png_encoder_.Encode(screen, palette, scale_, png_)) return;
      AppendKittyImage(png_, kitty_image_id_, image_);
      break;
    case TerminalGraphics::kIterm:
      if (!png_encoder_.Encode(screen, palette, scale_, png_)) return;
      AppendItermImage(png_, kScreenWidth_px * scale_, kScreenHeight_px * scale_, image_);
      break;
    default:
      sixel_encoder_.Append(screen, palette, scale_, image_);
      break;
  }
  if (through_tmux_) {
    // tmux's own cursor goes home too, where the picture starts.
    out += kHome;
    AppendTmuxPassthrough(image_, out);
  } else {
    out += image_;
  }
}

std::string_view ImagePainter::StringEnd() const {
  return through_tmux_ ? kTmuxStringEnd : kStringTerminator;
}

std::string ImagePainter::Removal() const {
  std::string out(StringEnd());
  if (protocol_ == TerminalGraphics::kKitty) {
    std::string remove;
    AppendKittyDelete(kitty_image_id_, remove);
    if (through_tmux_) {
      AppendTmuxPassthrough(remove, out);
    } else {
      out += remove;
    }
  }
  out += kClear;
  return out;
}

}  // namespace kaleidoscope
