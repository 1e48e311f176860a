// PNG files through Windows Imaging Component, the system's own image
// encoders, in the native build's two forms: an indexed picture at 4 bits per
// pixel with its 16 colours, or 8-bit RGB where a picture has other colours.
//
//   std::vector<uint8_t> file;
//   std::string error;
//   if (!EncodeIndexedPng(attributes, 640, 480, palette, file, error)) Fail(error);
//   if (!EncodeRgbPng(xrgb, 1920, 1080, file, error)) Fail(error);
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/frontend/palette.h"

namespace kaleidoscope {

// `attributes` holds width_px * height_px values 0 to 15, row by row. False, with the
// failing step and the system's message in `error`, if the encoder fails.
bool EncodeIndexedPng(std::span<const uint8_t> attributes, int width_px, int height_px,
                      const Palette& palette, std::vector<uint8_t>& file, std::string& error);

// `xrgb` holds width_px * height_px XRGB8888 colours, row by row; fails as above.
bool EncodeRgbPng(std::span<const uint32_t> xrgb, int width_px, int height_px,
                  std::vector<uint8_t>& file, std::string& error);

}  // namespace kaleidoscope
