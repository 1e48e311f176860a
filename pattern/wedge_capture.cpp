#include "pattern/wedge_capture.h"

namespace kaleidoscope {

void CaptureWedge(const Graphics&) {}

}  // namespace kaleidoscope
