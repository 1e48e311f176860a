/*
 * Plays a scripted keyboard and clock to the program and records its calls. Polls draw on keys,
 * which AwaitUntil refills from typed_at as it moves the clock.
 */
#include "support/scripted_frontend.h"

#include "platform/base/failure.h"

namespace kaleidoscope::testing {

KeyBytes Key(char byte) { return KeyBytes{1, {byte, 0}}; }

KeyBytes Key(char first, char second) { return KeyBytes{2, {first, second}}; }

bool ScriptedFrontend::OpenGraphics(const Screen& shown, const Palette& colours) {
  log.push_back("OpenGraphics");
  // Only the addresses are kept, so tests may look at them only while the caller's objects live.
  screen = &shown;
  palette = &colours;
  return has_display;
}

void ScriptedFrontend::ShowTextLine(std::string_view cp866) { text_lines.emplace_back(cp866); }

KeyBytes ScriptedFrontend::PollKey() {
  log.push_back("Poll");
  ++polls;
  // Runs before the queue is looked at, so the hook can supply the key for this same poll.
  if (on_poll) on_poll();
  if (keys.empty()) {
    if (input_exhausted) EndProgramWithCode(0);
    return {};
  }
  const KeyBytes key = keys.front();
  keys.pop_front();
  return key;
}

uint32_t ScriptedFrontend::ClockHundredths() {
  // Taken before the hook, whose change to the clock shows from the next reading on.
  const uint32_t reading = hundredths;
  ++clock_readings;
  if (on_clock_read) on_clock_read();
  return reading;
}

void ScriptedFrontend::AwaitUntil(uint32_t target) {
  log.push_back("Await " + std::to_string(target));
  ++awaits;
  uint32_t wake = target;
  // At 1150 with target 1400 and a key at 1300, the clock stops at 1300 and 150 is added to the
  // wait. A key due exactly at the target still counts; each call queues at most one.
  if (!typed_at.empty() &&
      HundredthsAfter(hundredths, typed_at.front().first) <= HundredthsAfter(hundredths, target)) {
    wake = typed_at.front().first;
    keys.push_back(typed_at.front().second);
    typed_at.pop_front();
  }
  waited_hundredths += HundredthsAfter(hundredths, wake);
  hundredths = wake;
}

void ScriptedFrontend::WallpaperFinished() {
  log.push_back("Wallpaper");
  ++wallpapers;
  if (on_wallpaper) on_wallpaper();
  if (stop_after_wallpapers && wallpapers >= *stop_after_wallpapers) {
    EndProgramWithCode(kScriptStoppedExitCode);
  }
}

void ScriptedFrontend::ReportFailure(std::string_view message) { failures.emplace_back(message); }

}  // namespace kaleidoscope::testing
