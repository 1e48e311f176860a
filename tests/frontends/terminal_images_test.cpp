// The exact picture's encoders, read back by decoders we did not write: each
// kitty and iTerm2 sequence is taken apart, its base64 decoded and its PNG
// read with libpng, which must give the screen pixel for pixel. (The sixel
// pictures are read back by ImageMagick in tests/scripts/image_terminals.sh.)
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "frontends/terminal/base64.h"
#include "frontends/terminal/image_painter.h"
#include "frontends/terminal/image_scale.h"
#include "frontends/terminal/iterm_image.h"
#include "frontends/terminal/kitty_image.h"
#include "frontends/terminal/png_image.h"
#include "frontends/terminal/sixel_image.h"
#include "frontends/terminal/tmux_passthrough.h"

namespace kaleidoscope {
namespace {

std::vector<uint8_t> DecodeBase64(std::string_view text) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::vector<uint8_t> bytes;
  uint32_t bits = 0;
  int count = 0;
  for (const char c : text) {
    if (c == '=') break;
    const std::size_t value = alphabet.find(c);
    EXPECT_NE(value, std::string::npos) << "not base64: " << c;
    bits = bits << 6 | static_cast<uint32_t>(value);
    count += 6;
    if (count >= 8) {
      count -= 8;
      bytes.push_back(static_cast<uint8_t>(bits >> count));
    }
  }
  return bytes;
}

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;
};

// libpng's own reading of a PNG in memory, as 8-bit RGB.
std::optional<RgbImage> DecodePng(const std::vector<uint8_t>& png) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) return std::nullopt;
  image.format = PNG_FORMAT_RGB;
  RgbImage decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  decoded.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) return std::nullopt;
  return decoded;
}

class TerminalImages : public ::testing::Test {
 protected:
  void SetUp() override {
    // Every attribute, in a pattern that differs from pixel to pixel and row to row.
    for (int y = 0; y < kScreenHeight_px; ++y)
      for (int x = 0; x < kScreenWidth_px; ++x)
        screen->Set(x, y, static_cast<uint8_t>((x * 7 + y * 13 + x * y / 31) % 16));
    palette[4] = Rgb18{63, 10, 1};  // recoloured, as SetPaletteEntry does
    palette[9] = palette[2];        // two attributes of one colour
  }

  // The screen at `scale` as 8-bit RGB.
  std::vector<uint8_t> Expected(int scale) const {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < kScreenHeight_px * scale; ++y) {
      for (int x = 0; x < kScreenWidth_px * scale; ++x) {
        const Rgb18 c = palette[screen->Get(x / scale, y / scale)];
        rgb.insert(rgb.end(), {ToEightBit(c.red), ToEightBit(c.green), ToEightBit(c.blue)});
      }
    }
    return rgb;
  }

  void ExpectPicture(const std::vector<uint8_t>& png, int scale) const {
    ASSERT_GT(png.size(), 26u);
    EXPECT_EQ(png[24], 4) << "bits per pixel";
    EXPECT_EQ(png[25], PNG_COLOR_TYPE_PALETTE);
    const auto image = DecodePng(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, kScreenWidth_px * scale);
    EXPECT_EQ(image->height, kScreenHeight_px * scale);
    EXPECT_TRUE(image->rgb == Expected(scale)) << "not the screen at scale " << scale;
  }

  std::unique_ptr<Screen> screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
};

TEST(Base64, StandardVectors) {
  for (const auto& [bytes, text] :
       std::vector<std::pair<std::string, std::string>>{{"", ""},
                                                        {"f", "Zg=="},
                                                        {"fo", "Zm8="},
                                                        {"foo", "Zm9v"},
                                                        {"foob", "Zm9vYg=="},
                                                        {"fooba", "Zm9vYmE="},
                                                        {"foobar", "Zm9vYmFy"},
                                                        {std::string("\xff\x00\xfe", 3), "/wD+"}}) {
    std::string out = "x";
    AppendBase64({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}, out);
    EXPECT_EQ(out, "x" + text);
    EXPECT_EQ(Base64Length(bytes.size()), text.size());
  }
}

TEST_F(TerminalImages, PngIsTheScreenAtEachScale) {
  ScreenPngEncoder encoder;
  std::vector<uint8_t> png;
  for (const int scale : {1, 2, 3}) {
    ASSERT_TRUE(encoder.Encode(*screen, palette, scale, png));
    ExpectPicture(png, scale);
  }
}

