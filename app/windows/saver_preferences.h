// The screensaver's settings, kept for the user in the registry at
// HKEY_CURRENT_USER\Software\Kaleidoscope, which the settings dialog (/c)
// writes and the screensaver (/s) and its preview (/p) read.
//
//   SaverPreferences preferences = LoadSaverPreferences();
//   preferences.draw_time_hundredths = 150;
//   if (!SaveSaverPreferences(preferences)) ...
//
// Two text values, as a person would write them on the command line:
// "DrawTime" in seconds ("2", "1.5", "0.25") and "Fit" ("cover", "contain",
// "whole"). A value that is missing or cannot be read counts as the default.
#pragma once

#include <cstdint>
#include <string>

#include "frontends/picture/fit_mode.h"
#include "pattern/draw_pace.h"

namespace kaleidoscope {

struct SaverPreferences {
  uint32_t draw_time_hundredths = kDefaultDrawTime_hundredths;
  FitMode fit = kDefaultFitMode;
  friend bool operator==(const SaverPreferences&, const SaverPreferences&) = default;
};

// Never fails: whatever cannot be read is the default.
SaverPreferences LoadSaverPreferences();

// False, with GetLastError() set, if the key cannot be made or written.
bool SaveSaverPreferences(const SaverPreferences& preferences);

// A draw time as --draw-time and the registry write it: "2", "1.5", "0.25".
std::string DrawTimeText(uint32_t hundredths);

}  // namespace kaleidoscope
