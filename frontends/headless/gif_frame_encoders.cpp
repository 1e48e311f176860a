#include "frontends/headless/gif_frame_encoders.h"

#include <gif_lib.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

// Enough to find the tiles of a wallpaper that come out like one before them.
constexpr std::size_t kRecentImages = 16;

// Blocks every signal in the calling thread while it lives; threads started meanwhile
// keep the mask.
class AllSignalsBlocked {
 public:
  AllSignalsBlocked() {
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &previous_);
  }
  ~AllSignalsBlocked() { pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
  AllSignalsBlocked(const AllSignalsBlocked&) = delete;
  AllSignalsBlocked& operator=(const AllSignalsBlocked&) = delete;

 private:
  sigset_t previous_;
};

std::size_t PixelsOf(const PixelRect& rect) {
  return static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height());
}

// The extension and the image descriptor, after which giflib compresses from scratch.
bool PutGifFrameHeader(GifFileType* gif, const PixelRect& rect, uint32_t delay_hundredths,
                       int transparent_index) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(delay_hundredths);
  control.TransparentColor = transparent_index;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  return EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) ==
             GIF_OK &&
         EGifPutImageDesc(gif, rect.left, rect.top, rect.width(), rect.height(), false, nullptr) ==
             GIF_OK;
}

bool PutGifPixels(GifFileType* gif, uint8_t* first_pixel, std::ptrdiff_t stride,
                  const PixelRect& rect) {
  for (int y = 0; y < rect.height(); ++y) {
    if (EGifPutLine(gif, first_pixel + y * stride, rect.width()) != GIF_OK) return false;
  }
  return true;
}

}  // namespace

int GifEncoderThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return processors <= 1 ? 0 : std::min(processors, kMostGifEncoderThreads);
}

bool PutGifFrame(GifFileType* gif, uint8_t* first_pixel, std::ptrdiff_t stride,
                 const PixelRect& rect, uint32_t delay_hundredths, int transparent_index) {
  return PutGifFrameHeader(gif, rect, delay_hundredths, transparent_index) &&
         PutGifPixels(gif, first_pixel, stride, rect);
}

GifFrameEncoders::GifFrameEncoders(const ColorMapObject& colours, int width_px, int height_px,
                                   int threads)
    : colours_(GifMakeMapObject(colours.ColorCount, colours.Colors), GifFreeMapObject),
      width_px_(width_px),
      height_px_(height_px),
      frames_(kMostQueuedFrames) {
  if (colours_ == nullptr) throw std::bad_alloc();
  int error = 0;
  if (!Open(own_encoder_, error)) {
    if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
    return;  // no workers: the caller compresses each frame itself
  }
  for (int i = 0; i < threads; ++i) {
    auto worker = std::make_unique<Worker>();
    if (!Open(worker->encoder, error)) {
      if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
      break;
    }
    workers_.push_back(std::move(worker));
  }
  std::size_t started = 0;
  {
    const AllSignalsBlocked blocked;
    try {
      for (; started < workers_.size(); ++started) {
        Encoder& encoder = workers_[started]->encoder;
        workers_[started]->thread = std::thread([this, &encoder] { Work(encoder); });
      }
    } catch (const std::system_error&) {
      // The system starts no more threads (a limit on processes or on the address space
      // reached): those started do the work.
    } catch (...) {
      StopWorkers();
      throw;
    }
  }
  workers_.resize(started);
}

// Each encoder's stream begins as the file does, with the screen and its colours, which
// giflib wants before any image; what that writes is dropped.
bool GifFrameEncoders::Open(Encoder& encoder, int& gif_error) const {
  encoder.gif = EGifOpen(&encoder, WriteToMemory, &gif_error);
  if (encoder.gif == nullptr) return false;
  if (EGifPutScreenDesc(encoder.gif, width_px_, height_px_, 8, 0, colours_.get()) != GIF_OK) {
    gif_error = encoder.gif->Error;
    return false;
  }
  return true;
}

GifFrameEncoders::Encoder::~Encoder() {
  output = nullptr;
  if (gif != nullptr) EGifCloseFile(gif, nullptr);
}

GifFrameEncoders::~GifFrameEncoders() { StopWorkers(); }

void GifFrameEncoders::StopWorkers() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  work_added_.notify_all();
  for (const std::unique_ptr<Worker>& worker : workers_) {
    if (worker->thread.joinable()) worker->thread.join();
  }
}

bool GifFrameEncoders::Takes(const PixelRect& rect) const {
  return !workers_.empty() && PixelsOf(rect) <= kLargestQueuedFrame_px;
}

bool GifFrameEncoders::HasRoomFor(const PixelRect& rect) const {
  return queued() == 0 ||
         (queued() < frames_.size() && queued_px_ + PixelsOf(rect) <= kMostQueued_px);
}

std::shared_ptr<GifFrameEncoders::Image> GifFrameEncoders::RecentImageLike(
    const uint8_t* first_pixel, std::ptrdiff_t stride, const PixelRect& rect) const {
  const auto width = static_cast<std::size_t>(rect.width());
  for (auto image = recent_images_.rbegin(); image != recent_images_.rend(); ++image) {
    if ((*image)->width != rect.width() || (*image)->height != rect.height()) continue;
    int y = 0;
    while (y < rect.height() &&
           std::memcmp((*image)->pixels.data() + y * width, first_pixel + y * stride, width) == 0) {
      ++y;
    }
    if (y == rect.height()) return *image;
  }
  return nullptr;
}

