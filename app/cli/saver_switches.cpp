/*
 * Reads the command line of a Windows screensaver: at most one switch (/s, /p or /c), which sets
 * the role and perhaps a window, then any number of --time and --draw-time options.
 * ParseSaverCommandLine goes through the arguments once with a single index, so the switch has to
 * come first. Times are read by the same parsers as the main command line. The first problem ends
 * the reading, and the result then carries an error text and none of the values read.
 */
#include "app/cli/saver_switches.h"

#include <charconv>

#include "app/cli/options.h"
#include "frontends/console/quoted.h"

namespace kaleidoscope {

namespace {

// A window handle as Windows writes it on a command line: decimal, or hexadecimal
// after 0x; never 0.
std::optional<uint64_t> ParseWindowHandle(std::string_view text) {
  const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
  const std::string_view digits = hexadecimal ? text.substr(2) : text;
  if (digits.empty()) return std::nullopt;
  uint64_t handle = 0;
  // The number of digits is not limited; a value beyond 64 bits comes back as an error from
  // from_chars. The comparison with the end refuses trailing text such as "12x".
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), handle, hexadecimal ? 16 : 10);
  if (error != std::errc{} || end != digits.data() + digits.size() || handle == 0) {
    return std::nullopt;
  }
  return handle;
}

// Starts from a new result, so values read before the problem are lost on purpose. Unlike
// UsageError, it adds no line end.
ParsedSaverCommandLine Refuse(std::string problem) {
  ParsedSaverCommandLine parsed;
  parsed.error = "kaleidoscope: " + std::move(problem);
  return parsed;
}

}  // namespace

ParsedSaverCommandLine ParseSaverCommandLine(std::span<const std::string_view> arguments) {
  ParsedSaverCommandLine parsed;
  SaverCommandLine& command = parsed.command;
  std::size_t i = 0;
  // The second character must not be '-', or "--time" would be taken for a switch. A lone "/" or
  // "-" is too short and is refused below as an unknown option. Without a switch the role keeps
  // its default.
  if (i < arguments.size() && arguments[i].size() >= 2 &&
      (arguments[i][0] == '/' || arguments[i][0] == '-') && arguments[i][1] != '-') {
    const std::string_view given = arguments[i++];
    const char letter =
        given[1] >= 'A' && given[1] <= 'Z' ? static_cast<char>(given[1] + 32) : given[1];
    // "/p:1234" and "/p 1234" alike; a handle after "/c" only in the first form, for
    // "/c" alone may be followed by an option.
    std::optional<std::string_view> handle;
    // Longer text needs a colon in third place: "/p:1234" gives the handle "1234", "/saver" is
    // refused. "/p:" gives an empty handle, which is then an invalid window.
    if (given.size() > 2) {
      if (given[2] != ':') return Refuse("unknown switch " + Quoted(given));
      handle = given.substr(3);
    }
    switch (letter) {
      case 's':
        if (handle) return Refuse("switch " + Quoted(given) + " takes no window");
        command.role = SaverRole::kFullScreen;
        break;
      case 'p':
        if (!handle) {
          if (i >= arguments.size()) return Refuse("switch " + Quoted(given) + " needs a window");
          handle = arguments[i++];
        }
        command.role = SaverRole::kPreview;
        break;
      // The handle is optional here, and an argument after "/c" is left for the option loop.
      case 'c':
        command.role = SaverRole::kSettings;
        break;
      default:
        return Refuse("unknown switch " + Quoted(given));
    }
    if (handle) {
      command.window = ParseWindowHandle(*handle);
      if (!command.window) return Refuse("invalid window " + Quoted(*handle));
    }
  }
  // Goes on from where the switch left `i`, so a second switch is refused here as an unknown
  // option. Of a repeated option the last value stands.
  for (; i < arguments.size(); ++i) {
    std::string_view name = arguments[i];
    std::optional<std::string_view> value;
    if (name.starts_with("--") && name.find('=') != std::string_view::npos) {
      value = name.substr(name.find('=') + 1);
      name = name.substr(0, name.find('='));
    }
    if (name != "--time" && name != "--draw-time") {
      return Refuse("unknown option " + Quoted(arguments[i]) +
                    " (a screensaver takes /s, /p WINDOW or /c, then --time and --draw-time)");
    }
    if (!value) {
      if (i + 1 >= arguments.size())
        return Refuse("option " + std::string(name) + " needs a value");
      value = arguments[++i];
    }
    if (name == "--time") {
      command.start_hundredths = ParseTimeOfDay(*value);
      if (!command.start_hundredths) return Refuse("invalid time " + Quoted(*value));
    } else {
      command.draw_time_hundredths = ParseDrawTime(*value);
      if (!command.draw_time_hundredths) return Refuse("invalid draw time " + Quoted(*value));
    }
  }
  return parsed;
}

}  // namespace kaleidoscope
