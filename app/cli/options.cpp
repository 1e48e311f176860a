#include "app/cli/options.h"

#include <charconv>
#include <vector>

namespace kaleidoscope {

namespace {

constexpr uint32_t kHundredthsPerDayLimit = 8'640'000;
constexpr int kExitUsage = 2;

bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whole digits, optionally "." and one or two more, as hundredths.
std::optional<uint64_t> ParseSecondsWithHundredths(std::string_view text, std::size_t max_whole) {
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  if (!AllDigits(whole) || whole.size() > max_whole) return std::nullopt;
  if (dot != std::string_view::npos && (!AllDigits(fraction) || fraction.size() > 2)) {
    return std::nullopt;
  }
  uint64_t seconds = 0;
  for (char c : whole) seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
  uint64_t hundredths = 0;
  for (std::size_t i = 0; i < 2; ++i) {
    hundredths =
        hundredths * 10 + (i < fraction.size() ? static_cast<uint64_t>(fraction[i] - '0') : 0);
  }
  return seconds * 100 + hundredths;
}

std::optional<int> ParsePositive(std::string_view text) {
  if (!AllDigits(text) || text.size() > 9) return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value <= 0) return std::nullopt;
  return value;
}

ParsedCommandLine Stop(int exit_code, std::string message) {
  ParsedCommandLine parsed;
  parsed.exit_code = exit_code;
  parsed.message = std::move(message);
  return parsed;
}

ParsedCommandLine UsageError(const std::string& problem) {
  return Stop(kExitUsage, "kaleidoscope: " + problem + "\nTry 'kaleidoscope --help'.\n");
}

}  // namespace

std::optional<uint32_t> ParseTimeOfDay(std::string_view text) {
  std::optional<uint64_t> hundredths;
  if (text.find(':') == std::string_view::npos) {
    hundredths = ParseSecondsWithHundredths(text, 5);
  } else {
    const std::size_t first = text.find(':');
    const std::size_t second = text.find(':', first + 1);
    if (second == std::string_view::npos) return std::nullopt;
    const std::string_view hours = text.substr(0, first);
    const std::string_view minutes = text.substr(first + 1, second - first - 1);
    const std::string_view rest = text.substr(second + 1);
    if (!AllDigits(hours) || hours.size() != 2 || !AllDigits(minutes) || minutes.size() != 2) {
      return std::nullopt;
    }
    const auto seconds = ParseSecondsWithHundredths(rest, 2);
    if (!seconds || rest.substr(0, rest.find('.')).size() != 2) return std::nullopt;
    const int h = (hours[0] - '0') * 10 + (hours[1] - '0');
    const int m = (minutes[0] - '0') * 10 + (minutes[1] - '0');
    if (h > 23 || m > 59 || *seconds >= 6000) return std::nullopt;
    hundredths = static_cast<uint64_t>(h * 3600 + m * 60) * 100 + *seconds;
  }
  if (!hundredths || *hundredths >= kHundredthsPerDayLimit) return std::nullopt;
  return static_cast<uint32_t>(*hundredths);
}

std::optional<uint32_t> ParseDrawTime(std::string_view text) {
  constexpr uint64_t kLongest_hundredths = 1100;
  const std::optional<uint64_t> hundredths = ParseSecondsWithHundredths(text, 2);
  if (!hundredths || *hundredths > kLongest_hundredths) return std::nullopt;
  return static_cast<uint32_t>(*hundredths);
}

