// The command line of the kaleidoscope executable. The program itself takes
// none; these options choose and configure the front end it runs on.
//
//   ParsedCommandLine parsed = ParseCommandLine(argc, argv);
//   if (parsed.exit_code) {
//     (*parsed.exit_code == 0 ? std::cout : std::cerr) << parsed.message;
//     return *parsed.exit_code;
//   }
//   run(parsed.options);
//
// Options are "--name VALUE" or "--name=VALUE"; the screensaver's options also
// take the single-dash spelling that screensaver daemons write ("-root",
// "-window-id ID"). An option given twice counts the second time. A front-end
// option (--headless, --window, --terminal, --root or --window-id) may not
// meet one that chooses another front end, nor an option that belongs to
// another front end (--scale and --fullscreen belong to the window, --graphics
// to the terminal, --cycles and --png to the headless front end, which they
// also need named: without a front-end option the window or the terminal
// runs; --fit to the window, the screensaver and the headless front end, and
// the terminal, when it runs for want of a display, leaves it unused). --root and --window-id both
// choose the screensaver: a daemon's settings dialog adds --window-id to a command that says
// --root, and the window named wins. An option that only changes an output (--size, --fps) needs
// that output (--fit, headless, needs --size), and no two outputs may name the same file.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "driver/program_settings.h"
#include "frontends/picture/export_limits.h"
#include "frontends/picture/fit_mode.h"
#include "frontends/terminal/terminal_graphics.h"
#include "platform/frontend/screen.h"

namespace kaleidoscope {

// kSaver draws in a window it is given (--root, --window-id); kStandaloneSaver covers
// every output by itself until input (--saver); kWallpaper lies below every window
// (--wallpaper).
enum class FrontendChoice {
  kAutomatic,
  kHeadless,
  kWindow,
  kTerminal,
  kSaver,
  kStandaloneSaver,
  kWallpaper
};

struct ImageSize {
  int width_px = 0;
  int height_px = 0;
  friend bool operator==(const ImageSize&, const ImageSize&) = default;
};

struct Options {
  FrontendChoice frontend = FrontendChoice::kAutomatic;
  std::optional<uint32_t> start_hundredths;  // --time: the clock's reading at start
  uint32_t draw_time_hundredths =
      kDefaultDrawTime_hundredths;            // --draw-time: how long a wallpaper takes
  uint8_t random_bits = 0;                    // --random-bits: what the first reseed keeps
  int cycles = 1;                             // --cycles: wallpapers drawn headless
  std::optional<std::string> png_path;        // --png: where the headless screen goes
  std::optional<std::string> gif_path;        // --gif: the headless run as an animation
  std::optional<std::string> y4m_path;        // --y4m: the headless run as video
  std::optional<ImageSize> size;              // --size: of every headless export
  int frames_per_second = kDefaultFrameRate;  // --fps: of the video
  bool quiet = false;                         // --quiet: no headless progress line
  std::optional<int> scale;                   // --scale: window pixels per screen pixel
  bool fullscreen = false;                    // --fullscreen
  TerminalGraphics graphics = TerminalGraphics::kAuto;  // --graphics
  std::optional<uint32_t> window_id;                    // --window-id: the screensaver's window
  FitMode fit = kDefaultFitMode;   // --fit: how the screen fills a window, a screen or an export
  bool setup_screensaver = false;  // --setup-screensaver, alone: no run
};

// What the run itself is told, of the options.
inline ProgramSettings ProgramSettingsOf(const Options& options) {
  return {.draw_time_hundredths = options.draw_time_hundredths,
          .start_random_bits = options.random_bits};
}

// The size of every headless export: --size, or the screen's own without it.
inline ImageSize ExportSizeOf(const Options& options) {
  return options.size.value_or(ImageSize{kScreenWidth_px, kScreenHeight_px});
}

// How messages name an output's path: "standard output" for "-", otherwise quoted.
std::string ShownPath(std::string_view path);

struct ParsedCommandLine {
  Options options;
  // Set when the program should stop at once: 0 after --help or --version (the message
  // goes to standard output), 2 after a usage error (the message, which names the
  // offending option or value, goes to standard error).
  std::optional<int> exit_code;
  std::string message;
};

// Reads argv[1] to argv[argc - 1]. Stops at --help or -h (exit_code 0 and the help
// text), at --version (0, the version line and a line naming the build's front ends)
// and at the first usage error (2); otherwise exit_code is empty and `options` holds
// the command line.
// --setup-screensaver, which runs nothing, takes no other option.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv);

// The same for arguments (without the program's name) that may hold any byte, NUL
// included, as a web page's parameters may: such a value is refused and shown escaped.
ParsedCommandLine ParseArguments(std::span<const std::string_view> arguments);

// A time of day before midnight as seconds with up to two decimals ("43200.5"), as
// HH:MM:SS with an optional .c or .cc ("12:00:00.50") or as HH:MM ("12:00", the
// minute's first second), in hundredths; nullopt if malformed. A decimal point needs
// digits on both sides (".5" and "5." are malformed).
std::optional<uint32_t> ParseTimeOfDay(std::string_view text);

// A draw time: seconds from 0 to 11 with up to two decimals ("2", "1.5", "0.25"), in
// hundredths; nullopt otherwise.
std::optional<uint32_t> ParseDrawTime(std::string_view text);

// An image size "WxH", each side from 1 to 16384 ("1920x1080"); nullopt otherwise.
std::optional<ImageSize> ParseImageSize(std::string_view text);

// An X window id, decimal ("12582913") or hexadecimal with 0x ("0xc00001"), as
// screensaver daemons give it; nullopt unless it is a number from 1 to 0x1fffffff,
// the ids an X server hands out.
std::optional<uint32_t> ParseWindowId(std::string_view text);

// The text --help prints.
std::string UsageText();

}  // namespace kaleidoscope
