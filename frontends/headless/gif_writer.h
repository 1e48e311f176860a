// Writes the run as a looping animated GIF: the 16 colours as its global
// palette, the first frame whole, each later one as the rectangle that
// changed, left in place under the next, each shown for its own delay.
//
//   GifWriter gif(file);
//   gif.AddFrame(picture, changed, palette, 9);   // shown for 0.09 s
//   ...
//   gif.Finish();                                 // the trailer; then commit the file
//
// A GIF's delays count hundredths, the virtual clock's unit, so the animation
// lasts exactly as long as the run it shows. When memory runs out, the calls
// throw std::bad_alloc, as every allocation does.
#pragma once

#include <cstdint>

#include "frontends/headless/export_picture.h"
#include "frontends/headless/output_file.h"

struct GifFileType;

namespace kaleidoscope {

class GifWriter {
 public:
  explicit GifWriter(OutputFile& file) : file_(file) {}
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Appends `picture` (of which `changed` is what changed since the last frame) shown for
  // `delay_hundredths`, 0 to 65535. The first frame also starts the file, with the palette
  // as the global colour table: the program sets its colours before it shows anything,
  // and keeps them. False, with the file failed, on a failure.
  bool AddFrame(const ExportPicture& picture, const PixelRect& changed, const Palette& palette,
                uint32_t delay_hundredths);

  // Ends the file; false, with the file failed, on a failure or without any frame.
  bool Finish();

  uint64_t frames_written() const { return frames_written_; }

 private:
  bool Start(const ExportPicture& picture, const Palette& palette);
  bool Failed(int gif_error);

  OutputFile& file_;
  GifFileType* gif_ = nullptr;
  uint64_t frames_written_ = 0;
};

}  // namespace kaleidoscope
