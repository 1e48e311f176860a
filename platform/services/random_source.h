// The random source: a 24-bit linear congruential generator.
//
//   RandomSource random;                 // state 327,680
//   random.Reseed(double{ClockSeconds()});
//   float u = random.RandomFraction();   // a multiple of 2^-24 in [0, 1)
//   uint8_t kept = random.kept_bits();    // what the next Reseed leaves of the state
#pragma once

#include <cstdint>

namespace kaleidoscope {

inline constexpr uint32_t kInitialRandomState = 327'680;

class RandomSource {
 public:
  // State bits 8-23 become the XOR of the two most significant 16-bit words of
  // `seed`'s bit pattern; bits 0-7 are kept.
  void Reseed(double seed);

  // s <- (s * 16598013 + 12820163) mod 2^24; returns s / 2^24.
  float RandomFraction();

  uint32_t state() const { return state_; }
  void set_state(uint32_t state) { state_ = state & 0xFF'FFFF; }

  // Bits 0-7, which Reseed keeps: with the reseed's clock reading they fix all that follows.
  uint8_t kept_bits() const { return static_cast<uint8_t>(state_ & kKeptBitsMask); }
  void set_kept_bits(uint8_t bits) { state_ = (state_ & ~kKeptBitsMask) | bits; }

 private:
  static constexpr uint32_t kKeptBitsMask = 0xFF;

  uint32_t state_ = kInitialRandomState;
};

}  // namespace kaleidoscope
