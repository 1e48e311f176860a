// Writes the run as a looping animated GIF: the 16 colours as its global
// palette, the first frame whole, each later one as the rectangle that
// changed, left in place under the next, each shown for its own delay; inside
// the rectangle, the pixels that stay as they were are transparent
// (gif_shown_picture.h).
//
//   GifWriter gif(file);
//   gif.AddFrame(picture, changed, palette, 9);   // shown for 0.09 s
//   ...
//   gif.Finish();                                 // the trailer; then commit the file
//
// A GIF's delays count hundredths, the virtual clock's unit, so the animation
// lasts exactly as long as the run it shows. Frames are compressed on worker
// threads while the program draws on (gif_frame_encoders.h) and written in
// order, so the file holds the same bytes as one compressed frame after frame;
// a frame too large to queue is compressed in place, once those before it are
// written. When memory runs out, the calls throw std::bad_alloc, as every
// allocation does.
#pragma once

#include <cstdint>
#include <memory>

#include "frontends/headless/gif_frame_encoders.h"
#include "frontends/headless/gif_shown_picture.h"
#include "frontends/headless/output_file.h"
#include "frontends/picture/export_picture.h"

namespace kaleidoscope {

class GifWriter {
 public:
  // `encoder_threads` workers compress the frames; with none, each frame is compressed
  // as it comes.
  explicit GifWriter(OutputFile& file, int encoder_threads = GifEncoderThreads())
      : file_(file), encoder_threads_(encoder_threads) {}
  ~GifWriter();
  GifWriter(const GifWriter&) = delete;
  GifWriter& operator=(const GifWriter&) = delete;

  // Appends `picture` (of which `changed` is what changed since the last frame) shown for
  // `delay_hundredths`, 0 to 65535. The first frame also starts the file, with the palette
  // as the global colour table: the program sets its colours before it shows anything,
  // and keeps them. False, with the file failed, on a failure (a frame's own may come
  // with a later call).
  bool AddFrame(const ExportPicture& picture, const PixelRect& changed, const Palette& palette,
                uint32_t delay_hundredths);

  // Ends the file; false, with the file failed, on a failure or without any frame.
  bool Finish();

  uint64_t frames_written() const { return frames_written_; }

 private:
  bool Start(const ExportPicture& picture, const Palette& palette);
  // Writes out the compressed frames at the front of the queue that are done, and, waiting
  // for them, as many more as leave at most `most_queued` frames queued.
  bool WriteEncodedFrames(std::size_t most_queued);
  bool Failed(int gif_error);

  OutputFile& file_;
  int encoder_threads_;
  GifFileType* gif_ = nullptr;
  std::unique_ptr<GifFrameEncoders> encoders_;
  GifShownPicture shown_;
  uint64_t frames_written_ = 0;
};

}  // namespace kaleidoscope
