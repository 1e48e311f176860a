// What the terminal front end draws with, by the names --graphics takes: the
// exact picture in one of three image protocols, or half blocks; kAuto asks
// the terminal (graphics_detection.h). Header only: the command line reads
// the names in every build, the terminal's too where there is no terminal.
//
//   std::optional<TerminalGraphics> graphics = ParseTerminalGraphics("kitty");
//   if (!graphics) ...;   // not one of kTerminalGraphicsNames
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <utility>

namespace kaleidoscope {

enum class TerminalGraphics { kAuto, kKitty, kSixel, kIterm, kBlocks };

inline constexpr std::array<std::pair<std::string_view, TerminalGraphics>, 5>
    kTerminalGraphicsNames = {{
        {"auto", TerminalGraphics::kAuto},
        {"kitty", TerminalGraphics::kKitty},
        {"sixel", TerminalGraphics::kSixel},
        {"iterm", TerminalGraphics::kIterm},
        {"blocks", TerminalGraphics::kBlocks},
    }};

constexpr std::optional<TerminalGraphics> ParseTerminalGraphics(std::string_view name) {
  for (const auto& [known, graphics] : kTerminalGraphicsNames) {
    if (name == known) return graphics;
  }
  return std::nullopt;
}

}  // namespace kaleidoscope
