/*
 * Tries to hold the pixels in a shared memory segment and falls back to a malloc'd XImage when any
 * step of that fails. CreateShared sets shared_, and Put and Release choose by it how to send and
 * how to free. A refused attach is seen only through the process-wide error count, so
 * InstallXErrorHandlers must have run before Create; under Xlib's default handler a refusal would
 * end the program.
 */
#include "frontends/saver/x_picture.h"

#include <X11/Xutil.h>
#include <sys/ipc.h>
#include <sys/shm.h>

#include <cstdlib>

#include "frontends/saver/x_errors.h"

namespace kaleidoscope {

bool XPicture::Create(Display* display, Visual* visual, int depth, int width_px, int height_px) {
  // Goes before display_ is replaced, since the old image must be detached on the display it was
  // made for.
  Release();
  display_ = display;
  if (CreateShared(visual, depth, width_px, height_px)) return true;
  image_ = XCreateImage(display, visual, static_cast<unsigned int>(depth), ZPixmap, 0, nullptr,
                        static_cast<unsigned int>(width_px), static_cast<unsigned int>(height_px),
                        32, 0);
  if (image_ == nullptr) return false;
  // XDestroyImage frees the pixels with free().
  image_->data = static_cast<char*>(
      std::malloc(static_cast<std::size_t>(image_->bytes_per_line) * image_->height));
  if (image_->data == nullptr) {
    XDestroyImage(image_);
    image_ = nullptr;
    return false;
  }
  return true;
}

bool XPicture::CreateShared(Visual* visual, int depth, int width_px, int height_px) {
  if (sharing_refused_ || XShmQueryExtension(display_) == 0) return false;
  XImage* image = XShmCreateImage(display_, visual, static_cast<unsigned int>(depth), ZPixmap,
                                  nullptr, &segment_, static_cast<unsigned int>(width_px),
                                  static_cast<unsigned int>(height_px));
  if (image == nullptr) return false;
  segment_.shmid =
      shmget(IPC_PRIVATE, static_cast<std::size_t>(image->bytes_per_line) * image->height,
             IPC_CREAT | 0600);
  if (segment_.shmid < 0) {
    XDestroyImage(image);
    return false;
  }
  void* address = shmat(segment_.shmid, nullptr, 0);
  if (address == reinterpret_cast<void*>(-1)) {
    shmctl(segment_.shmid, IPC_RMID, nullptr);
    XDestroyImage(image);
    return false;
  }
  segment_.shmaddr = image->data = static_cast<char*>(address);
  segment_.readOnly = False;
  // The server answers a segment it cannot attach (a remote display) with an error.
  const unsigned long errors_before = XErrorsSoFar().errors;
  // XShmAttach only queues the request, so a refusal is certain to be in the count only after the
  // XSync.
  const bool attached = XShmAttach(display_, &segment_) != 0 &&
                        (XSync(display_, False), XErrorsSoFar().errors == errors_before);
  // Waits until the server has answered the attach. The segment then lives until its last detach,
  // so no later path has to remove it.
  shmctl(segment_.shmid, IPC_RMID, nullptr);
  if (!attached) {
    // Set only when the server refuses; a failed shmget or shmat leaves the next Create free to
    // try sharing again.
    sharing_refused_ = true;
    XDestroyImage(image);  // frees the image only, not the segment
    shmdt(segment_.shmaddr);
    return false;
  }
  image_ = image;
  shared_ = true;
  return true;
}

void XPicture::Put(Drawable drawable, GC gc, int x, int y) {
  if (image_ == nullptr) return;
  const auto width = static_cast<unsigned int>(image_->width);
  const auto height = static_cast<unsigned int>(image_->height);
  if (shared_) {
    XShmPutImage(display_, drawable, gc, image_, 0, 0, x, y, width, height, False);
    XSync(display_, False);
  } else {
    XPutImage(display_, drawable, gc, image_, 0, 0, x, y, width, height);
    XFlush(display_);
  }
}

void XPicture::Release() {
  if (image_ == nullptr) return;
  if (shared_) {
    XShmDetach(display_, &segment_);
    // Makes sure the server has handled the detach before the program gives up the memory.
    XSync(display_, False);
    XDestroyImage(image_);
    shmdt(segment_.shmaddr);
  } else {
    XDestroyImage(image_);
  }
  image_ = nullptr;
  shared_ = false;
}

}  // namespace kaleidoscope