// The commands of a kitty sequence: keys and payload of each "ESC _ G keys ; payload ESC \".
struct KittyCommand {
  std::map<std::string, std::string> keys;
  std::string payload;
};

std::vector<KittyCommand> ParseKitty(std::string_view text) {
  std::vector<KittyCommand> commands;
  while (!text.empty()) {
    EXPECT_TRUE(text.starts_with("\x1b_G")) << text.substr(0, 20);
    const std::size_t end = text.find("\x1b\\");
    if (!text.starts_with("\x1b_G") || end == std::string_view::npos) break;
    std::string_view body = text.substr(3, end - 3);
    text.remove_prefix(end + 2);
    KittyCommand command;
    const std::size_t semicolon = body.find(';');
    command.payload =
        std::string(body.substr(semicolon == std::string_view::npos ? body.size() : semicolon + 1));
    std::string_view keys = body.substr(0, semicolon);
    while (!keys.empty()) {
      const std::string_view pair = keys.substr(0, keys.find(','));
      command.keys[std::string(pair.substr(0, pair.find('=')))] =
          std::string(pair.substr(pair.find('=') + 1));
      keys.remove_prefix(std::min(keys.size(), pair.size() + 1));
    }
    commands.push_back(command);
  }
  return commands;
}

TEST_F(TerminalImages, KittySendsThePngInChunksUnderOneIdAndDeletesIt) {
  ScreenPngEncoder encoder;
  std::vector<uint8_t> png;
  ASSERT_TRUE(encoder.Encode(*screen, palette, 2, png));
  std::string out;
  AppendKittyImage(png, 6402, out);
  const std::vector<KittyCommand> commands = ParseKitty(out);
  ASSERT_GT(commands.size(), 1u);
  const std::map<std::string, std::string> first_keys = {
      {"a", "T"}, {"f", "100"}, {"q", "2"}, {"C", "1"}, {"i", "6402"}, {"p", "1"}, {"m", "1"}};
  EXPECT_EQ(commands.front().keys, first_keys);
  std::string payload;
  for (std::size_t i = 0; i < commands.size(); ++i) {
    const bool last = i + 1 == commands.size();
    if (i > 0) {
      EXPECT_EQ(commands[i].keys, (std::map<std::string, std::string>{{"m", last ? "0" : "1"}}));
    }
    EXPECT_LE(commands[i].payload.size(), 4096u);
    EXPECT_EQ(commands[i].payload.size() % 4, 0u);
    payload += commands[i].payload;
  }
  EXPECT_EQ(DecodeBase64(payload), png);
  ExpectPicture(DecodeBase64(payload), 2);

  // A PNG that fits one chunk is one command, the last.
  out.clear();
  const std::vector<uint8_t> tiny(100, 7);
  AppendKittyImage(tiny, 5, out);
  const auto single = ParseKitty(out);
  ASSERT_EQ(single.size(), 1u);
  EXPECT_EQ(single[0].keys.at("m"), "0");
  EXPECT_EQ(DecodeBase64(single[0].payload), tiny);

  out.clear();
  AppendKittyDelete(6402, out);
  const auto removal = ParseKitty(out);
  ASSERT_EQ(removal.size(), 1u);
  EXPECT_EQ(removal[0].keys, (std::map<std::string, std::string>{
                                 {"a", "d"}, {"d", "I"}, {"q", "2"}, {"i", "6402"}}));
}

TEST_F(TerminalImages, ItermInlineImageCarriesThePngAtItsPixelSize) {
  ScreenPngEncoder encoder;
  std::vector<uint8_t> png;
  ASSERT_TRUE(encoder.Encode(*screen, palette, 1, png));
  std::string out;
  AppendItermImage(png, 640, 480, out);
  const std::string_view start = "\x1b]1337;File=";
  ASSERT_TRUE(out.starts_with(start));
  ASSERT_TRUE(out.ends_with("\a"));
  const std::size_t colon = out.find(':');
  ASSERT_NE(colon, std::string::npos);
  const std::string arguments = out.substr(start.size(), colon - start.size());
  EXPECT_EQ(arguments, "inline=1;size=" + std::to_string(png.size()) +
                           ";width=640px;height=480px;preserveAspectRatio=0;doNotMoveCursor=1");
  const std::vector<uint8_t> decoded =
      DecodeBase64(std::string_view(out).substr(colon + 1, out.size() - colon - 2));
  ExpectPicture(decoded, 1);
}

