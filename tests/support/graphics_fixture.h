// A runtime on a scripted front end, already in the 640 x 480 mode, for
// tests that draw.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <utility>

#include "platform/runtime.h"
#include "support/scripted_frontend.h"

namespace kaleidoscope::testing {

class GraphicsFixture : public ::testing::Test {
 protected:
  GraphicsFixture() : runtime_(std::make_unique<Runtime>(frontend_)) {
    runtime_->graphics.SetScreenMode(12);
  }

  Graphics& graphics() { return runtime_->graphics; }
  Services& services() { return runtime_->services; }
  Runtime& runtime() { return *runtime_; }

  // The pixels that are not attribute 0, as offsets from (cx, cy).
  std::set<std::pair<int, int>> SetPixels(int cx = 0, int cy = 0) const {
    std::set<std::pair<int, int>> pixels;
    const Screen& screen = runtime_->graphics.screen();
    for (int y = 0; y < kScreenHeight_px; ++y) {
      for (int x = 0; x < kScreenWidth_px; ++x) {
        if (screen.Get(x, y) != 0) pixels.emplace(x - cx, y - cy);
      }
    }
    return pixels;
  }

  ScriptedFrontend frontend_;
  std::unique_ptr<Runtime> runtime_;
};

}  // namespace kaleidoscope::testing
