#include "platform/services/random_source.h"

#include <bit>

namespace kaleidoscope {

void RandomSource::Reseed(double seed) {
  const auto bits = std::bit_cast<uint64_t>(seed);
  const auto top = static_cast<uint32_t>(bits >> 48) & 0xFFFF;
  const auto next = static_cast<uint32_t>(bits >> 32) & 0xFFFF;
  state_ = ((top ^ next) << 8) | (state_ & kKeptBitsMask);
}

float RandomSource::RandomFraction() {
  // Unsigned arithmetic wraps modulo 2^32, of which 2^24 is a factor.
  state_ = (state_ * 16'598'013u + 12'820'163u) & 0xFF'FFFF;
  return static_cast<float>(state_) / 16'777'216.0f;
}

}  // namespace kaleidoscope