std::string UsageText() {
  return "Usage: kaleidoscope [OPTION]...\n"
         "Fills the screen with hexagonal kaleidoscope wallpapers, a new one at every\n"
         "twelve-second mark of the clock. Any key ends the program.\n"
         "\n"
         "Front ends (default: a window when a display is available, else the terminal):\n"
         "  --headless        draw in memory with a virtual clock and no keyboard\n"
         "  --window          draw in a window\n"
         "  --terminal        draw in the terminal with coloured half blocks\n"
         "\n"
         "Options:\n"
         "  --time T          start the clock at T: seconds since midnight with up to\n"
         "                    two decimals (43200.5) or HH:MM:SS[.cc] (12:00:00.50)\n"
         "  --draw-time S     draw each wallpaper over S seconds of the clock, tile by\n"
         "                    tile: 0 to 11 with up to two decimals (default 2; 0 draws\n"
         "                    as fast as the machine can)\n"
         "  --cycles N        headless: draw N wallpapers, then stop (default 1)\n"
         "  --png PATH        headless: write the screen to PATH as a PNG at the end\n"
         "  --scale N         window: N window pixels per screen pixel\n"
         "  --fullscreen      window: start full screen (Alt+Enter toggles)\n"
         "  --help            show this help and exit\n"
         "  --version         show the version and exit\n";
}

ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  std::vector<std::string_view> arguments(argv + 1, argv + argc);
  bool cycles_given = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view option = arguments[i];
    std::optional<std::string_view> inline_value;
    if (option.starts_with("--") && option.find('=') != std::string_view::npos) {
      inline_value = option.substr(option.find('=') + 1);
      option = option.substr(0, option.find('='));
    }
    const auto value = [&]() -> std::optional<std::string_view> {
      if (inline_value) return inline_value;
      if (i + 1 < arguments.size()) return arguments[++i];
      return std::nullopt;
    };
    const auto flag = [&](auto apply) -> std::optional<ParsedCommandLine> {
      if (inline_value) {
        return UsageError("option " + std::string(option) + " takes no value");
      }
      apply();
      return std::nullopt;
    };
    std::optional<ParsedCommandLine> stop;
    if (option == "--help" || option == "-h") {
      return Stop(0, UsageText());
    } else if (option == "--version") {
      return Stop(0, std::string("kaleidoscope ") + KALEIDOSCOPE_VERSION + "\n");
    } else if (option == "--headless") {
      stop = flag([&] { options.frontend = FrontendChoice::kHeadless; });
    } else if (option == "--window") {
      stop = flag([&] { options.frontend = FrontendChoice::kWindow; });
    } else if (option == "--terminal") {
      stop = flag([&] { options.frontend = FrontendChoice::kTerminal; });
    } else if (option == "--fullscreen") {
      stop = flag([&] { options.fullscreen = true; });
    } else if (option == "--time" || option == "--cycles" || option == "--png" ||
               option == "--scale" || option == "--draw-time") {
      const auto text = value();
      if (!text) return UsageError("option " + std::string(option) + " needs a value");
      std::string shown = "'";
      shown.append(*text).append("'");
      if (option == "--time") {
        options.start_hundredths = ParseTimeOfDay(*text);
        if (!options.start_hundredths) {
          return UsageError("invalid time " + shown +
                            " (use seconds since midnight, such as 43200.5, or HH:MM:SS[.cc])");
        }
      } else if (option == "--draw-time") {
        const auto draw_time = ParseDrawTime(*text);
        if (!draw_time) {
          return UsageError("invalid draw time " + shown +
                            " (use seconds from 0 to 11 with up to two decimals, such as 1.5)");
        }
        options.draw_time_hundredths = *draw_time;
      } else if (option == "--cycles") {
        const auto cycles = ParsePositive(*text);
        if (!cycles)
          return UsageError("invalid cycle count " + shown + " (use a whole number of at least 1)");
        options.cycles = *cycles;
        cycles_given = true;
      } else if (option == "--scale") {
        const auto scale = ParsePositive(*text);
        if (!scale || *scale > 16) return UsageError("invalid scale " + shown + " (use 1 to 16)");
        options.scale = *scale;
      } else {
        if (text->empty()) return UsageError("invalid PNG path ''");
        options.png_path = std::string(*text);
      }
    } else {
      return UsageError("unknown option '" + std::string(arguments[i]) + "'");
    }
    if (stop) return *stop;
  }
  if (options.frontend != FrontendChoice::kHeadless && (cycles_given || options.png_path)) {
    return UsageError(std::string("option ") + (cycles_given ? "--cycles" : "--png") +
                      " needs --headless");
  }
  return parsed;
}

}  // namespace kaleidoscope
