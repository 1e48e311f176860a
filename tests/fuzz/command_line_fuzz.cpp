// A libFuzzer target for the command line, given whole argument vectors.
//
//   build/fuzz/bin/command_line_fuzz tests/fuzz/corpus/command_line
//
// The input is split at NUL bytes into arguments, as argv would hold them, and
// parsed as the native program parses its command line. It is then split at
// byte 0xFF instead, NULs kept inside values as a web page's parameters may
// hold them, and parsed as the browser build parses its page's parameters.
//
// Every parse checks: the outcome is a run, --help or --version (exit code 0),
// or a usage error (exit code 2) whose message is one line naming the
// problem, then the pointer to --help, with no control character (the
// bidirectional ones and the line separators included) and no invalid UTF-8
// in it (outside text is shown escaped); a run's options lie
// within the ranges the front ends rely on, and belong to the front end it
// chose; the same arguments always parse the same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/options.h"
#include "frontends/keyboard/utf8_decoder.h"
#include "fuzz/fuzz_check.h"

namespace kaleidoscope {
namespace {

using fuzzing::Require;

constexpr std::string_view kUsagePrefix = "kaleidoscope: ";
constexpr std::string_view kUsageSuffix = "\nTry 'kaleidoscope --help'.\n";

bool SafeToShow(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t start = at;
    const auto code_point = NextCodePoint(text, at);
    if (!code_point) return false;  // cut-off UTF-8
    const bool replaced = *code_point == 0xFFFD && text.substr(start, 3) != "\xef\xbf\xbd";
    if (replaced) return false;  // invalid UTF-8
    if (*code_point == '\n') continue;
    if (*code_point < 0x20 || (*code_point >= 0x7F && *code_point <= 0x9F)) return false;
    // The bidirectional controls and the line and paragraph separators.
    const uint32_t c = *code_point;
    if (c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x2028 && c <= 0x202E) ||
        (c >= 0x2066 && c <= 0x2069)) {
      return false;
    }
  }
  return true;
}

bool SameOptions(const Options& a, const Options& b) {
  return a.frontend == b.frontend && a.start_hundredths == b.start_hundredths &&
         a.draw_time_hundredths == b.draw_time_hundredths && a.cycles == b.cycles &&
         a.png_path == b.png_path && a.scale == b.scale && a.fullscreen == b.fullscreen &&
         a.setup_screensaver == b.setup_screensaver;
}

void CheckOutcome(const ParsedCommandLine& parsed, std::size_t argument_count) {
  if (parsed.exit_code) {
    const int code = *parsed.exit_code;
    Require(code == 0 || code == 2, "an exit code other than 0 or 2");
    const std::string& message = parsed.message;
    if (code == 0) {
      Require(message == UsageText() || message.starts_with("kaleidoscope "),
              "exit code 0 without the help or the version");
      return;
    }
    Require(message.starts_with(kUsagePrefix) && message.ends_with(kUsageSuffix),
            "a usage error not in the usual form");
    Require(message.find('\n') == message.size() - kUsageSuffix.size(),
            "a usage error's problem takes more than one line");
    Require(SafeToShow(message), "a usage error shows a control character or invalid UTF-8");
    return;
  }
  const Options& options = parsed.options;
  Require(!options.start_hundredths || *options.start_hundredths < 8'640'000,
          "a start time outside the day");
  Require(options.draw_time_hundredths <= 1100, "a draw time above 11 s");
  Require(options.cycles >= 1, "fewer than one cycle");
  Require(!options.scale || (*options.scale >= 1 && *options.scale <= 16), "a scale out of 1-16");
  Require(!options.png_path || !options.png_path->empty(), "an empty PNG path");
  const bool headless = options.frontend == FrontendChoice::kHeadless;
  Require(headless || (!options.png_path && options.cycles == 1),
          "headless options without --headless");
  const bool window_or_automatic =
      options.frontend == FrontendChoice::kWindow || options.frontend == FrontendChoice::kAutomatic;
  Require(window_or_automatic || (!options.scale && !options.fullscreen),
          "window options with another front end");
  Require(!options.setup_screensaver || argument_count == 1,
          "--setup-screensaver with another option");
}

void ParseBothWays(const std::vector<std::string_view>& arguments) {
  const ParsedCommandLine parsed = ParseArguments(arguments);
  CheckOutcome(parsed, arguments.size());
  const ParsedCommandLine again = ParseArguments(arguments);
  Require(again.exit_code == parsed.exit_code && again.message == parsed.message &&
              SameOptions(again.options, parsed.options),
          "the same arguments parsed differently");
}

std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == separator) {
      parts.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  return parts;
}

}  // namespace
}  // namespace kaleidoscope

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kaleidoscope;
  const std::string_view input(reinterpret_cast<const char*>(data), size);

  // As argv: C strings, each in an allocation of its own so an over-read meets a redzone.
  std::vector<std::string> strings;
  for (std::string_view part : Split(input, '\0')) strings.emplace_back(part);
  std::vector<const char*> argv = {"kaleidoscope"};
  for (const std::string& string : strings) argv.push_back(string.c_str());
  argv.push_back(nullptr);
  const ParsedCommandLine native = ParseCommandLine(static_cast<int>(argv.size() - 1), argv.data());
  CheckOutcome(native, strings.size());
  std::vector<std::string_view> views(strings.begin(), strings.end());
  const ParsedCommandLine through_views = ParseArguments(views);
  fuzzing::Require(through_views.exit_code == native.exit_code &&
                       through_views.message == native.message &&
                       SameOptions(through_views.options, native.options),
                   "argv and its views parsed differently");

  ParseBothWays(Split(input, '\xff'));
  return 0;
}
