#include "frontends/headless/gif_frame_encoders.h"

#include <gif_lib.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace kaleidoscope {

namespace {

// Enough for each worker to have a frame in hand and the next one waiting, and for the
// main thread to go on drawing while the oldest frame, often the largest, is compressed.
constexpr std::size_t kSlotsPerThread = 3;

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

}  // namespace

int GifEncoderThreads() {
  cpu_set_t set;
  CPU_ZERO(&set);
  const int processors = sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : 1;
  return processors <= 1 ? 0 : std::min(processors, kMostGifEncoderThreads);
}

bool PutGifFrame(GifFileType* gif, uint8_t* first_pixel, std::ptrdiff_t stride,
                 const PixelRect& rect, uint32_t delay_hundredths) {
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(delay_hundredths);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
          GIF_OK ||
      EGifPutImageDesc(gif, rect.left, rect.top, rect.width(), rect.height(), false, nullptr) !=
          GIF_OK) {
    return false;
  }
  for (int y = 0; y < rect.height(); ++y) {
    if (EGifPutLine(gif, first_pixel + y * stride, rect.width()) != GIF_OK) return false;
  }
  return true;
}

GifFrameEncoders::GifFrameEncoders(const ColorMapObject& colours, int width_px, int height_px,
                                   int threads) {
  // Each worker's stream begins as the file does, with the screen and its colours, which
  // giflib wants before any image; what that writes is dropped.
  for (int i = 0; i < threads; ++i) {
    auto worker = std::make_unique<Worker>();
    int error = 0;
    worker->gif = EGifOpen(worker.get(), WriteToMemory, &error);
    if (worker->gif == nullptr) {
      if (error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
      break;
    }
    if (EGifPutScreenDesc(worker->gif, width_px, height_px, 8, 0, &colours) != GIF_OK) {
      if (worker->gif->Error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
      break;
    }
    workers_.push_back(std::move(worker));
  }
  std::size_t started = 0;
  {
    const AllSignalsBlocked blocked;
    try {
      for (; started < workers_.size(); ++started) {
        Worker& worker = *workers_[started];
        worker.thread = std::thread([this, &worker] { Work(worker); });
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
  slots_.resize(kSlotsPerThread * started);
}

GifFrameEncoders::Worker::~Worker() {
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
  return !workers_.empty() &&
         static_cast<std::size_t>(rect.width()) * static_cast<std::size_t>(rect.height()) <=
             kLargestQueuedFrame_px;
}

void GifFrameEncoders::Add(const uint8_t* first_pixel, std::ptrdiff_t stride, const PixelRect& rect,
                           uint32_t delay_hundredths) {
  // The slot's last frame was released, so no worker holds it.
  Slot& slot = slots_[added_ % slots_.size()];
  const auto width = static_cast<std::size_t>(rect.width());
  slot.pixels.resize(width * static_cast<std::size_t>(rect.height()));
  for (int y = 0; y < rect.height(); ++y) {
    std::memcpy(slot.pixels.data() + static_cast<std::size_t>(y) * width, first_pixel + y * stride,
                width);
  }
  slot.rect = rect;
  slot.delay_hundredths = delay_hundredths;
  {
    const std::lock_guard lock(mutex_);
    slot.done = false;
    ++added_;
  }
  work_added_.notify_one();
}

const EncodedGifFrame* GifFrameEncoders::Oldest(bool wait) {
  if (released_ == added_) return nullptr;
  Slot& slot = slots_[released_ % slots_.size()];
  std::unique_lock lock(mutex_);
  if (!slot.done && !wait) return nullptr;
  work_done_.wait(lock, [&] { return slot.done; });
  return &slot.encoded;
}

void GifFrameEncoders::ReleaseOldest() { ++released_; }

void GifFrameEncoders::Work(Worker& worker) {
  std::unique_lock lock(mutex_);
  for (;;) {
    work_added_.wait(lock, [&] { return stopping_ || taken_ < added_; });
    if (stopping_) return;
    Slot& slot = slots_[taken_++ % slots_.size()];
    lock.unlock();
    Encode(worker, slot);
    lock.lock();
    slot.done = true;
    work_done_.notify_one();
  }
}

void GifFrameEncoders::Encode(Worker& worker, Slot& slot) {
  slot.encoded.bytes.clear();
  worker.output = &slot.encoded.bytes;
  worker.out_of_memory = false;
  const bool put = PutGifFrame(worker.gif, slot.pixels.data(), slot.rect.width(), slot.rect,
                               slot.delay_hundredths);
  slot.encoded.gif_error = put                    ? 0
                           : worker.out_of_memory ? E_GIF_ERR_NOT_ENOUGH_MEM
                                                  : worker.gif->Error;
  worker.output = nullptr;
}

int GifFrameEncoders::WriteToMemory(GifFileType* gif, const uint8_t* data, int size) {
  auto* worker = static_cast<Worker*>(gif->UserData);
  if (worker->output == nullptr) return size;
  // Called from giflib, so nothing may be thrown through it: a failure is told by
  // writing nothing.
  try {
    worker->output->insert(worker->output->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    worker->out_of_memory = true;
    return 0;
  }
  return size;
}

}  // namespace kaleidoscope
