// Compresses a GIF's frames on worker threads, each frame with giflib into
// memory, and gives them back in the order they came, ready to be copied into
// the file between the header and the trailer.
//
//   GifFrameEncoders encoders(*colour_map, width_px, height_px, GifEncoderThreads());
//   if (encoders.Takes(rect)) {
//     while (!encoders.HasRoomFor(rect)) ...   // write the oldest out first
//     encoders.Add(first_pixel, stride, rect, delay, transparent_index);   // copies; never waits
//   }
//   while (std::optional<EncodedGifFrame> frame = encoders.Oldest(/*wait=*/true)) {
//     Write(frame->header), Write(frame->image);
//     encoders.ReleaseOldest();
//   }
//
// Compressing is most of the cost of an animation (giflib's LZW looks up a
// hash table for every pixel), and each frame's image is compressed on its
// own, from a fresh code table, so frames can be compressed at once on
// several cores: the bytes are the ones giflib writes for the frame in the
// file itself. The caller keeps drawing while the workers compress, and
// compresses frames itself while it waits for one.
//
// What giflib writes for a frame's pixels depends on those pixels alone, and
// a wallpaper's tiles often change rectangles that come out the same (a tile
// among tiles drawn before it), so a frame with the pixels of a recent one
// takes that one's compressed image, with a header of its own.
//
// Memory stays bounded: a frame is queued only up to kLargestQueuedFrame_px
// pixels (larger ones are for the caller to write itself), and at most
// kMostQueuedFrames frames or kMostQueued_px pixels wait at once. A worker that
// runs out of memory marks its frame with giflib's E_GIF_ERR_NOT_ENOUGH_MEM; the
// caller reports it. Workers block every signal, so that signals reach the main
// thread, which may hold them off while it registers temporary files.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <thread>
#include <vector>

#include "frontends/headless/gif_shown_picture.h"
#include "frontends/picture/pixel_rect.h"

struct ColorMapObject;
struct GifFileType;

namespace kaleidoscope {

inline constexpr std::size_t kLargestQueuedFrame_px = std::size_t{1} << 20;
inline constexpr std::size_t kMostQueued_px = std::size_t{8} << 20;
inline constexpr std::size_t kMostQueuedFrames = 256;
inline constexpr int kMostGifEncoderThreads = 4;

// The workers worth starting here: one for each processor the program may run on, up to
// kMostGifEncoderThreads; none with a single processor, where the caller's own thread
// compresses as fast.
int GifEncoderThreads();

// Writes one frame as a GIF holds it: a graphic control extension (left in place under
// the next frame, shown for `delay_hundredths`, with `transparent_index` as its
// transparent index or kNoTransparentIndex), the image descriptor of `rect`, and
// the rectangle's pixels, each row `stride` after the last from `first_pixel`. giflib
// masks the pixels to the colour table's bits in place, which leaves attributes 0-15
// as they are. False on giflib's failure, with gif->Error set.
bool PutGifFrame(GifFileType* gif, uint8_t* first_pixel, std::ptrdiff_t stride,
                 const PixelRect& rect, uint32_t delay_hundredths, int transparent_index);

// A compressed frame: `header` (the extension, the image descriptor and the code size
// giflib puts with it), then `image`, the compressed pixels, as PutGifFrame writes them;
// valid until the frame is released.
struct EncodedGifFrame {
  std::span<const uint8_t> header;
  std::span<const uint8_t> image;
  int gif_error = 0;  // giflib's error (E_GIF_ERR_...), 0 if none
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

  // Whether a frame of `rect` (one the encoders take) may be queued now; else the
  // oldest must be released first.
  bool HasRoomFor(const PixelRect& rect) const;
  std::size_t queued() const { return static_cast<std::size_t>(added_ - released_); }

  // Queues a copy of a frame (as for PutGifFrame) that the encoders take and have room for.
  void Add(const uint8_t* first_pixel, std::ptrdiff_t stride, const PixelRect& rect,
           uint32_t delay_hundredths, int transparent_index);

  // The oldest frame queued and not yet released, once compressed: if `wait`, after
  // compressing frames no worker has taken yet while it is still being compressed, else
  // nothing while it is. Nothing if none is queued.
  std::optional<EncodedGifFrame> Oldest(bool wait);

  // Drops the frame that Oldest() returned last, whose bytes are then gone, and makes
  // room for another. Only after an Oldest() that returned a frame, once for each; any
  // other call is a fault of the caller, reported as kInternalError.
  void ReleaseOldest();

 private:
  // A frame's pixels and what giflib makes of them, shared by the frames that show the
  // same pixels.
  struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;  // the rectangle's rows, one after the other
    std::vector<uint8_t> bytes;   // the compressed pixels, after the frame's header
  };
  struct Frame {
    PixelRect rect;
    uint32_t delay_hundredths = 0;
    int transparent_index = kNoTransparentIndex;
    std::shared_ptr<Image> image;
    bool compresses_image = false;  // else the image is an earlier frame's
    std::vector<uint8_t> header;
    int gif_error = 0;
    bool done = false;  // guarded by mutex_
  };
  struct Encoder {
    ~Encoder();
    GifFileType* gif = nullptr;              // writes into `output`
    std::vector<uint8_t>* output = nullptr;  // nothing while the screen's header is written
    bool out_of_memory = false;
  };
  struct Worker {
    Encoder encoder;
    std::thread thread;
  };

  static int WriteToMemory(GifFileType* gif, const uint8_t* data, int size);
  // An encoder past the screen's header, ready for frames; false if giflib fails.
  bool Open(Encoder& encoder, int& gif_error) const;
  std::shared_ptr<Image> RecentImageLike(const uint8_t* first_pixel, std::ptrdiff_t stride,
                                         const PixelRect& rect) const;
  Frame& At(uint64_t number) { return frames_[number % frames_.size()]; }
  // The next frame no one has taken, taken; nothing if there is none. With mutex_ held.
  Frame* TakeNext();
  void Finished(Frame& frame);
  void Work(Encoder& encoder);
  void Encode(Encoder& encoder, Frame& frame) const;
  static int Put(Encoder& encoder, Frame& frame, std::vector<uint8_t>* image);
  void StopWorkers();

  std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> colours_;
  int width_px_ = 0;
  int height_px_ = 0;
  std::vector<std::unique_ptr<Worker>> workers_;
  Encoder own_encoder_;  // the caller's, while it waits
  // The images of the last distinct frames queued, the newest last: the main thread's.
  std::deque<std::shared_ptr<Image>> recent_images_;
  std::size_t queued_px_ = 0;  // the main thread's
  std::mutex mutex_;
  std::condition_variable work_added_;
  std::condition_variable work_done_;
  // Frames are numbered in the order they come; frame n waits in frames_[n % size].
  std::vector<Frame> frames_;
  uint64_t added_ = 0;            // written by the main thread with mutex_ held
  uint64_t released_ = 0;         // the main thread's own
  bool oldest_returned_ = false;  // Oldest() returned frame `released_`: the main thread's
  uint64_t taken_ = 0;            // guarded by mutex_
  std::size_t idle_workers_ = 0;  // waiting for a frame; guarded by mutex_
  bool stopping_ = false;         // guarded by mutex_
};

}  // namespace kaleidoscope
