#include "app/standard_descriptors.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace kaleidoscope {

ClosedAtStart FillClosedStandardDescriptors() {
  ClosedAtStart closed{};
  for (int descriptor = STDIN_FILENO; descriptor <= STDERR_FILENO; ++descriptor) {
    if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
    closed[static_cast<std::size_t>(descriptor)] = true;
    // The lowest free number, which is this one: those below it are open by now.
    const int opened = open("/dev/null", descriptor == STDIN_FILENO ? O_WRONLY : O_RDONLY);
    if (opened >= 0 && opened != descriptor) close(opened);
  }
  return closed;
}

}  // namespace kaleidoscope
