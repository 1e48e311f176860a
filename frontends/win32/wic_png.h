// PNG files through Windows Imaging Component, the system's own image
// encoders: an indexed picture at 4 bits per pixel with its 16 colours, as
// the native build's exports are.
//
//   std::vector<uint8_t> file;
//   std::string error;
//   if (!EncodeIndexedPng(attributes, 640, 480, palette, file, error)) Fail(error);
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

}  // namespace kaleidoscope