void GifFrameEncoders::Add(const uint8_t* first_pixel, std::ptrdiff_t stride, const PixelRect& rect,
                           uint32_t delay_hundredths, int transparent_index) {
  std::shared_ptr<Image> image = RecentImageLike(first_pixel, stride, rect);
  const bool compresses_image = image == nullptr;
  if (compresses_image) {
    image = std::make_shared<Image>();
    image->width = rect.width();
    image->height = rect.height();
    const auto width = static_cast<std::size_t>(rect.width());
    image->pixels.resize(PixelsOf(rect));
    for (int y = 0; y < rect.height(); ++y) {
      std::memcpy(image->pixels.data() + y * width, first_pixel + y * stride, width);
    }
    if (recent_images_.size() == kRecentImages) recent_images_.pop_front();
    recent_images_.push_back(image);
    queued_px_ += PixelsOf(rect);
  }
  // The frame's place was released, so no worker holds it.
  Frame& frame = At(added_);
  frame.rect = rect;
  frame.delay_hundredths = delay_hundredths;
  frame.transparent_index = transparent_index;
  frame.image = std::move(image);
  frame.compresses_image = compresses_image;
  frame.header.clear();
  bool wake = false;
  {
    const std::lock_guard lock(mutex_);
    frame.done = false;
    ++added_;
    // A worker that is compressing takes the next frame when it is done; another one
    // is woken (a system call) only for frames that would otherwise wait.
    wake = idle_workers_ > 0 && added_ - taken_ > workers_.size() - idle_workers_;
  }
  if (wake) work_added_.notify_one();
}

GifFrameEncoders::Frame* GifFrameEncoders::TakeNext() {
  return taken_ < added_ ? &At(taken_++) : nullptr;
}

void GifFrameEncoders::Finished(Frame& frame) {
  frame.done = true;
  work_done_.notify_one();
}

std::optional<EncodedGifFrame> GifFrameEncoders::Oldest(bool wait) {
  if (queued() == 0) return std::nullopt;
  Frame& oldest = At(released_);
  std::unique_lock lock(mutex_);
  while (!oldest.done) {
    if (!wait) return std::nullopt;
    if (Frame* frame = TakeNext()) {
      lock.unlock();
      Encode(own_encoder_, *frame);
      lock.lock();
      Finished(*frame);
    } else {
      work_done_.wait(lock);
    }
  }
  oldest_returned_ = true;
  // An image shared with an earlier frame was compressed before that one was released.
  return EncodedGifFrame{
      .header = oldest.header, .image = oldest.image->bytes, .gif_error = oldest.gif_error};
}

void GifFrameEncoders::ReleaseOldest() {
  // Released unseen, the frame could be one a worker still compresses, or none at all.
  if (!oldest_returned_) RaiseFailure(kInternalError);
  oldest_returned_ = false;
  Frame& oldest = At(released_);
  if (oldest.compresses_image) queued_px_ -= PixelsOf(oldest.rect);
  oldest.image.reset();
  ++released_;
}

void GifFrameEncoders::Work(Encoder& encoder) {
  std::unique_lock lock(mutex_);
  for (;;) {
    while (!stopping_ && taken_ == added_) {
      ++idle_workers_;
      work_added_.wait(lock);
      --idle_workers_;
    }
    if (stopping_) return;
    Frame& frame = *TakeNext();
    lock.unlock();
    Encode(encoder, frame);
    lock.lock();
    Finished(frame);
  }
}

void GifFrameEncoders::Encode(Encoder& encoder, Frame& frame) const {
  if (!frame.compresses_image) {
    // The header alone, from an encoder of its own, which is then dropped mid-image.
    Encoder header_only;
    int error = 0;
    frame.gif_error = Open(header_only, error) ? Put(header_only, frame, nullptr) : error;
    return;
  }
  frame.gif_error = Put(encoder, frame, &frame.image->bytes);
}

// Writes the frame's header into its own bytes and, given `image`, the pixels there.
// Returns giflib's error, 0 if none.
int GifFrameEncoders::Put(Encoder& encoder, Frame& frame, std::vector<uint8_t>* image) {
  encoder.out_of_memory = false;
  encoder.output = &frame.header;
  bool put =
      PutGifFrameHeader(encoder.gif, frame.rect, frame.delay_hundredths, frame.transparent_index);
  if (image != nullptr) {
    encoder.output = image;
    put = put &&
          PutGifPixels(encoder.gif, frame.image->pixels.data(), frame.rect.width(), frame.rect);
  }
  encoder.output = nullptr;
  if (put) return 0;
  return encoder.out_of_memory ? E_GIF_ERR_NOT_ENOUGH_MEM : encoder.gif->Error;
}

int GifFrameEncoders::WriteToMemory(GifFileType* gif, const uint8_t* data, int size) {
  auto* encoder = static_cast<Encoder*>(gif->UserData);
  if (encoder->output == nullptr) return size;
  // Called from giflib, so nothing may be thrown through it: a failure is told by
  // writing nothing.
  try {
    encoder->output->insert(encoder->output->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    encoder->out_of_memory = true;
    return 0;
  }
  return size;
}

}  // namespace kaleidoscope
