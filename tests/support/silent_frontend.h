// A front end that shows nothing and never has a key: a display that is always
// there and a clock that reads what the caller sets. For benchmarks and fuzzing,
// where the front end must cost nothing.
//
//   SilentFrontend frontend;
//   frontend.hundredths = 4'320'000;
//   Runtime runtime(frontend);
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/frontend/frontend.h"

namespace kaleidoscope::testing {

class SilentFrontend : public Frontend {
 public:
  bool OpenGraphics(const Screen&, const Palette&) override { return true; }
  void OpenText(const TextScreen&) override {}
  void ShowTextLine(std::string_view) override {}
  KeyBytes PollKey() override { return {}; }
  uint32_t ClockHundredths() override { return hundredths; }
  void AwaitUntil(uint32_t target) override { hundredths = target; }
  void ReportFailure(std::string_view) override {}

  uint32_t hundredths = 0;
};

}  // namespace kaleidoscope::testing
