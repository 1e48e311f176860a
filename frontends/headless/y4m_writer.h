// Writes the run as an uncompressed YUV4MPEG2 video stream, for video tools:
// whole frames at a fixed rate of the virtual clock, 4:4:4, BT.601 limited
// range (stated in the header, so that readers do not take it for full range).
//
//   Y4mWriter video(file, 1920, 1080, /*frames_per_second=*/25);
//   video.Begin();
//   video.ShowUntil(picture, changed, palette, 120);   // frames at 0, 0.04 ... 1.16 s
//
// Frame i shows the picture as it stands i / fps seconds after the run's
// start, in its blended colours where it has them (ExportPicture::blends()). Every frame is written
// in full, as the format wants, so a picture that stands still for a second costs fps frames of
// output but no more work than copying it out.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "frontends/headless/output_file.h"
#include "frontends/headless/video_colour.h"
#include "frontends/picture/export_limits.h"
#include "frontends/picture/export_picture.h"

namespace kaleidoscope {

class Y4mWriter {
 public:
  // Frames of width_px x height_px, the pictures' size; `frames_per_second` from
  // kLowestFrameRate to kHighestFrameRate.
  Y4mWriter(OutputFile& file, int width_px, int height_px, int frames_per_second);

  // Writes the stream header; false if the file failed.
  bool Begin();

  // Writes every frame due before `end_hundredths` after the run's start that is not
  // written yet, showing `picture` through `palette`; `changed` is what changed in
  // the picture since the last call. False if the file failed.
  bool ShowUntil(const ExportPicture& picture, const PixelRect& changed, const Palette& palette,
                 uint64_t end_hundredths);

  uint64_t frames_written() const { return frames_written_; }

 private:
  void Convert(const ExportPicture& picture, const PixelRect& rect);

  OutputFile& file_;
  int width_px_;
  int height_px_;
  int frames_per_second_;
  // "FRAME\n", then the Y', Cb and Cr planes: one write per frame.
  std::vector<uint8_t> frame_;
  std::array<YCbCr, kAttributeCount> colours_{};
  Palette converted_palette_;
  bool converted_ = false;
  bool frame_changed_ = true;  // since the frame was last written
  uint64_t frames_written_ = 0;
};

}  // namespace kaleidoscope
