/*
 * Builds the voting table once per palette: the search runs upwards from 0 and stops at the first
 * equal colour, hence the lowest.
 */
#include "frontends/picture/majority_vote.h"

namespace kaleidoscope {

MajorityVote::MajorityVote(const Palette& palette) {
  for (int a = 0; a < kAttributeCount; ++a) {
    voter_[static_cast<std::size_t>(a)] = static_cast<uint8_t>(a);
    for (int b = 0; b < a; ++b) {
      if (palette[b] == palette[a]) {
        voter_[static_cast<std::size_t>(a)] = static_cast<uint8_t>(b);
        break;
      }
    }
  }
}

}  // namespace kaleidoscope
