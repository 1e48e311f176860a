// A libFuzzer target for the time parsers of --time and --draw-time.
//
//   build/fuzz/bin/time_of_day_fuzz tests/fuzz/corpus/time_of_day
//
// The whole input is one value, given to both parsers. Each is checked against
// a plain reading of its forms, written here from scratch: a time of day is
// S[.c[c]] with one to five digits of seconds, HH:MM:SS[.c[c]] with hours to 23
// and minutes and seconds to 59, or HH:MM (seconds 0), below 86400 s; a draw time is S[.c[c]]
// with one or two digits, at most 11 s. Every accepted time also comes back
// from its own text in both forms.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "app/cli/options.h"
#include "fuzz/fuzz_check.h"

namespace kaleidoscope {
namespace {

using fuzzing::Require;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// `digits` digits at `at`, advancing past them; nullopt if they are not there.
std::optional<uint64_t> Digits(std::string_view text, std::size_t& at, std::size_t digits) {
  if (at + digits > text.size()) return std::nullopt;
  uint64_t value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    if (!IsDigit(text[at + i])) return std::nullopt;
    value = value * 10 + static_cast<uint64_t>(text[at + i] - '0');
  }
  at += digits;
  return value;
}

// "", ".c" or ".cc" from `at` to the end, as hundredths; nullopt for anything else.
std::optional<uint64_t> Hundredths(std::string_view text, std::size_t at) {
  if (at == text.size()) return 0;
  if (text[at] != '.') return std::nullopt;
  const std::size_t count = text.size() - at - 1;
  if (count != 1 && count != 2) return std::nullopt;
  ++at;
  const auto value = Digits(text, at, count);
  if (!value) return std::nullopt;
  return count == 1 ? *value * 10 : *value;
}

// S[.c[c]] with 1 to max_whole digits of seconds.
std::optional<uint64_t> Seconds(std::string_view text, std::size_t max_whole) {
  std::size_t whole = 0;
  while (whole < text.size() && IsDigit(text[whole])) ++whole;
  if (whole == 0 || whole > max_whole) return std::nullopt;
  std::size_t at = 0;
  const auto seconds = Digits(text, at, whole);
  const auto hundredths = Hundredths(text, at);
  if (!seconds || !hundredths) return std::nullopt;
  return *seconds * 100 + *hundredths;
}

std::optional<uint32_t> ExpectedTimeOfDay(std::string_view text) {
  std::optional<uint64_t> value;
  if (text.size() == 5 && text[2] == ':') {
    std::size_t at = 0;
    const auto hours = Digits(text, at, 2);
    ++at;
    const auto minutes = Digits(text, at, 2);
    if (hours && minutes && *hours <= 23 && *minutes <= 59) value = (*hours * 60 + *minutes) * 6000;
  } else if (text.size() >= 8 && text[2] == ':' && text[5] == ':') {
    std::size_t at = 0;
    const auto hours = Digits(text, at, 2);
    ++at;
    const auto minutes = Digits(text, at, 2);
    ++at;
    const auto seconds = Digits(text, at, 2);
    const auto hundredths = Hundredths(text, at);
    if (hours && minutes && seconds && hundredths && *hours <= 23 && *minutes <= 59 &&
        *seconds <= 59) {
      value = ((*hours * 60 + *minutes) * 60 + *seconds) * 100 + *hundredths;
    }
  } else {
    value = Seconds(text, 5);
  }
  if (!value || *value >= 8'640'000) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

std::optional<uint32_t> ExpectedDrawTime(std::string_view text) {
  const auto value = Seconds(text, 2);
  if (!value || *value > 1100) return std::nullopt;
  return static_cast<uint32_t>(*value);
}

}  // namespace
}  // namespace kaleidoscope

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace kaleidoscope;
  // A buffer of the input's own size, so that reading past it meets a redzone.
  const std::string buffer(reinterpret_cast<const char*>(data), size);
  const std::string_view text(buffer.data(), buffer.size());

  const std::optional<uint32_t> time = ParseTimeOfDay(text);
  fuzzing::Require(time == ExpectedTimeOfDay(text), "a time of day read unlike its forms");
  if (time) {
    char seconds[16];
    std::snprintf(seconds, sizeof seconds, "%u.%02u", *time / 100, *time % 100);
    char clock[16];
    std::snprintf(clock, sizeof clock, "%02u:%02u:%02u.%02u", *time / 360'000, *time / 6000 % 60,
                  *time / 100 % 60, *time % 100);
    fuzzing::Require(ParseTimeOfDay(seconds) == time && ParseTimeOfDay(clock) == time,
                     "a time of day does not come back from its own text");
  }
  fuzzing::Require(ParseDrawTime(text) == ExpectedDrawTime(text),
                   "a draw time read unlike its form");
  return 0;
}
