#include "pattern/seed_picture.h"

namespace kaleidoscope {

void DrawSeedPicture(Runtime&) {}

}  // namespace kaleidoscope
