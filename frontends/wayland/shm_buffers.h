// Pictures the compositor reads from memory it shares with the program
// (wl_shm): two buffers of XRGB8888 pixels, one shown while the other is
// painted, each free again once the compositor releases it.
//
//   ShmBuffers buffers;
//   if (!buffers.Resize(shm, 1920, 1080)) ...;   // out of memory: nothing to show
//   if (ShmBuffer* buffer = buffers.Free()) {
//     painter.Paint(screen, palette, buffer->pixels);
//     buffer->busy = true;
//     wl_surface_attach(surface, buffer->buffer, 0, 0);
//   }
//
// The memory is an anonymous file (memfd) that goes when both sides let go.
#pragma once

#include <array>
#include <cstddef>

#include "frontends/picture/xrgb.h"

struct wl_buffer;
struct wl_shm;

namespace kaleidoscope {

struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  XrgbBuffer pixels;
  bool busy = false;  // the compositor may be reading it: set when attached
};

class ShmBuffers {
 public:
  ShmBuffers() = default;
  ~ShmBuffers() { Release(); }
  ShmBuffers(const ShmBuffers&) = delete;
  ShmBuffers& operator=(const ShmBuffers&) = delete;

  // Two buffers of width_px x height_px, replacing any others (a buffer still shown
  // stays valid for the compositor until it is done with it); false, with none, when
  // the memory cannot be had.
  bool Resize(wl_shm* shm, int width_px, int height_px);
  // A buffer the compositor is not reading, or null while both are in use.
  ShmBuffer* Free();
  int width_px() const { return width_px_; }
  int height_px() const { return height_px_; }

  void Release();

 private:
  std::array<ShmBuffer, 2> buffers_;
  void* memory_ = nullptr;
  std::size_t size_bytes_ = 0;
  int width_px_ = 0;
  int height_px_ = 0;
};

}  // namespace kaleidoscope
