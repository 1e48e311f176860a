// What every fuzz target does when a property fails: says which, on standard
// error, and aborts, so libFuzzer keeps the input as a finding.
//
//   Require(value < kLimit, "the value is below the limit");
#pragma once

#include <cstdio>
#include <cstdlib>

namespace kaleidoscope::fuzzing {

inline void Require(bool holds, const char* what) {
  if (holds) return;
  std::fprintf(stderr, "property violated: %s\n", what);
  std::abort();
}

}  // namespace kaleidoscope::fuzzing
