#include "pattern/kaleidoscope_tiling.h"

namespace kaleidoscope {

void TileKaleidoscopes(Runtime&) {}

}  // namespace kaleidoscope
