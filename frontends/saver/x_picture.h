// An image in the window's pixel format that the saver fills and sends to the
// server. Where the server shares memory with the program (MIT-SHM: a local
// server that offers it), the image lives in a segment both see, and sending
// it copies nothing through the connection; elsewhere (a remote display, a
// server without the extension, one that refuses the segment) it lives in the
// program's memory and goes through the connection as usual.
//
//   XPicture picture;
//   if (!picture.Create(display, visual, depth, 1280, 960)) ...;   // out of memory
//   FillFitted(painter, screen, palette, colours, scratch, *picture.image());
//   picture.Put(window, gc, 0, 0);
//
// A shared segment is marked for removal as soon as both sides hold it, so it
// never outlives the program however the program ends.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

namespace kaleidoscope {

class XPicture {
 public:
  XPicture() = default;
  ~XPicture() { Release(); }
  XPicture(const XPicture&) = delete;
  XPicture& operator=(const XPicture&) = delete;

  // Makes a width_px x height_px image for `visual` at `depth` (replacing any earlier
  // one); false, with no image, if neither kind can be had.
  bool Create(Display* display, Visual* visual, int depth, int width_px, int height_px);

  // Null until Create succeeds.
  XImage* image() const { return image_; }
  bool shared() const { return shared_; }

  // Sends the whole image to (x, y) of `drawable`. A shared image is read by the server
  // while the request runs, so this returns only once the server has done with it.
  void Put(Drawable drawable, GC gc, int x, int y);

  void Release();

 private:
  bool CreateShared(Visual* visual, int depth, int width_px, int height_px);

  Display* display_ = nullptr;
  XImage* image_ = nullptr;
  XShmSegmentInfo segment_{};
  bool shared_ = false;
  bool sharing_refused_ = false;  // the server turned a segment down: ask no more
};

}  // namespace kaleidoscope
