// The command line: its value forms, its conflicts and how it shows outside text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/cli/options.h"
#include "frontends/console/quoted.h"

namespace kaleidoscope {
namespace {

// Takes the vector by value so that the program name can be put in front without changing the
// caller's list.
ParsedCommandLine Parse(std::vector<const char*> arguments) {
  // The parser gets an argc and argv pair as main does, with the program name at index 0 and the
  // case's arguments from index 1.
  arguments.insert(arguments.begin(), "kaleidoscope");
  return ParseCommandLine(static_cast<int>(arguments.size()), arguments.data());
}

TEST(CommandLineTest, TimesOfDayInBothForms) {
  struct Case {
    const char* text;
    std::optional<uint32_t> hundredths;
  };
  // A single decimal is tenths and two are hundredths: "43200.5" ends in 50, "43200.05" in 05. The
  // clock form needs two digits per field, and a fraction only follows seconds, so "12:00.50" is
  // refused while "12:00:00.5" passes. 23:59 is 86,340 seconds, hence 8,634,000. The day ends at
  // 86399.99; both "86400" and "24:00:00" are out.
  const Case cases[] = {
      {"43200", 4'320'000},       {"43200.5", 4'320'050},
      {"43200.05", 4'320'005},    {"0.99", 99},
      {"86399.99", 8'639'999},    {"12:00:00", 4'320'000},
      {"12:00:00.5", 4'320'050},  {"23:59:59.99", 8'639'999},
      {"00:00:00.07", 7},         {"86400", std::nullopt},
      {".5", std::nullopt},       {"5.", std::nullopt},
      {"1.234", std::nullopt},    {"12:00", 4'320'000},
      {"23:59", 8'634'000},       {"12:00.50", std::nullopt},
      {"12:60", std::nullopt},    {"12:0", std::nullopt},
      {"12:", std::nullopt},      {"1:00:00", std::nullopt},
      {"24:00:00", std::nullopt}, {"12:60:00", std::nullopt},
      {"12:00:60", std::nullopt}, {"-1", std::nullopt},
      {"", std::nullopt},         {"12:00:00.123", std::nullopt},
  };
  // The text is streamed so that a failure names the case, since the loop gives them all the same
  // source line.
  for (const Case& c : cases) EXPECT_EQ(ParseTimeOfDay(c.text), c.hundredths) << c.text;
}

TEST(CommandLineTest, DrawTimesFromZeroToElevenSeconds) {
  struct Case {
    const char* text;
    std::optional<uint32_t> hundredths;
  };
  // The upper bound is inclusive: "11.00" gives 1100 and "11.01" is the first value past it. "1e1"
  // would be 10 seconds, within range, but exponents are not part of the accepted form.
  const Case cases[] = {{"2", 200},
                        {"1.5", 150},
                        {"0.25", 25},
                        {"0", 0},
                        {"11", 1100},
                        {"11.00", 1100},
                        {"11.01", std::nullopt},
                        {"12", std::nullopt},
                        {"-1", std::nullopt},
                        {"1e1", std::nullopt},
                        {"", std::nullopt},
                        {"100", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseDrawTime(c.text), c.hundredths) << c.text;
  // With no option given the draw time is 2 seconds.
  EXPECT_EQ(Parse({}).options.draw_time_hundredths, 200u);
}

TEST(CommandLineTest, RandomBitsFromZeroTo255) {
  struct Case {
    const char* text;
    std::optional<uint8_t> bits;  // nullopt: refused
  };
  // Leading zeros are allowed, so "007" is 7. "0x10" and "1.0" are refused for their form, as
  // either value would be within range.
  const Case cases[] = {{"0", 0},
                        {"255", 255},
                        {"007", 7},
                        {"256", std::nullopt},
                        {"1000", std::nullopt},
                        {"-1", std::nullopt},
                        {"", std::nullopt},
                        {"0x10", std::nullopt},
                        {"1.0", std::nullopt}};
  for (const Case& c : cases) {
    // Goes through the whole command line, not a single value parser, so the exit code and the
    // message are checked along with the value.
    const ParsedCommandLine parsed = Parse({"--random-bits", c.text});
    if (c.bits) {
      EXPECT_FALSE(parsed.exit_code) << c.text;
      EXPECT_EQ(parsed.options.random_bits, *c.bits) << c.text;
    } else {
      EXPECT_EQ(parsed.exit_code, 2) << c.text;
      // Only the first line is compared, because a usage error adds a second line pointing to
      // --help. Without a newline, find gives npos and substr keeps the whole message, so the
      // comparison still works.
      EXPECT_EQ(parsed.message.substr(0, parsed.message.find('\n')),
                "kaleidoscope: invalid random bits '" + std::string(c.text) +
                    "' (use a whole number from 0 to 255)");
    }
  }
  // Without the option the bits are 0, the same value that an explicit "0" gives.
  EXPECT_EQ(Parse({}).options.random_bits, 0);
}

TEST(CommandLineTest, ImageSizesFromOneToSixteenThousandThreeHundredAndEightyFour) {
  struct Case {
    const char* text;
    std::optional<ImageSize> size;
  };
  // Each side must be 1 to 16384. "0x5" is a zero width here, not a hexadecimal number, and the
  // separator is a lower-case x only. 99999999999 does not fit in 32 bits, so it must be refused
  // and not wrap to some smaller size.
  const Case cases[] = {{"1920x1080", ImageSize{1920, 1080}},
                        {"1x1", ImageSize{1, 1}},
                        {"16384x16384", ImageSize{16384, 16384}},
                        {"0640x0480", ImageSize{640, 480}},
                        {"0x5", std::nullopt},
                        {"16385x1", std::nullopt},
                        {"axb", std::nullopt},
                        {"12x", std::nullopt},
                        {"x12", std::nullopt},
                        {"12", std::nullopt},
                        {"1920X1080", std::nullopt},
                        {"1x2x3", std::nullopt},
                        {"-1x5", std::nullopt},
                        {" 1x5", std::nullopt},
                        {"99999999999x1", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseImageSize(c.text), c.size) << c.text;
}

// When two options clash the message names them in a fixed order, not the order typed:
// "--fullscreen --headless" is reported as --headless and --fullscreen. A single-dash "-root" is
// reported as "--root".
TEST(CommandLineTest, ConflictsNameBothOptionsAndTheLastRepeatCounts) {
  struct Case {
    std::vector<const char*> arguments;
    std::string message;  // empty when the line is accepted
  };
  // With another front end named, an output option is reported as a clash; with none named, the
  // message says which option it needs. Compare "--window --gif" with "--png" alone. Two outputs
  // may not share a destination, be it standard output or one file name, but a single "-" beside
  // named files is accepted. The "-window-id" spelling takes its value as the next argument, so
  // "-window-id=5" is unknown.
  const Case cases[] = {
      {{"--headless", "--window"}, "options --headless and --window cannot be used together"},
      {{"--window", "--terminal"}, "options --window and --terminal cannot be used together"},
      {{"--headless", "--scale", "2"}, "options --headless and --scale cannot be used together"},
      {{"--fullscreen", "--headless"},
       "options --headless and --fullscreen cannot be used together"},
      {{"--terminal", "--fullscreen"},
       "options --terminal and --fullscreen cannot be used together"},
      {{"--png", "x.png"}, "option --png needs --headless"},
      {{"--terminal", "--cycles", "3"}, "options --terminal and --cycles cannot be used together"},
      {{"--headless", "--headless", "--cycles", "1", "--cycles=4"}, ""},
      {{"--window", "--gif", "a.gif"}, "options --window and --gif cannot be used together"},
      {{"--y4m", "-"}, "option --y4m needs --headless"},
      {{"--headless", "--fps", "30"}, "option --fps needs --y4m"},
      {{"--headless", "--size", "1920x1080"}, "option --size needs --png, --gif or --y4m"},
      {{"--headless", "--png", "-", "--y4m", "-"},
       "options --png and --y4m cannot both write to standard output"},
      {{"--headless", "--gif", "out", "--y4m", "x", "--png", "out"},
       "options --png and --gif cannot both write to 'out'"},
      {{"--headless", "--png", "-", "--gif", "a.gif", "--y4m", "b", "--fps", "60", "--size", "1x1",
        "--quiet"},
       ""},
      {{"--scale", "3"}, ""},
      {{"--window", "--graphics", "kitty"},
       "options --window and --graphics cannot be used together"},
      {{"--graphics=sixel", "--headless"},
       "options --headless and --graphics cannot be used together"},
      {{"--graphics", "blocks"}, ""},
      {{"--root", "--headless"}, "options --root and --headless cannot be used together"},
      {{"--window-id", "5", "--terminal"},
       "options --window-id and --terminal cannot be used together"},
      {{"-root", "--scale", "2"}, "options --root and --scale cannot be used together"},
      {{"--window-id=0x1", "--png", "x.png"},
       "options --window-id and --png cannot be used together"},
      {{"-window-id=5"}, "unknown option '-window-id=5'"},
      {{"--fit", "contain"}, ""},  // the window's, unused if the terminal runs instead
      {{"--window", "--fit=whole"}, ""},
      {{"-root", "--fit", "contain"}, ""},
      {{"--headless", "--png", "x.png", "--size", "1920x1080", "--fit", "whole"}, ""},
      {{"--headless", "--png", "x.png", "--fit", "whole"}, "option --fit needs --size"},
      {{"--terminal", "--fit", "cover"}, "options --terminal and --fit cannot be used together"},
      {{"--cycles", "2", "--fit", "cover"}, "option --cycles needs --headless"},
      {{"-root", "-window-id", "0x1", "--time", "12:00:00", "--draw-time", "5"}, ""},
      {{"--setup-screensaver"}, ""},
      {{"--setup-screensaver", "--root"}, "option --setup-screensaver takes no other options"},
      {{"--time", "12:00", "--setup-screensaver"},
       "option --setup-screensaver takes no other options"},
      {{"--setup-screensaver=yes"}, "option --setup-screensaver takes no value"},
  };
  for (const Case& c : cases) {
    const ParsedCommandLine parsed = Parse(c.arguments);
    // An empty expected message stands for acceptance; the parser's own message is printed if the
    // line is refused after all.
    if (c.message.empty()) {
      EXPECT_FALSE(parsed.exit_code) << parsed.message;
    } else {
      EXPECT_EQ(parsed.exit_code, 2);
      // The table leaves out the "kaleidoscope: " prefix that starts these messages, so it is
      // added here.
      EXPECT_EQ(parsed.message.substr(0, parsed.message.find('\n')), "kaleidoscope: " + c.message);
    }
  }
  // A usage error's whole message: what is wrong, and where to read more.
  EXPECT_EQ(Parse({"--headless", "--gif", "a.gif", "--fps", "60"}).message,
            "kaleidoscope: option --fps needs --y4m\nTry 'kaleidoscope --help'.\n");
  // The later value wins even though the two are written in different forms, one separate and one
  // with an equals sign.
  EXPECT_EQ(Parse({"--headless", "--cycles", "1", "--cycles=4"}).options.cycles, 4);
  // Nine digits still fit in a 32-bit int, so the count must come back unchanged.
  EXPECT_EQ(Parse({"--headless", "--cycles", "999999999"}).options.cycles, 999'999'999);
  EXPECT_TRUE(Parse({"--setup-screensaver"}).options.setup_screensaver);
  // --help is the exception to the rule that --setup-screensaver stands alone: the exit code is 0,
  // not 2.
  EXPECT_EQ(Parse({"--setup-screensaver", "--help"}).exit_code, 0);
}

TEST(CommandLineTest, FitModesByName) {
  EXPECT_EQ(Parse({}).options.fit, FitMode::kCover);
  // Each mode is turned into its name and parsed back, so FitModeName and the parser must agree on
  // the spelling.
  for (const FitMode mode : {FitMode::kCover, FitMode::kContain, FitMode::kWhole}) {
    // Held in a named string because Parse receives only a pointer to its characters, which must
    // stay valid during the call.
    const std::string argument = "--fit=" + std::string(FitModeName(mode));
    const ParsedCommandLine parsed = Parse({"--window", argument.c_str()});
    EXPECT_FALSE(parsed.exit_code) << parsed.message;
    EXPECT_EQ(parsed.options.fit, mode) << argument;
  }
  const ParsedCommandLine parsed = Parse({"--fit", "fill"});
  EXPECT_EQ(parsed.exit_code, 2);
  // The refusal lists the accepted names, so a new mode would need this text changed as well as
  // the loop above.
  EXPECT_EQ(parsed.message.substr(0, parsed.message.find('\n')),
            "kaleidoscope: invalid fit 'fill' (use cover, contain or whole)");
}

TEST(CommandLineTest, GraphicsModesByName) {
  struct Case {
    const char* name;
    TerminalGraphics choice;
  };
  // --terminal is given each time because --graphics clashes with the window and headless front
  // ends.
  for (const Case& c :
       {Case{"auto", TerminalGraphics::kAuto}, Case{"kitty", TerminalGraphics::kKitty},
        Case{"sixel", TerminalGraphics::kSixel}, Case{"iterm", TerminalGraphics::kIterm},
        Case{"blocks", TerminalGraphics::kBlocks}}) {
    const ParsedCommandLine parsed = Parse({"--terminal", "--graphics", c.name});
    EXPECT_FALSE(parsed.exit_code) << parsed.message;
    EXPECT_EQ(parsed.options.graphics, c.choice) << c.name;
  }
  EXPECT_EQ(Parse({}).options.graphics, TerminalGraphics::kAuto);
  // Names are case-sensitive, so "Kitty" fails. The empty string is a value that was given but is
  // empty, not a missing one.
  for (const char* bad : {"Kitty", "", "png"}) {
    const ParsedCommandLine parsed = Parse({"--terminal", "--graphics", bad});
    EXPECT_EQ(parsed.exit_code, 2) << bad;
    // Checks just this fragment, which leaves the rest of the wording free to change.
    EXPECT_NE(parsed.message.find("invalid graphics"), std::string::npos) << parsed.message;
  }
}

TEST(CommandLineTest, TheScreensaversWindowIdWinsOverRootWhereverItStands) {
  // A settings dialog appends "-window-id 0x..." to the daemon's "kaleidoscope --root".
  for (const auto& arguments : {std::vector<const char*>{"--root", "-window-id", "0xc00001"},
                                std::vector<const char*>{"--window-id=12582913", "-root"}}) {
    const ParsedCommandLine parsed = Parse(arguments);
    // ASSERT leaves the test at once, since the options checked below mean little if the line was
    // refused.
    ASSERT_FALSE(parsed.exit_code) << parsed.message;
    EXPECT_EQ(parsed.options.frontend, FrontendChoice::kSaver);
    EXPECT_EQ(parsed.options.window_id, 0xc00001u);
  }
  // Root alone leaves the id unset, which keeps it distinct from any id given on the line.
  EXPECT_EQ(Parse({"-root"}).options.window_id, std::nullopt);
  // The 36 characters reach just past the quoted '0' and its following space, so the hint after
  // them is not compared.
  EXPECT_EQ(Parse({"--window-id", "0"}).message.substr(0, 36),
            "kaleidoscope: invalid window id '0' ");
}

TEST(CommandLineTest, WindowIdsInDecimalOrHexadecimal) {
  struct Case {
    const char* text;
    std::optional<uint32_t> id;
  };
  // The limit is the same in both bases: 0x1fffffff, or 536870911, passes and 0x20000000 is
  // refused. Either case of the 0x prefix works, but it needs digits after it. Zero is refused in
  // both forms, as are signs, blanks and trailing letters.
  const Case cases[] = {
      {"12582913", 0xc00001},     {"0xc00001", 0xc00001},       {"0XC00001", 0xc00001},
      {"0x1fffffff", 0x1fffffff},  // the largest id a server hands out
      {"536870911", 0x1fffffff},  {"0x20000000", std::nullopt}, {"99999999999", std::nullopt},
      {"0", std::nullopt},        {"0x0", std::nullopt},        {"0x", std::nullopt},
      {"-1", std::nullopt},       {"+5", std::nullopt},         {" 5", std::nullopt},
      {"12a", std::nullopt},      {"0x12g", std::nullopt},      {"", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseWindowId(c.text), c.id) << c.text;
}

TEST(CommandLineTest, OutsideTextIsShownEscaped) {
  struct Case {
    std::string text;
    std::string shown;
  };
  // ESC is shown as \e and other control bytes as \x with two digits. Valid UTF-8 stays readable,
  // but invalid sequences and direction controls are escaped byte by byte: U+202E becomes
  // \xe2\x80\xae. The literal before "31m" is split because a hex escape takes every hex digit
  // after it, and the NUL case passes its length, 3, because a C string would end at the NUL.
  const Case cases[] = {
      {"12:00", "'12:00'"},
      {"\x1b]0;TITLE\a", "'\\e]0;TITLE\\x07'"},
      {"a\tb\x7f", "'a\\x09b\\x7f'"},
      {"\xff\xfe", "'\\xff\\xfe'"},
      {"\xe2\x82", "'\\xe2\\x82'"},  // a cut-off character
      {"\xc2\x9b"
       "31m",
       "'\\xc2\\x9b31m'"},           // the C1 control CSI
      {"\xc0\xaf", "'\\xc0\\xaf'"},  // an overlong '/'
      {"Привет €", "'Привет €'"},
      // Bidirectional controls (RLO, LRI, ALM) and the line and paragraph separators.
      {"a\u202e1gnp.exe", "'a\\xe2\\x80\\xae1gnp.exe'"},
      {"\u2066\u061c", "'\\xe2\\x81\\xa6\\xd8\\x9c'"},
      {"one\u2028two\u2029", "'one\\xe2\\x80\\xa8two\\xe2\\x80\\xa9'"},
      {"a\u2010b\u202fc", "'a\u2010b\u202fc'"},  // a hyphen and a narrow space stay
      {"it's \\", "'it\\'s \\\\'"},
      {std::string("a\0b", 3), "'a\\x00b'"},
  };
  for (const Case& c : cases) EXPECT_EQ(Quoted(c.text), c.shown);
  // A refused value is echoed in the error, so the whole path is checked too: no raw ESC may reach
  // the message, and the escaped form must be there.
  const ParsedCommandLine parsed = Parse({"--time", "\x1b]0;TITLE\a"});
  EXPECT_EQ(parsed.message.find('\x1b'), std::string::npos) << parsed.message;
  EXPECT_NE(parsed.message.find("'\\e]0;TITLE\\x07'"), std::string::npos) << parsed.message;
}

// A web page's parameter may hold a NUL, which a C string would cut the value at.
TEST(CommandLineTest, ValuesWithANulAreRefusedWhole) {
  using namespace std::string_view_literals;
  struct Case {
    std::string_view argument;
    std::string_view shown;
  };
  // Cut at the NUL, the first and last values would read as "12:00:01" and "1", both valid, so a
  // refusal shows that the whole value was examined. The sv suffix keeps the bytes from the NUL
  // onward, because the view carries its length.
  const Case cases[] = {
      {"--time=12:00:01\0junk"sv, "invalid time '12:00:01\\x00junk'"},
      {"--time=\0"sv, "invalid time '\\x00'"},
      {"--draw-time=1\0"sv, "invalid draw time '1\\x00'"},
  };
  for (const Case& c : cases) {
    // These views go straight to ParseArguments, without the program name that Parse adds and
    // without C strings, which would lose everything after the NUL.
    const std::string_view arguments[] = {c.argument};
    const ParsedCommandLine parsed = ParseArguments(arguments);
    EXPECT_EQ(parsed.exit_code, 2) << c.shown;
    // The NUL must appear in the message as \x00, which shows that it was neither dropped nor used
    // as an end.
    EXPECT_NE(parsed.message.find(c.shown), std::string::npos) << parsed.message;
  }
}

}  // namespace
}  // namespace kaleidoscope
