// Whether the terminal that TERM names takes the escape sequences the picture
// is drawn with: a dumb terminal (TERM=dumb, or no TERM at all, as under cron
// or in an editor's shell buffer) would show them as text.
//
//   if (const auto problem = TerminalTypeProblem(std::getenv("TERM"))) {
//     std::cerr << "cannot draw here (" << *problem << ")\n";   // "TERM=dumb"
//   }
#pragma once

#include <optional>
#include <string>

namespace kaleidoscope {

// "TERM is not set" or "TERM=dumb"; nullopt for a terminal that can draw.
std::optional<std::string> TerminalTypeProblem(const char* term);

}  // namespace kaleidoscope
