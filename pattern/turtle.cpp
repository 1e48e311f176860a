#include "pattern/turtle.h"

namespace kaleidoscope {

void RunTurtle(Graphics& graphics, std::string_view) { graphics.RequireGraphicsMode(); }

}  // namespace kaleidoscope
