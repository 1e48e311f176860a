#include "frontends/headless/y4m_writer.h"

#include <string>
#include <string_view>

namespace kaleidoscope {

namespace {

constexpr std::string_view kFrameHeader = "FRAME\n";

}  // namespace

Y4mWriter::Y4mWriter(OutputFile& file, const ExportLayout& layout, int frames_per_second)
    : file_(file),
      layout_(layout),
      frames_per_second_(frames_per_second),
      frame_(kFrameHeader.size() + 3 * static_cast<std::size_t>(layout.width_px) *
                                       static_cast<std::size_t>(layout.height_px)) {
  kFrameHeader.copy(reinterpret_cast<char*>(frame_.data()), kFrameHeader.size());
}

bool Y4mWriter::Begin() {
  // Progressive, square pixels, no chroma subsampling; the X field is the extension
  // readers take the colour range from.
  const std::string header =
      "YUV4MPEG2 W" + std::to_string(layout_.width_px) + " H" + std::to_string(layout_.height_px) +
      " F" + std::to_string(frames_per_second_) + ":1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
  return file_.Write(header.data(), header.size());
}

bool Y4mWriter::ShowUntil(const ExportPicture& picture, const PixelRect& changed,
                          const Palette& palette, uint64_t end_hundredths) {
  if (!converted_ || palette != converted_palette_) {
    for (int a = 0; a < kAttributeCount; ++a) {
      colours_[static_cast<std::size_t>(a)] = LimitedRangeBt601(ToRgb24(palette[a]));
    }
    converted_palette_ = palette;
    converted_ = true;
    Convert(picture, {0, 0, layout_.width_px, layout_.height_px});
  } else if (!changed.empty()) {
    Convert(picture, changed);
  }
  // Frame i is due at i * 100 / fps hundredths: those due before the end number
  // ceil(end * fps / 100).
  const uint64_t fps = static_cast<uint64_t>(frames_per_second_);
  const uint64_t due = (end_hundredths * fps + 99) / 100;
  for (; frames_written_ < due; ++frames_written_) {
    if (!file_.WriteBlock(frame_.data(), frame_.size(), !frame_changed_)) return false;
    frame_changed_ = false;
  }
  return true;
}

void Y4mWriter::Convert(const ExportPicture& picture, const PixelRect& rect) {
  frame_changed_ = true;
  const std::size_t plane =
      static_cast<std::size_t>(layout_.width_px) * static_cast<std::size_t>(layout_.height_px);
  uint8_t* luma = frame_.data() + kFrameHeader.size();
  uint8_t* blue = luma + plane;
  uint8_t* red = blue + plane;
  const uint8_t* pixels = picture.pixels().data();
  for (int y = rect.top; y < rect.bottom; ++y) {
    const std::size_t row =
        static_cast<std::size_t>(y) * static_cast<std::size_t>(layout_.width_px);
    for (int x = rect.left; x < rect.right; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      const YCbCr& c = colours_[pixels[at] & 0x0F];
      luma[at] = c.y;
      blue[at] = c.cb;
      red[at] = c.cr;
    }
  }
}

}  // namespace kaleidoscope
