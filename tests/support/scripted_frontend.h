// A front end for tests: a clock and a keyboard that follow a script, and a
// log of everything the program asked of them.
//
//   ScriptedFrontend frontend;
//   frontend.hundredths = 1150;               // 11.50 s
//   frontend.keys.push_back(Key('x'));
//   frontend.stop_after_wallpapers = 1;
//   int exit_code = RunProgram(frontend);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/frontend/frontend.h"

namespace kaleidoscope::testing {

KeyBytes Key(char byte);
KeyBytes Key(char first, char second);

class ScriptedFrontend : public Frontend {
 public:
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText() override { log.push_back("OpenText"); }
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override { return hundredths; }
  void AwaitClockTick() override;
  void WallpaperFinished() override;
  void ReportFailure(std::string_view message) override;

  // The script.
  bool has_display = true;
  uint32_t hundredths = 0;       // advanced by one hundredth per AwaitClockTick, wrapping
  std::deque<KeyBytes> keys;     // taken one per poll
  bool input_exhausted = false;  // polls with no keys left end the program with 0
  std::optional<int> stop_after_wallpapers;  // ends the run with exit code 99
  std::function<void()> on_poll;             // runs before each poll takes a key

  // What happened.
  std::vector<std::string> log;  // "OpenGraphics", "OpenText", "Poll", "Tick", "Wallpaper"
  std::vector<std::string> text_lines;
  std::vector<std::string> failures;
  int polls = 0;
  int ticks = 0;
  int wallpapers = 0;
  const Screen* screen = nullptr;
  const Palette* palette = nullptr;
};

inline constexpr int kScriptStoppedExitCode = 99;

}  // namespace kaleidoscope::testing
