// PNG encoding for every picture the program makes: indexed colour at the
// fewest bits per pixel that number the palette (1, 2, 4 or 8), each index
// drawn as a square of pixels at a whole scale, or 8-bit RGB.
//
//   PngEncoder encoder;   // keep it: it keeps its row buffer between pictures
//   std::vector<uint8_t> bytes;
//   MemorySink sink(bytes);
//   const auto colours = EightBitColours(palette);
//   PngResult result = encoder.WriteIndexed({.indices = screen.attributes(), .width_px = 640,
//                                            .height_px = 480, .scale = 2, .palette = colours},
//                                           /*zlib_level=*/6, sink);   // 1280 x 960, 4 bits
//   result = encoder.WriteRgb({.rgb = samples, .width_px = 48, .height_px = 48}, sink);
//
// Indexed rows go unfiltered: on the program's wallpapers the Sub, Up, Paeth
// and adaptive filters all made the file larger, since the fewer, longer runs
// of equal bytes are what zlib finds. The caller picks zlib's level, trading
// size for time. RGB rows take libpng's default filters and level.
//
// Nothing is printed: libpng's messages are dropped, and the result says what
// failed. The encoder never throws, running out of memory included.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "frontends/picture/rgb24.h"
#include "frontends/png/png_sink.h"

namespace kaleidoscope {

enum class PngResult {
  kWritten,
  kSinkFailed,     // the sink failed (PngSink::Status::kFailed)
  kOutOfMemory,    // an allocation failed, the encoder's, libpng's or the sink's
  kEncoderFailed,  // libpng refused the picture, or the picture is not as described below
};

// Palette indices, one per byte, row after row.
struct IndexedPicture {
  std::span<const uint8_t> indices{};  // width_px * height_px of them
  int width_px = 0;  // 1 or more, as height_px; scaled, up to 1,000,000 (libpng's limit)
  int height_px = 0;
  int scale = 1;                     // each index becomes a scale x scale square; 1 or more
  std::span<const Rgb24> palette{};  // 1 to 256 colours; only an index's low bits at the
                                     // chosen depth count
};

// Red, green and blue samples, three bytes a pixel, row after row.
struct RgbPicture {
  std::span<const uint8_t> rgb{};  // width_px * height_px * 3 of them
  int width_px = 0;
  int height_px = 0;
};

class PngEncoder {
 public:
  // `picture` at picture.scale times its size, compressed at `zlib_level` (0 to 9).
  // Anything but kWritten may leave part of a file in the sink.
  PngResult WriteIndexed(const IndexedPicture& picture, int zlib_level, PngSink& sink);

  PngResult WriteRgb(const RgbPicture& picture, PngSink& sink);

 private:
  std::vector<uint8_t> row_;  // one packed row of the PNG
};

}  // namespace kaleidoscope
