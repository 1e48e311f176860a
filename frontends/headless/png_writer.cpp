#include "frontends/headless/png_writer.h"

#include <array>
#include <new>
#include <vector>

#include "frontends/picture/palette_indices.h"
#include "frontends/picture/xrgb.h"
#include "frontends/png/png_encoder.h"

namespace kaleidoscope {

namespace {

// Measured on six wallpapers, 640 x 480, this machine: 4 bits without filters
// at zlib's level 6 write a wallpaper in 1.4 ms and 10.8 KB, where 8 bits took
// 6.7 ms and 31 KB; levels 1/3/5/6/7/8/9 took 0.67/0.84/0.94/1.41/1.57/2.64/
// 3.94 ms for 21.3/18.9/13.1/10.8/10.5/10.1/9.8 KB. Level 6 is the knee.
constexpr int kCompressionLevel = 6;

class FileSink final : public PngSink {
 public:
  explicit FileSink(OutputFile& file) : file_(file) {}
  // The file keeps the cause of a failure.
  Status Write(const uint8_t* data, std::size_t size) override {
    return file_.Write(data, size) ? Status::kTaken : Status::kFailed;
  }

 private:
  OutputFile& file_;
};

// The encoder's result as WritePng's.
bool Written(OutputFile& file, PngResult result) {
  if (result == PngResult::kWritten) return true;
  if (result == PngResult::kOutOfMemory) throw std::bad_alloc();
  // A failed write has failed the file already, with its cause.
  return file.Fail("the PNG encoder failed");
}

}  // namespace

bool WritePng(OutputFile& file, const Screen& screen, const Palette& palette) {
  const auto colours = EightBitColours(palette);
  FileSink sink(file);
  PngEncoder encoder;
  return Written(file, encoder.WriteIndexed({.indices = screen.attributes(),
                                             .width_px = kScreenWidth_px,
                                             .height_px = kScreenHeight_px,
                                             .palette = colours},
                                            kCompressionLevel, sink));
}

bool WritePng(OutputFile& file, const ExportPicture& picture, const Palette& palette) {
  const auto colours = EightBitColours(palette);
  const int width = picture.layout().width_px;
  const int height = picture.layout().height_px;
  FileSink sink(file);
  PngEncoder encoder;
  PngResult result = PngResult::kWritten;
  if (!picture.blends()) {
    result = encoder.WriteIndexed(
        {.indices = picture.pixels(), .width_px = width, .height_px = height, .palette = colours},
        kCompressionLevel, sink);
  } else if (const auto indices = PaletteIndicesOf(picture.colours(), colours)) {
    result = encoder.WriteIndexed(
        {.indices = *indices, .width_px = width, .height_px = height, .palette = colours},
        kCompressionLevel, sink);
  } else {
    std::vector<uint8_t> rgb(picture.colours().size() * 3);
    for (std::size_t i = 0; i < picture.colours().size(); ++i) {
      const Rgb24 c = Rgb24Of(picture.colours()[i]);
      rgb[3 * i] = c.red;
      rgb[3 * i + 1] = c.green;
      rgb[3 * i + 2] = c.blue;
    }
    result = encoder.WriteRgb({.rgb = rgb, .width_px = width, .height_px = height}, sink);
  }
  return Written(file, result);
}

}  // namespace kaleidoscope
