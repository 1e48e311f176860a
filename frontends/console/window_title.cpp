/*
 * Formats a wallpaper's reseed time, and its random bits when not 0, as the window title.
 */
#include "frontends/console/window_title.h"

#include <cstdio>

namespace kaleidoscope {

std::string WindowTitle(const WallpaperOrigin& origin) {
  // Wrapping at a day keeps the hours two digits wide.
  const uint32_t hundredths = origin.reseed_hundredths % kHundredthsPerDay;
  const uint32_t seconds = hundredths / 100;
  char clock[16];
  std::snprintf(clock, sizeof clock, "%02u:%02u:%02u", seconds / 3600, seconds / 60 % 60,
                seconds % 60);
  std::string title = std::string(kPlainWindowTitle) + " \u2014 " + clock;
  // The two-digit padding matters: 5 hundredths must read .05, not .5.
  if (hundredths % 100 != 0) {
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, ".%02u", hundredths % 100);
    title += fraction;
  }
  if (origin.kept_random_bits != 0) {
    title += ", random bits " + std::to_string(origin.kept_random_bits);
  }
  return title;
}

}  // namespace kaleidoscope
