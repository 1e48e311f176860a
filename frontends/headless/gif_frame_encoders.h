// Compresses a GIF's frames on worker threads, each frame with giflib into
// memory, and gives them back in the order they came, ready to be copied into
// the file between the header and the trailer.
//
//   GifFrameEncoders encoders(*colour_map, width_px, height_px, GifEncoderThreads());
//   if (encoders.Takes(rect)) {
//     if (encoders.full()) ...   // write the oldest out first
//     encoders.Add(first_pixel, stride, rect, delay);   // copies the pixels; never waits
//   }
//   while (const EncodedGifFrame* frame = encoders.Oldest(/*wait=*/true)) {
//     Write(frame->bytes);
//     encoders.ReleaseOldest();
//   }
//
// Compressing is most of the cost of an animation (giflib's LZW looks up a
// hash table for every pixel), and each frame's image is compressed on its
// own, from a fresh code table, so frames can be compressed at once on
// several cores: the bytes are the ones giflib writes for the frame in the
// file itself. The main thread keeps drawing while the workers compress.
//
// Memory stays bounded: a frame is queued only up to kLargestQueuedFrame_px
// pixels (larger ones are for the caller to write itself), and at most
// slots() frames are queued at once, each slot's buffers reused. A worker that
// runs out of memory marks its frame with giflib's E_GIF_ERR_NOT_ENOUGH_MEM; the caller
// reports it. Workers block every signal, so that signals reach the main
// thread, which may hold them off while it registers temporary files.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "frontends/headless/pixel_rect.h"

struct ColorMapObject;
struct GifFileType;

namespace kaleidoscope {

inline constexpr std::size_t kLargestQueuedFrame_px = std::size_t{1} << 20;
inline constexpr int kMostGifEncoderThreads = 4;

// The workers worth starting here: one for each processor the program may run on, up to
// kMostGifEncoderThreads; none with a single processor, where the caller's own thread
// compresses as fast.
int GifEncoderThreads();

// Writes one frame as a GIF holds it: a graphic control extension (left in place under
// the next frame, shown for `delay_hundredths`), the image descriptor of `rect`, and
// the rectangle's pixels, each row `stride` after the last from `first_pixel`. giflib
// masks the pixels to the colour table's bits in place, which leaves attributes 0-15
// as they are. False on giflib's failure, with gif->Error set.
bool PutGifFrame(GifFileType* gif, uint8_t* first_pixel, std::ptrdiff_t stride,
                 const PixelRect& rect, uint32_t delay_hundredths);

struct EncodedGifFrame {
  std::vector<uint8_t> bytes;  // what PutGifFrame writes
  int gif_error = 0;           // giflib's error (E_GIF_ERR_...), 0 if none
};

class GifFrameEncoders {
 public:
  // Starts up to `threads` workers for a GIF of width_px x height_px with `colours` as
  // its global colour table; fewer, down to none, where the system starts no more
  // threads. Throws std::bad_alloc when memory runs out.
  GifFrameEncoders(const ColorMapObject& colours, int width_px, int height_px, int threads);
  ~GifFrameEncoders();
  GifFrameEncoders(const GifFrameEncoders&) = delete;
  GifFrameEncoders& operator=(const GifFrameEncoders&) = delete;

  int threads() const { return static_cast<int>(workers_.size()); }

  // Whether a frame of `rect` is for the workers: there are some, and it is not too large.
  bool Takes(const PixelRect& rect) const;

  std::size_t slots() const { return slots_.size(); }
  std::size_t queued() const { return added_ - released_; }
  bool full() const { return queued() == slots(); }

  // Queues a copy of a frame (as for PutGifFrame) that the encoders take, while not full.
  void Add(const uint8_t* first_pixel, std::ptrdiff_t stride, const PixelRect& rect,
           uint32_t delay_hundredths);

  // The oldest frame queued and not yet released, once compressed: waiting for it if
  // `wait`, else nothing while it is still being compressed. Nothing if none is queued.
  // It stays valid until ReleaseOldest.
  const EncodedGifFrame* Oldest(bool wait);
  void ReleaseOldest();

 private:
  struct Slot {
    std::vector<uint8_t> pixels;  // the rectangle's rows, one after the other
    PixelRect rect;
    uint32_t delay_hundredths = 0;
    EncodedGifFrame encoded;
    bool done = false;
  };
  struct Worker {
    ~Worker();
    GifFileType* gif = nullptr;              // writes into `output`
    std::vector<uint8_t>* output = nullptr;  // nothing while the header is written
    bool out_of_memory = false;
    std::thread thread;
  };

  static int WriteToMemory(GifFileType* gif, const uint8_t* data, int size);
  void Work(Worker& worker);
  void Encode(Worker& worker, Slot& slot);
  void StopWorkers();

  std::vector<std::unique_ptr<Worker>> workers_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable work_added_;
  std::condition_variable work_done_;
  // Frames are numbered in the order they come; frame n goes in slot n % slots().
  uint64_t added_ = 0;     // written by the main thread, with mutex_ held
  uint64_t taken_ = 0;     // by a worker; guarded by mutex_
  uint64_t released_ = 0;  // the main thread's own
  bool stopping_ = false;  // guarded by mutex_
};

}  // namespace kaleidoscope
