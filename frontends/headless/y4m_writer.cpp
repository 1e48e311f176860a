/*
 * Keeps one whole frame in memory, its header and three planes, and writes it out as often as the
 * clock demands. Begin has to come before the first ShowUntil, as the stream header precedes the
 * frames. ShowUntil has Convert bring the changed pixels up to date, then writes the frames that
 * have fallen due. The count of frames written carries over, so each call goes on where the last
 * one stopped.
 */
#include "frontends/headless/y4m_writer.h"

#include <string>
#include <string_view>

#include "frontends/picture/xrgb.h"

namespace kaleidoscope {

namespace {

constexpr std::string_view kFrameHeader = "FRAME\n";

}  // namespace

Y4mWriter::Y4mWriter(OutputFile& file, int width_px, int height_px, int frames_per_second)
    : file_(file),
      width_px_(width_px),
      height_px_(height_px),
      frames_per_second_(frames_per_second),
      frame_(kFrameHeader.size() +
             3 * static_cast<std::size_t>(width_px) * static_cast<std::size_t>(height_px)) {
  kFrameHeader.copy(reinterpret_cast<char*>(frame_.data()), kFrameHeader.size());
}

bool Y4mWriter::Begin() {
  // Progressive, square pixels, no chroma subsampling; the X field is the extension
  // readers take the colour range from.
  const std::string header =
      "YUV4MPEG2 W" + std::to_string(width_px_) + " H" + std::to_string(height_px_) + " F" +
      std::to_string(frames_per_second_) + ":1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
  return file_.Write(header.data(), header.size());
}

bool Y4mWriter::ShowUntil(const ExportPicture& picture, const PixelRect& changed,
                          const Palette& palette, uint64_t end_hundredths) {
  // The frame holds converted colours, not attributes, so a new palette makes all of it stale,
  // whatever `changed` says; the first call fills it the same way.
  if (!converted_ || palette != converted_palette_) {
    for (int a = 0; a < kAttributeCount; ++a) {
      colours_[static_cast<std::size_t>(a)] = LimitedRangeBt601(ToRgb24(palette[a]));
    }
    converted_palette_ = palette;
    converted_ = true;
    Convert(picture, {0, 0, width_px_, height_px_});
  } else if (!changed.empty()) {
    Convert(picture, changed);
  }
  // Frame i is due at i * 100 / fps hundredths: those due before the end number
  // ceil(end * fps / 100).
  const uint64_t fps = static_cast<uint64_t>(frames_per_second_);
  // Rounded up: 120 hundredths at 25 fps give (3000 + 99) / 100 = 30, so frames 0 to 29 are due,
  // the last at 116.
  const uint64_t due = (end_hundredths * fps + 99) / 100;
  for (; frames_written_ < due; ++frames_written_) {
    if (!file_.WriteBlock(frame_.data(), frame_.size(), !frame_changed_)) return false;
    frame_changed_ = false;
  }
  return true;
}

void Y4mWriter::Convert(const ExportPicture& picture, const PixelRect& rect) {
  // Stays set over calls in which no frame falls due, until one is written; otherwise WriteBlock
  // would be told that a changed frame equals the last.
  frame_changed_ = true;
  const std::size_t plane =
      static_cast<std::size_t>(width_px_) * static_cast<std::size_t>(height_px_);
  uint8_t* luma = frame_.data() + kFrameHeader.size();
  uint8_t* blue = luma + plane;
  uint8_t* red = blue + plane;
  const uint8_t* pixels = picture.pixels().data();
  const uint32_t* colours = picture.blends() ? picture.colours().data() : nullptr;
  // Blended colours come in runs and few kinds: the last one converted is kept.
  uint32_t last_colour = 0;
  // Converted up front, so that a first pixel equal to the initial 0 finds its codes here.
  YCbCr last = LimitedRangeBt601(Rgb24Of(last_colour));
  for (int y = rect.top; y < rect.bottom; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * static_cast<std::size_t>(width_px_);
    for (int x = rect.left; x < rect.right; ++x) {
      const std::size_t at = row + static_cast<std::size_t>(x);
      YCbCr c;
      if (colours == nullptr) {
        c = colours_[pixels[at] & 0x0F];
      } else {
        if (colours[at] != last_colour) {
          last_colour = colours[at];
          last = LimitedRangeBt601(Rgb24Of(last_colour));
        }
        c = last;
      }
      luma[at] = c.y;
      blue[at] = c.cb;
      red[at] = c.cr;
    }
  }
}

}  // namespace kaleidoscope
