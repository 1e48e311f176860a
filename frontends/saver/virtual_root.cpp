#include "frontends/saver/virtual_root.h"

#include <X11/Xatom.h>

namespace kaleidoscope {

Window VirtualRootWindow(Display* display) {
  return VirtualRootWindow(display, DefaultScreen(display));
}

Window VirtualRootWindow(Display* display, int screen) {
  const Window root = RootWindow(display, screen);
  const Atom property = XInternAtom(display, "__SWM_VROOT", False);
  Window root_of_tree = 0;
  Window parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  if (XQueryTree(display, root, &root_of_tree, &parent, &children, &count) == 0) return root;
  // The children come bottom first. Where two carry the property (a desktop's virtual
  // root and one raised over it later), the upper one is what a person sees.
  Window found = root;
  for (unsigned int i = count; i-- > 0 && found == root;) {
    Atom type = 0;
    int format = 0;
    unsigned long items = 0;
    unsigned long bytes_after = 0;
    unsigned char* data = nullptr;
    // A child that vanishes meanwhile gives an error, which the handler only counts.
    if (XGetWindowProperty(display, children[i], property, 0, 1, False, XA_WINDOW, &type, &format,
                           &items, &bytes_after, &data) == Success &&
        type == XA_WINDOW && format == 32 && items == 1 && data != nullptr) {
      // Properties of format 32 come as an array of long, whatever the machine.
      const Window named = static_cast<Window>(*reinterpret_cast<const unsigned long*>(data));
      if (named != 0) found = named;
    }
    if (data != nullptr) XFree(data);
  }
  if (children != nullptr) XFree(children);
  return found;
}

}  // namespace kaleidoscope
