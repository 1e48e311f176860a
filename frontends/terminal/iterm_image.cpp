/*
 * Writes a PNG as one inline image sequence: its arguments, a colon, the base64 data and a closing
 * BEL.
 */
#include "frontends/terminal/iterm_image.h"

#include "frontends/terminal/base64.h"

namespace kaleidoscope {

void AppendItermImage(std::span<const uint8_t> png, int width_px, int height_px, std::string& out) {
  // The size counts the PNG's own bytes, not the longer base64 text.
  out.append("\x1b]1337;File=inline=1;size=").append(std::to_string(png.size()));
  out.append(";width=").append(std::to_string(width_px)).append("px");
  out.append(";height=").append(std::to_string(height_px)).append("px");
  out.append(";preserveAspectRatio=0;doNotMoveCursor=1:");
  AppendBase64(png, out);
  out += '\a';
}

}  // namespace kaleidoscope
