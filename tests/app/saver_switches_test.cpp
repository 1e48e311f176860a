// The screensaver's switches in the forms that Windows and other programs pass.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/saver_switches.h"

namespace kaleidoscope {
namespace {

// Taking a vector lets the tests pass braced lists, the empty one included. The views point at
// string literals, so they stay valid for as long as the result is used.
ParsedSaverCommandLine Parse(std::vector<std::string_view> arguments) {
  return ParseSaverCommandLine(arguments);
}

TEST(SaverSwitchesTest, EverySpellingOfEachRole) {
  struct Case {
    std::vector<std::string_view> arguments;
    SaverRole role;
    std::optional<uint64_t> window;
  };
  // No arguments at all means the settings, as /c does. A window may be decimal or hexadecimal:
  // 0x4d2 is 4 * 256 + 13 * 16 + 2 = 1234. The largest one accepted here is 2^64 - 1, the top of
  // uint64_t.
  const Case cases[] = {
      {{}, SaverRole::kSettings, std::nullopt},
      {{"/s"}, SaverRole::kFullScreen, std::nullopt},
      {{"/S"}, SaverRole::kFullScreen, std::nullopt},
      {{"-s"}, SaverRole::kFullScreen, std::nullopt},
      {{"/p", "1234"}, SaverRole::kPreview, 1234},
      {{"/p:1234"}, SaverRole::kPreview, 1234},
      {{"/P", "0x4d2"}, SaverRole::kPreview, 1234},
      {{"/p", "18446744073709551615"}, SaverRole::kPreview, 18'446'744'073'709'551'615u},
      {{"/c"}, SaverRole::kSettings, std::nullopt},
      {{"/C:1234"}, SaverRole::kSettings, 1234},
      {{"-c:1234"}, SaverRole::kSettings, 1234},
  };
  for (const Case& c : cases) {
    const ParsedSaverCommandLine parsed = Parse(c.arguments);
    // The case without arguments has no first element to name, hence the check before indexing.
    SCOPED_TRACE(c.arguments.empty() ? "(none)" : std::string(c.arguments[0]));
    // The message after << is evaluated only when the assertion fails, that is, when there is an
    // error to dereference.
    ASSERT_FALSE(parsed.error) << *parsed.error;
    EXPECT_EQ(parsed.command.role, c.role);
    EXPECT_EQ(parsed.command.window, c.window);
  }
}

TEST(SaverSwitchesTest, TheProgramsOwnOptionsAfterTheSwitch) {
  // Covers both ways to give a value, as the next argument and after '='. 12:00:01 is 43,201
  // seconds, so 4,320,100 hundredths, and 0.5 seconds is 50.
  const auto parsed = Parse({"/s", "--time", "12:00:01", "--draw-time=0.5"});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  EXPECT_EQ(parsed.command.start_hundredths, 4'320'100u);
  EXPECT_EQ(parsed.command.draw_time_hundredths, 50u);
  // A draw time of 0 must arrive as a value of its own, distinct from the empty optional that
  // stands for no option.
  const auto preview = Parse({"/p", "99", "--draw-time", "0"});
  ASSERT_FALSE(preview.error) << *preview.error;
  EXPECT_EQ(preview.command.window, 99u);
  EXPECT_EQ(preview.command.draw_time_hundredths, 0u);
  // Without one, the saved draw time applies.
  EXPECT_EQ(Parse({"/s"}).command.draw_time_hundredths, std::nullopt);
}

TEST(SaverSwitchesTest, RefusesWhatItCannotRead) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::string_view message;
  };
  // The long window number is 2^64, one more than the largest accepted above, so it must be
  // refused and not wrap to 0. Window 0 itself is refused too.
  const Case cases[] = {
      {{"/x"}, "kaleidoscope: unknown switch '/x'"},
      {{"/sx"}, "kaleidoscope: unknown switch '/sx'"},
      {{"/s:12"}, "kaleidoscope: switch '/s:12' takes no window"},
      {{"/p"}, "kaleidoscope: switch '/p' needs a window"},
      {{"/p", "0"}, "kaleidoscope: invalid window '0'"},
      {{"/p:12a"}, "kaleidoscope: invalid window '12a'"},
      {{"/p", "18446744073709551616"}, "kaleidoscope: invalid window '18446744073709551616'"},
      {{"/s", "--time", "25:00:00"}, "kaleidoscope: invalid time '25:00:00'"},
      {{"/s", "--draw-time", "12"}, "kaleidoscope: invalid draw time '12'"},
      {{"/s", "--time"}, "kaleidoscope: option --time needs a value"},
      {{"/s", "/s"},
       "kaleidoscope: unknown option '/s' (a screensaver takes /s, /p WINDOW or /c, then --time "
       "and --draw-time)"},
      {{"/s", "--window"},
       "kaleidoscope: unknown option '--window' (a screensaver takes /s, /p WINDOW or /c, then "
       "--time and --draw-time)"},
  };
  for (const Case& c : cases) {
    const ParsedSaverCommandLine parsed = Parse(c.arguments);
    // Must be an ASSERT, since the next line dereferences the error. Indexing the first argument
    // is fine because no case here is empty.
    ASSERT_TRUE(parsed.error) << c.arguments[0];
    EXPECT_EQ(*parsed.error, c.message);
  }
}

}  // namespace
}  // namespace kaleidoscope