TEST_F(TerminalImages, SixelStatesItsSizeRegistersAndBandsAndNeverScrolls) {
  EXPECT_EQ(SixelPercent(0), 0);
  EXPECT_EQ(SixelPercent(255), 100);
  EXPECT_EQ(SixelPercent(ToEightBit(21)), 33);  // 85 of 255
  EXPECT_EQ(SixelPercent(ToEightBit(42)), 67);  // 170 of 255
  EXPECT_EQ(SixelPercent(ToEightBit(10)), 16);  // 40 of 255: 15.69 %
  SixelEncoder encoder;
  std::string out;
  encoder.Append(*screen, palette, 2, out);
  const std::string header = "\x1bP0;1;0q\"1;1;1280;960";
  ASSERT_TRUE(out.starts_with(header));
  EXPECT_TRUE(out.ends_with("\x1b\\"));
  // The recoloured attribute 4 in percent; attribute 9 paints with 2's register.
  EXPECT_NE(out.find("#4;2;100;16;2"), std::string::npos);
  EXPECT_EQ(out.find("#9;"), std::string::npos);
  EXPECT_EQ(out.find("#9"), std::string::npos);
  // 160 bands of six rows, with a graphics new line between them and none after the last.
  EXPECT_EQ(std::count(out.begin(), out.end(), '-'), 159);
  EXPECT_NE(out[out.size() - 3], '-');
  // Drawn again, the same picture gives the same bytes: nothing is left over in between.
  std::string again;
  encoder.Append(*screen, palette, 2, again);
  EXPECT_EQ(again, out);
}

// Undoes the passthrough: the pieces' contents with their ESCs single again.
std::string Unwrap(std::string_view wrapped, std::size_t* pieces = nullptr) {
  std::string bytes;
  std::size_t count = 0;
  while (!wrapped.empty()) {
    EXPECT_TRUE(wrapped.starts_with("\x1bPtmux;"));
    wrapped.remove_prefix(7);
    std::size_t at = 0;
    while (at < wrapped.size() && !(wrapped[at] == '\x1b' && wrapped[at + 1] == '\\')) {
      if (wrapped[at] == '\x1b') {
        EXPECT_EQ(wrapped[at + 1], '\x1b') << "a single ESC inside the passthrough";
        ++at;
      }
      bytes += wrapped[at++];
    }
    EXPECT_LE(at, 2 * kTmuxPieceBytes);
    wrapped.remove_prefix(std::min(wrapped.size(), at + 2));
    ++count;
  }
  if (pieces) *pieces = count;
  return bytes;
}

TEST(TmuxPassthrough, DoublesEveryEscapeAndSplitsLongTextBeforeAnEscape) {
  std::string out;
  AppendTmuxPassthrough("\x1b[c", out);
  EXPECT_EQ(out, "\x1bPtmux;\x1b\x1b[c\x1b\\");

  // Kitty-like chunks of 4100 bytes each: a piece ends before one of them starts.
  std::string chunks;
  for (int i = 0; i < 40; ++i)
    chunks += "\x1b_G" + std::string(4095, static_cast<char>('A' + i % 26)) + "\x1b\\";
  out.clear();
  std::size_t pieces = 0;
  AppendTmuxPassthrough(chunks, out);
  EXPECT_EQ(Unwrap(out, &pieces), chunks);
  EXPECT_EQ(pieces, 3u);
  std::size_t start = 0;
  while ((start = out.find("\x1bPtmux;", start)) != std::string::npos) {
    start += 7;
    EXPECT_EQ(out.substr(start, 4), "\x1b\x1b_G");
  }
  // Text without an escape is split at the limit.
  out.clear();
  AppendTmuxPassthrough(std::string(kTmuxPieceBytes * 2 + 5, 'x'), out);
  EXPECT_EQ(Unwrap(out, &pieces), std::string(kTmuxPieceBytes * 2 + 5, 'x'));
  EXPECT_EQ(pieces, 3u);
}

TEST_F(TerminalImages, PainterClearsOnceThenReplacesTheFrameInPlace) {
  ImagePainter painter(TerminalGraphics::kKitty, /*through_tmux=*/false, 6402);
  painter.Reset(1);
  std::string first;
  painter.Paint(*screen, palette, first);
  const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
  ASSERT_TRUE(first.starts_with(clear + "\x1b[H\x1b_G"));
  std::string second;
  painter.Paint(*screen, palette, second);
  EXPECT_EQ(clear + second, first);
  ASSERT_TRUE(second.starts_with("\x1b[H"));
  const auto commands = ParseKitty(std::string_view(second).substr(3));
  std::string payload;
  for (const auto& command : commands) payload += command.payload;
  ExpectPicture(DecodeBase64(payload), 1);
  painter.Reset(2);
  std::string after_resize;
  painter.Paint(*screen, palette, after_resize);
  EXPECT_TRUE(after_resize.starts_with(clear));
  EXPECT_EQ(painter.Removal(), "\x1b\\\x1b_Ga=d,d=I,q=2,i=6402\x1b\\" + clear);
  EXPECT_LE(painter.Removal().size(), TerminalSession::kMostBytesBeforeLeaving);
}

