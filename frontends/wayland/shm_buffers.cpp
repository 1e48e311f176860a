/*
 * Splits one shared memory mapping into equal pictures, each wrapped in a wl_buffer. Resize builds
 * them, Free hands out one that is not busy, the caller marks it busy when attaching it, and the
 * compositor's release event clears the mark.
 */
#include "frontends/wayland/shm_buffers.h"

#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <cstdint>

namespace kaleidoscope {

namespace {

constexpr int kBytesPerPixel = 4;

void Released(void* data, wl_buffer*) { static_cast<ShmBuffer*>(data)->busy = false; }
constexpr wl_buffer_listener kBufferListener{Released};

}  // namespace

// At 1920 x 1080 a row is 7680 bytes and a picture 8294400, so the file holds 16588800 and the
// second buffer starts at 8294400.
bool ShmBuffers::Resize(wl_shm* shm, int width_px, int height_px) {
  // Done first, so a failure below leaves no buffers and a size of 0 x 0.
  Release();
  const std::size_t stride = static_cast<std::size_t>(width_px) * kBytesPerPixel;
  const std::size_t one = stride * static_cast<std::size_t>(height_px);
  const std::size_t size = one * buffers_.size();
  // wl_shm takes sizes and offsets as 32-bit signed integers.
  if (width_px <= 0 || height_px <= 0 || size > INT32_MAX) return false;
  const int fd = memfd_create("kaleidoscope-picture", MFD_CLOEXEC);
  if (fd < 0) return false;
  if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
    close(fd);
    return false;
  }
  void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    close(fd);
    return false;
  }
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<int32_t>(size));
  for (std::size_t i = 0; i < buffers_.size(); ++i) {
    ShmBuffer& buffer = buffers_[i];
    buffer.buffer =
        wl_shm_pool_create_buffer(pool, static_cast<int32_t>(i * one), width_px, height_px,
                                  static_cast<int32_t>(stride), WL_SHM_FORMAT_XRGB8888);
    // The listener holds the address of the array element, which stays put because ShmBuffers
    // cannot be copied.
    wl_buffer_add_listener(buffer.buffer, &kBufferListener, &buffer);
    buffer.pixels = {
        .pixels = reinterpret_cast<uint32_t*>(static_cast<unsigned char*>(memory) + i * one),
        .stride_bytes = static_cast<std::ptrdiff_t>(stride)};
    buffer.busy = false;
  }
  // The buffers keep the pool's memory; the pool and the file are no longer needed.
  wl_shm_pool_destroy(pool);
  close(fd);
  memory_ = memory;
  size_bytes_ = size;
  width_px_ = width_px;
  height_px_ = height_px;
  return true;
}

// Does not mark the buffer: until the caller sets busy, a second call returns the same one. Null
// also when Resize has failed or not run.
ShmBuffer* ShmBuffers::Free() {
  for (ShmBuffer& buffer : buffers_) {
    if (buffer.buffer != nullptr && !buffer.busy) return &buffer;
  }
  return nullptr;
}

void ShmBuffers::Release() {
  for (ShmBuffer& buffer : buffers_) {
    if (buffer.buffer != nullptr) wl_buffer_destroy(buffer.buffer);
    buffer = {};
  }
  // Unmaps only this program's view; the compositor has its own mapping of the file.
  if (memory_ != nullptr) munmap(memory_, size_bytes_);
  memory_ = nullptr;
  size_bytes_ = 0;
  width_px_ = 0;
  height_px_ = 0;
}

}  // namespace kaleidoscope
