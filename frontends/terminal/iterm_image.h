// Pictures as iTerm2's inline images: one OSC 1337 sequence carrying a PNG in
// base64, shown at the cursor at the PNG's own pixel size.
//
//   std::string out = "\x1b[H";                      // the picture's top-left cell
//   AppendItermImage(png, 1280, 960, out);
//
// The terminal keeps the picture in the cells it covers, so the next picture
// at the same cell replaces it, and leaving the alternate screen removes it.
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kaleidoscope {

// Appends the sequence that shows `png`, a picture of width_px x height_px, at the
// cursor, and asks the terminal to leave the cursor there.
void AppendItermImage(std::span<const uint8_t> png, int width_px, int height_px, std::string& out);

}  // namespace kaleidoscope
