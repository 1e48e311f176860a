// The exact picture of the screen for a terminal that shows images: the whole
// frame in the terminal's protocol at a whole scale, from the top-left cell,
// and through tmux's passthrough when tmux runs in between.
//
//   ImagePainter painter(TerminalGraphics::kKitty, /*through_tmux=*/false, getpid());
//   painter.Reset(2);                       // after start and after every resize
//   std::string out;
//   painter.Paint(screen, palette, out);    // the frame as 1280 x 960 pixels
//   session.WriteBeforeLeaving(painter.Removal());
//
// Inside tmux the pane is taken to start at the outer terminal's top-left cell,
// as a pane alone in its window does; the picture goes there. A kitty image
// bears an id of the program's own, so that two programs in one terminal do not
// replace each other's pictures.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "frontends/terminal/graphics_detection.h"
#include "frontends/terminal/png_image.h"
#include "frontends/terminal/sixel_image.h"
#include "platform/frontend/palette.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

class ImagePainter {
 public:
  // `protocol` is kKitty, kSixel or kIterm; `kitty_image_id` is not 0.
  ImagePainter(TerminalGraphics protocol, bool through_tmux, uint32_t kitty_image_id);

  // Starts over at `scale` (1 or more): the next Paint clears the screen first.
  void Reset(int scale);

  // Appends what shows the frame in place of the last one; nothing more than the
  // clearing if the PNG cannot be made (memory ran out).
  void Paint(const Screen& screen, const Palette& palette, std::string& out);

  // What ends a picture's sequence that a write left cut off, whatever byte it stopped
  // after, and does nothing otherwise.
  std::string_view StringEnd() const;

  // What leaves no picture behind, even one cut off: its sequence ended, the kitty image
  // deleted, the screen cleared.
  std::string Removal() const;

 private:
  TerminalGraphics protocol_;
  bool through_tmux_;
  uint32_t kitty_image_id_;
  int scale_ = 1;
  bool clear_first_ = true;
  ScreenPngEncoder png_encoder_;
  SixelEncoder sixel_encoder_;
  std::vector<uint8_t> png_;
  std::string image_;  // the frame's sequence before it is wrapped for tmux
};

}  // namespace kaleidoscope
