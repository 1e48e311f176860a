// The command line of the kaleidoscope executable. The program itself takes
// none; these options choose and configure the front end it runs on.
//
//   ParsedCommandLine parsed = ParseCommandLine(argc, argv);
//   if (parsed.exit_code) { std::cerr << parsed.message; return *parsed.exit_code; }
//   run(parsed.options);
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kaleidoscope {

enum class FrontendChoice { kAutomatic, kHeadless, kWindow, kTerminal };

struct Options {
  FrontendChoice frontend = FrontendChoice::kAutomatic;
  std::optional<uint32_t> start_hundredths;  // --time: the clock's reading at start
  int cycles = 1;                            // --cycles: wallpapers drawn headless
  std::optional<std::string> png_path;       // --png: where the headless screen goes
  std::optional<int> scale;                  // --scale: window pixels per screen pixel
  bool fullscreen = false;                   // --fullscreen
  uint32_t draw_time_hundredths = 200;       // --draw-time: how long a wallpaper takes
};

struct ParsedCommandLine {
  Options options;
  std::optional<int> exit_code;  // set when the program should stop at once
  std::string message;           // what to print then: to stdout on 0, else to stderr
};

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// A time of day as seconds with up to two decimals ("43200.5") or as
// HH:MM:SS with an optional .cc ("12:00:00.50"), in hundredths; nullopt if malformed.
std::optional<uint32_t> ParseTimeOfDay(std::string_view text);

// A draw time: seconds from 0 to 11 with up to two decimals ("2", "1.5", "0.25"), in
// hundredths; nullopt otherwise.
std::optional<uint32_t> ParseDrawTime(std::string_view text);

std::string UsageText();

}  // namespace kaleidoscope