TEST_F(TerminalImages, InsideTmuxThePictureGoesThroughThePassthroughFromHome) {
  for (const TerminalGraphics protocol :
       {TerminalGraphics::kKitty, TerminalGraphics::kSixel, TerminalGraphics::kIterm}) {
    ImagePainter plain(protocol, false, 6402);
    ImagePainter wrapped(protocol, true, 6402);
    plain.Reset(2);
    wrapped.Reset(2);
    std::string direct;
    std::string through_tmux;
    plain.Paint(*screen, palette, direct);
    wrapped.Paint(*screen, palette, through_tmux);
    const std::string clear = "\x1b[0m\x1b[H\x1b[2J";
    ASSERT_TRUE(through_tmux.starts_with(clear + "\x1b[H\x1bPtmux;"));
    EXPECT_EQ(clear + Unwrap(std::string_view(through_tmux).substr(clear.size() + 3)), direct);
  }
  ImagePainter kitty(TerminalGraphics::kKitty, true, 6402);
  const std::string removal = kitty.Removal();
  ASSERT_TRUE(removal.starts_with(kTmuxStringEnd));
  const std::string_view deletion = std::string_view(removal).substr(kTmuxStringEnd.size());
  EXPECT_EQ(Unwrap(deletion.substr(0, deletion.find("\x1b\\\x1b[0m") + 2)),
            "\x1b_Ga=d,d=I,q=2,i=6402\x1b\\");
  EXPECT_EQ(ImagePainter(TerminalGraphics::kSixel, true, 6402).Removal(),
            std::string(kTmuxStringEnd) + "\x1b[0m\x1b[H\x1b[2J");
}

// tmux's reading of a pane's output as far as strings go: ESC starts a sequence, ESC P a
// device control string, in which an ESC escapes the byte after it (ESC ESC is one ESC)
// and ESC \ ends it. A string that starts "tmux;" is passed on to the terminal outside.
// Only the ends of what it reads are kept, so that a copy costs little.
class TmuxStrings {
 public:
  void Feed(std::string_view bytes) {
    for (const char c : bytes) Step(c);
  }
  bool in_string() const { return state_ == State::kString || state_ == State::kStringEscape; }
  // The last bytes passed on to the terminal outside, and read as text outside strings.
  const std::string& passed_on_tail() const { return passed_on_tail_; }
  const std::string& text_tail() const { return text_tail_; }

 private:
  enum class State { kGround, kEscape, kString, kStringEscape };
  static void KeepTail(std::string& tail, char c, std::size_t length) {
    tail += c;
    if (tail.size() > length) tail.erase(0, tail.size() - length);
  }
  void Collect(char c) {
    if (head_.size() < 5) {
      head_ += c;
    } else {
      KeepTail(tail_, c, 2);
    }
  }
  void Step(char c) {
    switch (state_) {
      case State::kGround:
        if (c == '\x1b') {
          state_ = State::kEscape;
        } else {
          KeepTail(text_tail_, c, 8);
        }
        return;
      case State::kEscape:
        if (c == 'P') {
          state_ = State::kString;
          head_.clear();
          tail_.clear();
        } else if (c != '\x1b') {
          state_ = State::kGround;
        }
        return;
      case State::kString:
        if (c == '\x1b') {
          state_ = State::kStringEscape;
        } else {
          Collect(c);
        }
        return;
      case State::kStringEscape:
        if (c == '\\') {
          if (head_ == "tmux;") {
            for (const char passed : tail_) KeepTail(passed_on_tail_, passed, 2);
          }
          state_ = State::kGround;
        } else {
          Collect(c);
          state_ = State::kString;
        }
        return;
    }
  }
  State state_ = State::kGround;
  std::string head_;  // the string's first five bytes
  std::string tail_;  // and its last two after them
  std::string passed_on_tail_;
  std::string text_tail_;
};

