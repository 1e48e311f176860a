// SHA-256 of a byte string, as lower-case hex, for regression checks of
// whole screens.
//
//   Sha256Hex(screen.attributes());   // "9f86d08..."
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kaleidoscope::testing {

std::string Sha256Hex(std::span<const uint8_t> bytes);

}  // namespace kaleidoscope::testing
