/*
 * Turns the value of TERM into a reason not to draw, with null and empty alike as unset.
 */
#include "frontends/terminal/terminal_type.h"

#include <string_view>

namespace kaleidoscope {

std::optional<std::string> TerminalTypeProblem(const char* term) {
  if (term == nullptr || *term == '\0') return "TERM is not set";
  if (std::string_view(term) == "dumb") return "TERM=dumb";
  return std::nullopt;
}

}  // namespace kaleidoscope