TEST_F(TerminalImages, APictureCutOffAnywhereInsideTmuxIsEndedBeforeTheTextAfterIt) {
  for (const TerminalGraphics protocol : {TerminalGraphics::kSixel, TerminalGraphics::kIterm}) {
    ImagePainter painter(protocol, true, 6402);
    painter.Reset(1);
    std::string frame;
    painter.Paint(*screen, palette, frame);
    const std::string removal = painter.Removal();
    TmuxStrings tmux;
    for (std::size_t cut = 0; cut <= frame.size(); ++cut) {
      TmuxStrings cut_off = tmux;
      cut_off.Feed(removal);
      cut_off.Feed("after");
      ASSERT_FALSE(cut_off.in_string()) << "cut after " << cut;
      ASSERT_TRUE(cut_off.text_tail().ends_with("after")) << "cut after " << cut;
      // Last, the terminal outside is handed an ESC \ that ends what it got of the picture.
      ASSERT_TRUE(cut_off.passed_on_tail().ends_with("\x1b\\")) << "cut after " << cut;
      if (cut < frame.size()) tmux.Feed(std::string_view(frame).substr(cut, 1));
    }
  }
}

TEST(ImageScale, LargestWholeScaleAboveTheLastRow) {
  struct Case {
    int columns, rows;
    PixelSize cell;
    int scale;
  };
  for (const Case& c : {
           Case{80, 24, {9, 18}, 0},       // 720 x 414 above the last row
           Case{72, 28, {9, 18}, 1},       // 648 x 486
           Case{71, 28, {9, 18}, 0},       // 639 wide
           Case{72, 27, {9, 18}, 0},       // 468 high
           Case{143, 55, {9, 18}, 2},      // 1287 x 972
           Case{142, 55, {9, 18}, 1},      // 1278 wide
           Case{120, 40, {6, 13}, 1},      // xterm's 6 x 13 font: 720 x 507
           Case{400, 200, {10, 20}, 6},    // 4000 x 3980: the height limits
           Case{1100, 400, {10, 20}, 16},  // 11000 x 7980: no larger than in a window
           Case{65535, 65535, {kLargestCell_px, kLargestCell_px}, 16},
           Case{1, 1, {2000, 2000}, 0},  // no row but the last
           Case{0, 0, {9, 18}, 0},
       }) {
    EXPECT_EQ(ImageScale(c.columns, c.rows, c.cell), c.scale) << c.columns << "x" << c.rows;
  }
}

TEST(ImageScale, CellSizeFromTheTerminalsPixelsElseItsAnswers) {
  TerminalReplies replies;
  EXPECT_EQ(CellSizeOf({80, 24, 0, 0}, replies), std::nullopt);
  replies.text_area = PixelSize{800, 480};
  EXPECT_EQ(CellSizeOf({80, 24, 0, 0}, replies), (PixelSize{10, 20}));
  replies.cell = PixelSize{9, 18};
  EXPECT_EQ(CellSizeOf({80, 24, 0, 0}, replies), (PixelSize{9, 18}));
  // xterm counts its border in: 484 x 316 for 80 x 24 cells of 6 x 13.
  EXPECT_EQ(CellSizeOf({80, 24, 484, 316}, replies), (PixelSize{6, 13}));
  EXPECT_EQ(CellSizeOf({80, 24, 40, 10}, {}), std::nullopt);  // less than a pixel a cell
}

TEST(ImageScale, CellsLargerThanAnyTerminalHasAreNotBelieved) {
  TerminalReplies replies;
  replies.cell = PixelSize{1'000'000, 1'000'000};
  EXPECT_EQ(CellSizeOf({80, 24, 0, 0}, replies), std::nullopt);
  replies.text_area = PixelSize{800, 480};  // then the text area tells
  EXPECT_EQ(CellSizeOf({80, 24, 0, 0}, replies), (PixelSize{10, 20}));
  replies.text_area = PixelSize{80 * 1001, 480};
  EXPECT_EQ(CellSizeOf({80, 24, 0, 0}, replies), std::nullopt);
  replies.cell = PixelSize{kLargestCell_px, kLargestCell_px};
  EXPECT_EQ(CellSizeOf({80, 24, 0, 0}, replies), (PixelSize{1000, 1000}));
  replies.cell = PixelSize{9, kLargestCell_px + 1};
  EXPECT_EQ(CellSizeOf({80, 24, 0, 0}, replies), std::nullopt);
  EXPECT_EQ(CellSizeOf({1, 1, 65535, 65535}, {}), std::nullopt);  // the kernel's size
}

}  // namespace
}  // namespace kaleidoscope
