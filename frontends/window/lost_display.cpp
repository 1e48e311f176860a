#include "frontends/window/lost_display.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>

#include "frontends/console/failure_report.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

namespace {

// The X client library's types, declared here: it is SDL's library, reached at run time.
struct XDisplay;
using IoErrorHandler = int (*)(XDisplay*);
using SetIoErrorHandler = IoErrorHandler (*)(IoErrorHandler);

// The library calls this once the connection is unusable and exits when it returns,
// so it never returns. Nothing of SDL may be touched any more.
int OnLostDisplay(XDisplay*) {
  if (errno == ENOMEM) {
    ReportFailureToUser(kOutOfMemory);
    _exit(kExitCodeFailure);
  }
  static constexpr char kLine[] = "kaleidoscope: lost the connection to the display\n";
  (void)!write(STDERR_FILENO, kLine, sizeof kLine - 1);
  _exit(kExitCodeCannotGoOn);
}

}  // namespace

void EndOnLostDisplay() {
  // Only a library already loaded: this never loads one.
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (library == nullptr) return;
  const auto set_handler =
      reinterpret_cast<SetIoErrorHandler>(dlsym(library, "XSetIOErrorHandler"));
  if (set_handler != nullptr) set_handler(OnLostDisplay);
  dlclose(library);  // still loaded: SDL holds it
}

}  // namespace kaleidoscope
