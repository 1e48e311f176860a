// A front end for tests: a clock and a keyboard that follow a script, and a
// log of everything the program asked of them.
//
//   ScriptedFrontend frontend;
//   frontend.hundredths = 1150;               // 11.50 s
//   frontend.keys.push_back(Key('x'));
//   frontend.typed_at.push_back({1300, Key('y')});  // typed when the clock reads 13.00
//   frontend.stop_after_wallpapers = 1;
//   int exit_code = RunProgram(frontend);
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/frontend/frontend.h"

namespace kaleidoscope::testing {

KeyBytes Key(char byte);
KeyBytes Key(char first, char second);

class ScriptedFrontend : public Frontend {
 public:
  bool OpenGraphics(const Screen& screen, const Palette& palette) override;
  void OpenText(const TextScreen&) override { log.push_back("OpenText"); }
  void ShowTextLine(std::string_view cp866) override;
  KeyBytes PollKey() override;
  uint32_t ClockHundredths() override;
  void AwaitUntil(uint32_t target) override;
  void WallpaperSeeded(const WallpaperOrigin& origin) override { origins.push_back(origin); }
  void WallpaperFinished() override;
  void ReportFailure(std::string_view message) override;

  // The script.
  bool has_display = true;
  uint32_t hundredths = 0;    // moved on only by AwaitUntil, as a virtual clock
  std::deque<KeyBytes> keys;  // taken one per poll
  // Keys typed while the program sleeps, in order: AwaitUntil wakes when the clock
  // reaches the first one's reading (if that comes before its target) and queues it.
  std::deque<std::pair<uint32_t, KeyBytes>> typed_at;
  bool input_exhausted = false;              // polls with no keys left end the program with 0
  std::optional<int> stop_after_wallpapers;  // ends the run with exit code 99
  std::function<void()> on_poll;             // runs before each poll takes a key
  std::function<void()> on_wallpaper;        // runs when a wallpaper is finished
  std::function<void()> on_clock_read;       // runs after each reading, which it may move on

  // What happened.
  // "OpenGraphics", "OpenText", "Poll", "Await <target>", "Wallpaper"
  std::vector<std::string> log;
  std::vector<std::string> text_lines;
  std::vector<std::string> failures;
  int polls = 0;
  int awaits = 0;
  int clock_readings = 0;
  uint32_t waited_hundredths = 0;  // how far AwaitUntil moved the clock in all
  int wallpapers = 0;
  std::vector<WallpaperOrigin> origins;  // one per wallpaper begun
  const Screen* screen = nullptr;
  const Palette* palette = nullptr;
};

inline constexpr int kScriptStoppedExitCode = 99;

}  // namespace kaleidoscope::testing
