/*
 * Turns command-line arguments into Options, or into a message with an exit code. A single table
 * of rules drives both the parsing and the help text: ParseArguments looks each name up there,
 * lets the rule's function store the value, and notes the chosen front end and the options tied to
 * certain front ends. Checks across several options wait until the arguments are all read, so that
 * an option may come before the one it depends on. The first problem found ends the parsing, and
 * the options read so far are dropped. The value parsers report malformed text as nullopt; their
 * callers word the message.
 */
#include "app/cli/options.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <utility>
#include <vector>

#include "frontends/console/quoted.h"
#include "frontends/picture/export_limits.h"
#include "pattern/draw_pace.h"
#include "platform/base/exit_codes.h"
#include "platform/frontend/screen.h"
#include "platform/frontend/time_of_day.h"

namespace kaleidoscope {

namespace {

constexpr int kLargestScale = 16;
// Must stay within uint8_t, for ApplyRandomBits narrows the number to that type after checking it
// against this limit.
constexpr int kLargestRandomBits = 255;
// Nine digits: as many as a whole number of the command line may have.
constexpr int kMostCycles = 999'999'999;
// X servers hand out resource ids below 2^29.
constexpr uint32_t kLargestWindowId = 0x1FFF'FFFF;

// Compares with '0' and '9' directly, so neither the locale nor a sign, a space or a NUL byte can
// slip in. Empty text counts as no number, which is what makes "5." and ".5" malformed further
// down.
bool AllDigits(std::string_view text) {
  if (text.empty()) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  return true;
}

// Whole digits, optionally "." and one or two more, as hundredths.
std::optional<uint64_t> ParseSecondsWithHundredths(std::string_view text, std::size_t max_whole) {
  // Without a dot, find gives npos and substr(0, npos) is the whole text. With two dots, as in
  // "1.2.3", the fraction is "2.3" and fails the digit test.
  const std::size_t dot = text.find('.');
  const std::string_view whole = text.substr(0, dot);
  const std::string_view fraction =
      dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // The limit on whole digits also keeps the sum below from overflowing: the callers pass 5 or 2,
  // far from the range of 64 bits.
  if (!AllDigits(whole) || whole.size() > max_whole) return std::nullopt;
  // The fraction is tested only if there is a dot, since its emptiness means "no fraction" without
  // one and an error with one.
  if (dot != std::string_view::npos && (!AllDigits(fraction) || fraction.size() > 2)) {
    return std::nullopt;
  }
  uint64_t seconds = 0;
  for (char c : whole) seconds = seconds * 10 + static_cast<uint64_t>(c - '0');
  uint64_t hundredths = 0;
  // Runs twice whatever the fraction's length, a missing digit counting as 0: "1.5" gives 5, then
  // 50, and so 150 hundredths, while "1.05" gives 0, then 5, and so 105.
  for (std::size_t i = 0; i < 2; ++i) {
    hundredths =
        hundredths * 10 + (i < fraction.size() ? static_cast<uint64_t>(fraction[i] - '0') : 0);
  }
  return seconds * 100 + hundredths;
}

// "LOW to HIGH", as the help text and the messages give a range.
std::string Range(int64_t low, int64_t high) {
  return std::to_string(low) + " to " + std::to_string(high);
}

// Hundredths as the seconds --draw-time takes: "2", "1.5", "0.25".
std::string Seconds(uint32_t hundredths) {
  std::string text = std::to_string(hundredths / 100);
  // A whole number of seconds gets no point at all. Otherwise a trailing zero is dropped and a
  // leading one kept: 150 leaves 50 and gives "1.5", 125 gives "1.25", 105 leaves 5 and gives
  // "1.05".
  if (const uint32_t fraction = hundredths % 100; fraction != 0) {
    text += fraction % 10 == 0 ? "." + std::to_string(fraction / 10)
                               : (fraction < 10 ? ".0" : ".") + std::to_string(fraction);
  }
  return text;
}

// Reads a whole number from 1 to 999999999. Nine digits always fit an int, so from_chars cannot
// fail once the digits are checked and its result needs no look. Leading zeros count towards the
// nine. Zero is refused here, so callers test just their own limits.
std::optional<int> ParsePositive(std::string_view text) {
  if (!AllDigits(text) || text.size() > 9) return std::nullopt;
  int value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  if (value <= 0) return std::nullopt;
  return value;
}

// The front ends an option belongs to, as a set of bits; 0 for every front end.
using FrontendSet = unsigned;
// Gives each front end a bit of its own, by its place in the enum: kHeadless is 1 and gives 2,
// kWindow is 2 and gives 4. Sets are joined with | and tested with &.
constexpr FrontendSet Only(FrontendChoice frontend) {
  return 1u << static_cast<unsigned>(frontend);
}
// No bit is set, so a test with & would find no front end in it. ParseArguments therefore compares
// with this value first and keeps such options out of the later check.
constexpr FrontendSet kEveryFrontend = 0;

// Applies an option's value to the options; an empty result on success, else what is
// wrong with the value, shown after "invalid ".
using ApplyValue = std::string (*)(std::string_view value, Options& options);

// One row of the option table. An empty value_name makes the option a flag, and ParseArguments
// then uses `set`; otherwise it calls `apply`, which must not be null. Both may be null for a flag
// that does nothing but choose a front end, as `selects` does the work. The help is an owned
// string because some of its texts are put together from constants; the other texts are views of
// literals.
struct OptionRule {
  std::string_view name;          // "--time"
  std::string_view alias;         // "-root": the spelling screensaver daemons use, or empty
  std::string_view value_name;    // "T" for an option with a value, empty for a flag
  FrontendChoice selects;         // the front end a front-end option chooses
  FrontendSet belongs_to;         // the front ends the option is for
  ApplyValue apply;               // for an option with a value
  void (*set)(Options& options);  // for a flag
  std::string help;               // the lines of --help after the name, '\n' between
};

// Stores the result before testing it. On failure this clears an earlier --time, which nobody
// sees, since the caller then returns a fresh result without these options.
std::string ApplyTime(std::string_view value, Options& options) {
  options.start_hundredths = ParseTimeOfDay(value);
  if (options.start_hundredths) return {};
  return "time " + Quoted(value) +
         " (use seconds since midnight, such as 43200.5, or HH:MM[:SS[.cc]])";
}

// The limit is kept in hundredths and divided by 100 for the message, which speaks of seconds.
std::string ApplyDrawTime(std::string_view value, Options& options) {
  const auto draw_time = ParseDrawTime(value);
  if (!draw_time) {
    return "draw time " + Quoted(value) + " (use seconds from " +
           Range(0, kLongestDrawTime_hundredths / 100) + " with up to two decimals, such as 1.5)";
  }
  options.draw_time_hundredths = *draw_time;
  return {};
}

// Does not use ParsePositive, because 0 is a valid value here. At most three digits reach
// from_chars, so the number fits an int; "256" passes the digit test and fails the limit.
std::string ApplyRandomBits(std::string_view value, Options& options) {
  int bits = 0;
  const bool digits = AllDigits(value) && value.size() <= 3;
  if (digits) std::from_chars(value.data(), value.data() + value.size(), bits);
  if (!digits || bits > kLargestRandomBits) {
    return "random bits " + Quoted(value) + " (use a whole number from " +
           Range(0, kLargestRandomBits) + ")";
  }
  options.random_bits = static_cast<uint8_t>(bits);
  return {};
}

// Zero never gets as far as the options: ParsePositive refuses it, so a headless run has at least
// one wallpaper to draw.
std::string ApplyCycles(std::string_view value, Options& options) {
  const auto cycles = ParsePositive(value);
  if (!cycles || *cycles > kMostCycles) {
    return "cycle count " + Quoted(value) + " (use a whole number from " + Range(1, kMostCycles) +
           ")";
  }
  options.cycles = *cycles;
  return {};
}

// An output's path: any text but the empty one; `what` names it in the message.
std::string ApplyPath(std::string_view value, std::string_view what,
                      std::optional<std::string>& path) {
  // The path is not opened or looked up here; "-" is stored like other text. The copy into a
  // string lets the options outlive the arguments they were read from.
  if (value.empty()) return std::string(what) + " ''";
  path = std::string(value);
  return {};
}

std::string ApplyPng(std::string_view value, Options& options) {
  return ApplyPath(value, "PNG path", options.png_path);
}

// Accepts both notations of the same id: the two examples in the message are one number, since
// 0xc00001 is 12582913.
std::string ApplyWindowId(std::string_view value, Options& options) {
  options.window_id = ParseWindowId(value);
  if (options.window_id) return {};
  return "window id " + Quoted(value) + " (use a number such as 12582913 or 0xc00001)";
}

std::string ApplyGif(std::string_view value, Options& options) {
  return ApplyPath(value, "GIF path", options.gif_path);
}

std::string ApplyY4m(std::string_view value, Options& options) {
  return ApplyPath(value, "video path", options.y4m_path);
}

// A failed parse leaves `size` empty, and that doubles as the error sign. Later checks rely on
// `size` being set just when --size was given.
std::string ApplySize(std::string_view value, Options& options) {
  options.size = ParseImageSize(value);
  if (options.size) return {};
  return "size " + Quoted(value) + " (use WIDTHxHEIGHT, each " + Range(1, kLargestExport_px) +
         ", such as 1920x1080)";
}

// The lower limit is tested as well, since ParsePositive lets through anything from 1 upwards.
std::string ApplyFrameRate(std::string_view value, Options& options) {
  const auto rate = ParsePositive(value);
  if (!rate || *rate < kLowestFrameRate || *rate > kHighestFrameRate) {
    return "frame rate " + Quoted(value) + " (use " + Range(kLowestFrameRate, kHighestFrameRate) +
           ")";
  }
  options.frames_per_second = *rate;
  return {};
}

// Options keeps the scale as an optional without a default, so code that reads it can tell "not
// given" from 1.
std::string ApplyScale(std::string_view value, Options& options) {
  const auto scale = ParsePositive(value);
  if (!scale || *scale > kLargestScale) {
    return "scale " + Quoted(value) + " (use " + Range(1, kLargestScale) + ")";
  }
  options.scale = *scale;
  return {};
}

// Writes to the options only after the name is recognised. The names in the message are typed by
// hand and have to follow ParseTerminalGraphics and the help text of --graphics.
std::string ApplyGraphics(std::string_view value, Options& options) {
  if (const auto graphics = ParseTerminalGraphics(value)) {
    options.graphics = *graphics;
    return {};
  }
  return "graphics " + Quoted(value) + " (use auto, kitty, sixel, iterm or blocks)";
}

// Works as ApplyGraphics does; a mode added to ParseFitMode needs its name in this message and in
// the help of --fit.
std::string ApplyFit(std::string_view value, Options& options) {
  if (const auto mode = ParseFitMode(value)) {
    options.fit = *mode;
    return {};
  }
  return "fit " + Quoted(value) + " (use cover, contain or whole)";
}

// Has two uses: in a rule it says that the option chooses no front end, and in Options::frontend
// that no option has chosen one yet.
constexpr FrontendChoice kNoChoice = FrontendChoice::kAutomatic;

// Every option, in the order --help lists them; made once, at the first look, so that
// the help text's limits and defaults are the constants themselves.
const std::vector<OptionRule>& OptionRules() {
  // The rows that choose a front end must stay together at the top, because UsageText starts the
  // "Options:" section at the first row that chooses none. The vector is const and lives until the
  // program ends, so the rule pointers that FindOption returns and ParseArguments collects stay
  // valid. A new option needs a row here, and further code just if it depends on other options.
  static const std::vector<OptionRule> rules = {
      OptionRule{"--headless", "", "", FrontendChoice::kHeadless, kEveryFrontend, nullptr, nullptr,
                 "draw in memory with a virtual clock and no keyboard"},
      OptionRule{"--window", "", "", FrontendChoice::kWindow, kEveryFrontend, nullptr, nullptr,
                 "draw in a window"},
      OptionRule{"--terminal", "", "", FrontendChoice::kTerminal, kEveryFrontend, nullptr, nullptr,
                 "draw in the terminal: the exact picture where it shows\n"
                 "images, else coloured half blocks"},
      OptionRule{"--root", "-root", "", FrontendChoice::kSaver, kEveryFrontend, nullptr, nullptr,
                 "screensaver: draw in the window XSCREENSAVER_WINDOW names,\n"
                 "else in the root window (also -root)"},
      OptionRule{"--window-id", "-window-id", "ID", FrontendChoice::kSaver, kEveryFrontend,
                 ApplyWindowId, nullptr,
                 "screensaver: draw in the existing window ID, decimal or\n"
                 "0x hexadecimal, even with --root (also -window-id)"},
      OptionRule{"--saver", "", "", FrontendChoice::kStandaloneSaver, kEveryFrontend, nullptr,
                 nullptr,
                 "screensaver for an idle daemon: cover every monitor, above\n"
                 "every window, until a key, a click, a touch or a move of\n"
                 "the mouse (not a lock screen)"},
      OptionRule{"--wallpaper", "", "", FrontendChoice::kWallpaper, kEveryFrontend, nullptr,
                 nullptr,
                 "live desktop background on every monitor, below every\n"
                 "window, until SIGTERM"},
      OptionRule{"--time", "", "T", kNoChoice, kEveryFrontend, ApplyTime, nullptr,
                 "start the clock at T: seconds since midnight with up to\n"
                 "two decimals (43200.5) or HH:MM[:SS[.cc]] (12:00:00.50)"},
      OptionRule{"--draw-time", "", "S", kNoChoice, kEveryFrontend, ApplyDrawTime, nullptr,
                 "draw each wallpaper over S seconds of the clock, tile by\n"
                 "tile: " +
                     Range(0, kLongestDrawTime_hundredths / 100) +
                     " with up to two decimals (default " + Seconds(kDefaultDrawTime_hundredths) +
                     "; 0 draws\n"
                     "as fast as the machine can)"},
      OptionRule{"--random-bits", "", "N", kNoChoice, kEveryFrontend, ApplyRandomBits, nullptr,
                 "start the random source with N (" + Range(0, kLargestRandomBits) + ", default " +
                     std::to_string(Options{}.random_bits) +
                     ") in\n"
                     "the bits a reseed from the clock keeps; with --time, this\n"
                     "shows a later wallpaper of another run first"},
      OptionRule{"--cycles", "", "N", kNoChoice, Only(FrontendChoice::kHeadless), ApplyCycles,
                 nullptr,
                 "headless: draw N wallpapers, then stop (default " +
                     std::to_string(Options{}.cycles) + ")"},
      OptionRule{"--png", "", "PATH", kNoChoice, Only(FrontendChoice::kHeadless), ApplyPng, nullptr,
                 "headless: write the screen to PATH as a PNG at the end"},
      OptionRule{"--gif", "", "PATH", kNoChoice, Only(FrontendChoice::kHeadless), ApplyGif, nullptr,
                 "headless: write the run to PATH as a looping animated GIF\n"
                 "that plays as long as the run would in real time"},
      OptionRule{"--y4m", "", "PATH", kNoChoice, Only(FrontendChoice::kHeadless), ApplyY4m, nullptr,
                 "headless: write the run to PATH as a YUV4MPEG2 video stream,\n"
                 "for video tools (--y4m - | ffmpeg -i - out.mp4)"},
      OptionRule{
          "--fps", "", "N", kNoChoice, Only(FrontendChoice::kHeadless), ApplyFrameRate, nullptr,
          "headless: N video frames per second, " + Range(kLowestFrameRate, kHighestFrameRate) +
              " (default " + std::to_string(kDefaultFrameRate) + ")"},
      OptionRule{"--size", "", "WxH", kNoChoice, Only(FrontendChoice::kHeadless), ApplySize,
                 nullptr,
                 "headless: make the PNG, GIF and video W x H pixels, 1 to\n" +
                     std::to_string(kLargestExport_px) + " each (default " +
                     std::to_string(kScreenWidth_px) + "x" + std::to_string(kScreenHeight_px) +
                     "), the screen fitted by --fit"},
      OptionRule{"--quiet", "", "", kNoChoice, Only(FrontendChoice::kHeadless), nullptr,
                 [](Options& options) { options.quiet = true; },
                 "headless: no progress line on standard error"},
      OptionRule{"--scale", "", "N", kNoChoice, Only(FrontendChoice::kWindow), ApplyScale, nullptr,
                 "window: N window pixels per screen pixel"},
      OptionRule{"--fullscreen", "", "", kNoChoice, Only(FrontendChoice::kWindow), nullptr,
                 [](Options& options) { options.fullscreen = true; },
                 "window: start full screen (Alt+Enter toggles)"},
      OptionRule{"--fit", "", "MODE", kNoChoice,
                 Only(FrontendChoice::kWindow) | Only(FrontendChoice::kSaver) |
                     Only(FrontendChoice::kStandaloneSaver) | Only(FrontendChoice::kWallpaper) |
                     Only(FrontendChoice::kHeadless),
                 ApplyFit, nullptr,
                 "how the screen fills a window resized or full screen, a\n"
                 "screensaver's window and --size (default cover):\n"
                 "  cover    all of it, centred, the overflow cropped on\n"
                 "           both sides: no bars\n"
                 "  contain  the whole screen as large as it fits, centred,\n"
                 "           bars left and right or above and below\n"
                 "  whole    the largest whole factor that fits, centred,\n"
                 "           every screen pixel a square of whole pixels\n"
                 "Between whole factors each pixel is the mean of the screen\n"
                 "pixels under it by area; below the screen's size, the\n"
                 "colour most of them show. The terminal fits its own way."},
      OptionRule{"--graphics", "", "MODE", kNoChoice, Only(FrontendChoice::kTerminal),
                 ApplyGraphics, nullptr,
                 "terminal: how to draw (default auto):\n"
                 "  auto    ask the terminal, take the best it answers\n"
                 "  kitty   kitty graphics protocol, exact pixels\n"
                 "  sixel   sixel, each colour to the nearest percent\n"
                 "  iterm   iTerm2 inline images, exact pixels\n"
                 "  blocks  coloured half blocks, two pixels per cell"},
  };
  return rules;
}

// Matches the whole name, so abbreviations such as "--term" are not found; nullptr means an
// unknown option.
const OptionRule* FindOption(std::string_view name) {
  for (const OptionRule& rule : OptionRules()) {
    // The test for an empty alias matters: without it an empty argument would equal the empty
    // alias of the first row and be taken for --headless.
    if (rule.name == name || (!rule.alias.empty() && rule.alias == name)) return &rule;
  }
  return nullptr;
}

// Builds a new result instead of changing the one in progress, so a caller that stops gets default
// options and never a half-read command line.
ParsedCommandLine Stop(int exit_code, std::string message) {
  ParsedCommandLine parsed;
  parsed.exit_code = exit_code;
  parsed.message = std::move(message);
  return parsed;
}

// Adds the program's name, the pointer to --help and the line ends, so `problem` is a bare phrase
// without a full stop.
ParsedCommandLine UsageError(const std::string& problem) {
  return Stop(kExitCodeUsage, "kaleidoscope: " + problem + "\nTry 'kaleidoscope --help'.\n");
}

}  // namespace

// Text without a colon is read as plain seconds, text with one as a clock time. "43200.5" and
// "12:00:00.50" both give 4320050.
std::optional<uint32_t> ParseTimeOfDay(std::string_view text) {
  std::optional<uint64_t> hundredths;
  if (text.find(':') == std::string_view::npos) {
    // Five digits are enough for the last second of a day, 86399. They also admit values up to
    // 99999, which the check against kHundredthsPerDay at the end refuses.
    hundredths = ParseSecondsWithHundredths(text, 5);
  } else {
    // HH:MM is HH:MM:00; hundredths come only after the seconds.
    const std::size_t first = text.find(':');
    // In "12:00" there is no second colon and `second` is npos. The length worked out for the
    // minutes is then huge, and substr cuts it at the end of the text; the seconds become "00".
    const std::size_t second = text.find(':', first + 1);
    const std::string_view hours = text.substr(0, first);
    const std::string_view minutes = text.substr(first + 1, second - first - 1);
    const std::string_view rest = second == std::string_view::npos ? "00" : text.substr(second + 1);
    if (!AllDigits(hours) || hours.size() != 2 || !AllDigits(minutes) || minutes.size() != 2) {
      return std::nullopt;
    }
    const auto seconds = ParseSecondsWithHundredths(rest, 2);
    // ParseSecondsWithHundredths limits the whole digits to two but accepts one, so "12:00:5" has
    // to be refused here. A third colon lands in `rest` and fails the digit test.
    if (!seconds || rest.substr(0, rest.find('.')).size() != 2) return std::nullopt;
    const int h = (hours[0] - '0') * 10 + (hours[1] - '0');
    const int m = (minutes[0] - '0') * 10 + (minutes[1] - '0');
    // The seconds are in hundredths already, so 6000 stands for 60 seconds; 59.99 is 5999 and
    // passes, a leap second does not.
    if (h > 23 || m > 59 || *seconds >= 6000) return std::nullopt;
    hundredths = static_cast<uint64_t>(h * 3600 + m * 60) * 100 + *seconds;
  }
  if (!hundredths || *hundredths >= kHundredthsPerDay) return std::nullopt;
  return static_cast<uint32_t>(*hundredths);
}

// Two whole digits allow at most 99.99 seconds, or 9999 hundredths, before the real limit is
// applied, so the result fits 32 bits. "002" is refused for its length although its value would
// do.
std::optional<uint32_t> ParseDrawTime(std::string_view text) {
  const std::optional<uint64_t> hundredths = ParseSecondsWithHundredths(text, 2);
  if (!hundredths || *hundredths > kLongestDrawTime_hundredths) return std::nullopt;
  return static_cast<uint32_t>(*hundredths);
}

std::optional<uint32_t> ParseWindowId(std::string_view text) {
  const bool hexadecimal = text.starts_with("0x") || text.starts_with("0X");
  // The prefix is cut off by hand because from_chars does not accept "0x", even in base 16.
  const std::string_view digits = hexadecimal ? text.substr(2) : text;
  // Ten digits in either base fit 64 bits (ten hexadecimal ones are 40 bits), so the limit on the
  // id below works on the true value. A bare "0x" ends here as empty.
  if (digits.empty() || digits.size() > 10) return std::nullopt;
  uint64_t id = 0;
  const auto [end, error] =
      std::from_chars(digits.data(), digits.data() + digits.size(), id, hexadecimal ? 16 : 10);
  // from_chars stops at the first character that is not a digit and still reports success, so
  // "12abc" would pass as 12 without the test that the whole text was used.
  if (error != std::errc{} || end != digits.data() + digits.size()) return std::nullopt;
  if (id == 0 || id > kLargestWindowId) return std::nullopt;
  return static_cast<uint32_t>(id);
}

std::optional<ImageSize> ParseImageSize(std::string_view text) {
  // Splits at the first lowercase 'x': "1920x1080" gives 1920 and 1080. In "1x2x3" the height is
  // "2x3", and in "x1080" the width is empty; ParsePositive refuses both.
  const std::size_t x = text.find('x');
  if (x == std::string_view::npos) return std::nullopt;
  const auto width = ParsePositive(text.substr(0, x));
  const auto height = ParsePositive(text.substr(x + 1));
  if (!width || !height || *width > kLargestExport_px || *height > kLargestExport_px) {
    return std::nullopt;
  }
  return ImageSize{*width, *height};
}

// Used for messages only; the stored path stays "-".
std::string ShownPath(std::string_view path) {
  return path == "-" ? "standard output" : Quoted(path);
}

std::string UsageText() {
  constexpr std::size_t kHelpColumn = 20;
  std::string text =
      "Usage: kaleidoscope [OPTION]...\n"
      "Fills the screen with hexagonal kaleidoscope wallpapers, a new one at every\n"
      "twelve-second mark of the clock. Any key ends the program. As a screensaver\n"
      "(--root, --window-id, --saver) or a wallpaper (--wallpaper) it prints nothing\n"
      "and ends on SIGTERM; --saver also ends at the first input.\n"
      "\n"
      "Front ends (default: a window when a display is available, else the terminal):\n";
  bool in_front_ends = true;
  // Prints the rows in table order, with the second heading put in once, before the first row that
  // chooses no front end.
  for (const OptionRule& rule : OptionRules()) {
    if (in_front_ends && rule.selects == kNoChoice) {
      text += "\nOptions:\n";
      in_front_ends = false;
    }
    std::string line = "  ";
    line.append(rule.name);
    if (!rule.value_name.empty()) line.append(" ").append(rule.value_name);
    // Pads the name to the help column but keeps at least one space after a longer one: "  --time
    // T" has 10 characters and grows to 20, while a line of 22 would grow to 23.
    line.resize(std::max(line.size() + 1, kHelpColumn), ' ');
    std::string_view help = rule.help;
    // Takes the help one line at a time: the first follows the option's name, the rest are
    // indented to the same column. The last line has no '\n', so the remainder becomes empty and
    // the loop ends. A rule without help would not be printed at all, name included.
    for (bool first = true; !help.empty(); first = false) {
      const std::size_t end = help.find('\n');
      if (first) {
        text += line;
      } else {
        text.append(kHelpColumn, ' ');
      }
      text.append(help.substr(0, end)).append("\n");
      help = end == std::string_view::npos ? std::string_view{} : help.substr(end + 1);
    }
  }
  // These three are handled in ParseArguments outside the table, so their help is written by hand,
  // aligned to the same column of 20. A change of kHelpColumn has to be made here too.
  text +=
      "  --setup-screensaver\n"
      "                    add Kaleidoscope to your screensavers in XScreenSaver\n"
      "                    (X11), in ~/.xscreensaver, and exit; on Wayland, print\n"
      "                    the lines for swayidle or hypridle instead\n"
      "  --help            show this help and exit\n"
      "  --version         show the version and the front ends of this build, and\n"
      "                    exit\n"
      "\n"
      "A PATH of '-' is standard output. An option given more than once counts as\n"
      "given last.\n";
  return text;
}

// Expects argc to be at least 1, as argv[0] is skipped. The views point into argv, and the result
// keeps no view of them: paths and messages are strings of their own.
ParsedCommandLine ParseCommandLine(int argc, const char* const* argv) {
  const std::vector<std::string_view> arguments(argv + 1, argv + argc);
  return ParseArguments(arguments);
}

// Works in two passes: the loop reads each argument, and the checks after it look at combinations.
ParsedCommandLine ParseArguments(std::span<const std::string_view> arguments) {
  ParsedCommandLine parsed;
  Options& options = parsed.options;
  // The spelling of the option that chose the front end, and of each option that
  // belongs to some front ends only, for the messages about conflicts.
  std::string_view chosen_by;
  std::vector<const OptionRule*> scoped;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    std::string_view name = arguments[i];
    std::optional<std::string_view> inline_value;
    // The first '=' splits, so "--png=a=b" writes to "a=b", and "--png=" has a value, the empty
    // one, which ApplyPath refuses. Names with a single dash are not split: "-window-id=5" is an
    // unknown option.
    if (name.starts_with("--") && name.find('=') != std::string_view::npos) {
      inline_value = name.substr(name.find('=') + 1);
      name = name.substr(0, name.find('='));
    }
    // Returns at once, so arguments after --help are not looked at, whereas an error before it has
    // already been reported.
    if (name == "--help" || name == "-h") return Stop(0, UsageText());
    if (name == "--version") {
      return Stop(0, std::string("kaleidoscope ") + KALEIDOSCOPE_VERSION +
                         "\nfront ends: " + KALEIDOSCOPE_FRONTENDS + "\n");
    }
    if (name == "--setup-screensaver") {
      if (inline_value) return UsageError("option --setup-screensaver takes no value");
      options.setup_screensaver = true;
      continue;
    }
    const OptionRule* rule = FindOption(name);
    // Shows the argument as it was given, value included, and quoted because it may hold any text.
    // The messages further down can print `name` bare, as it has matched a spelling in the table.
    if (rule == nullptr) return UsageError("unknown option " + Quoted(arguments[i]));
    if (rule->value_name.empty()) {
      if (inline_value) return UsageError("option " + std::string(name) + " takes no value");
      if (rule->set != nullptr) rule->set(options);
    } else {
      if (!inline_value && i + 1 >= arguments.size()) {
        return UsageError("option " + std::string(name) + " needs a value");
      }
      // The next argument is taken as the value whatever it looks like. That is what lets "--y4m
      // -" work, and it also means that "--png --gif" writes a PNG to a file named "--gif".
      const std::string_view value = inline_value ? *inline_value : arguments[++i];
      const std::string problem = rule->apply(value, options);
      if (!problem.empty()) return UsageError("invalid " + problem);
    }
    if (rule->selects != kNoChoice) {
      // Choosing the same front end twice is fine, so --root and --window-id may be combined: both
      // select kSaver.
      if (options.frontend != kNoChoice && options.frontend != rule->selects) {
        return UsageError("options " + std::string(chosen_by) + " and " + std::string(name) +
                          " cannot be used together");
      }
      options.frontend = rule->selects;
      // Points at the name in the static table, so it stays valid for the messages after the loop;
      // "-root" is reported there as "--root".
      chosen_by = rule->name;
    }
    if (rule->belongs_to != kEveryFrontend) scoped.push_back(rule);
  }
  // Counts the arguments instead of looking at the options, so a second --setup-screensaver is
  // refused too.
  if (options.setup_screensaver && arguments.size() != 1) {
    return UsageError("option --setup-screensaver takes no other options");
  }
  // Has to come after the loop, because the front end may be named last, as in "--scale 2
  // --window".
  for (const OptionRule* rule : scoped) {
    if (options.frontend == kNoChoice) {
      // Without a choice the window or the terminal runs; options of neither need their
      // front end chosen.
      const FrontendSet may_run = Only(FrontendChoice::kWindow) | Only(FrontendChoice::kTerminal);
      // --scale passes because the window may run, --cycles does not. The message can name
      // --headless because the options in the table that belong to neither the window nor the
      // terminal are all headless ones; an option for another front end alone would need a
      // different text.
      if ((rule->belongs_to & may_run) == 0) {
        return UsageError("option " + std::string(rule->name) + " needs --headless");
      }
    } else if ((rule->belongs_to & Only(options.frontend)) == 0) {
      return UsageError("options " + std::string(chosen_by) + " and " + std::string(rule->name) +
                        " cannot be used together");
    }
  }
  // Options that only change an output need it, and two outputs cannot share a file.
  const bool frame_rate_given = std::any_of(
      scoped.begin(), scoped.end(), [](const OptionRule* rule) { return rule->name == "--fps"; });
  // frames_per_second has a default and cannot show whether --fps was given, so the list of rules
  // met is searched instead. `size` and the paths are optionals and can be tested directly.
  if (frame_rate_given && !options.y4m_path) return UsageError("option --fps needs --y4m");
  if (options.size && !options.png_path && !options.gif_path && !options.y4m_path) {
    return UsageError("option --size needs --png, --gif or --y4m");
  }
  const bool fit_given = std::any_of(scoped.begin(), scoped.end(),
                                     [](const OptionRule* rule) { return rule->name == "--fit"; });
  // Applies to the headless front end alone: the window, the screensaver and the wallpaper use the
  // fit without --size.
  if (fit_given && options.frontend == FrontendChoice::kHeadless && !options.size) {
    return UsageError("option --fit needs --size");
  }
  const std::pair<std::string_view, const std::optional<std::string>*> outputs[] = {
      {"--png", &options.png_path}, {"--gif", &options.gif_path}, {"--y4m", &options.y4m_path}};
  // Compares each pair once, PNG with GIF, PNG with video, then GIF with video. The paths are
  // compared as text, "-" included, so two outputs cannot both go to standard output.
  for (std::size_t i = 0; i < std::size(outputs); ++i) {
    for (std::size_t j = i + 1; j < std::size(outputs); ++j) {
      const auto& [first, first_path] = outputs[i];
      const auto& [second, second_path] = outputs[j];
      if (*first_path && *second_path && **first_path == **second_path) {
        return UsageError("options " + std::string(first) + " and " + std::string(second) +
                          " cannot both write to " + ShownPath(**first_path));
      }
    }
  }
  return parsed;
}

}  // namespace kaleidoscope
