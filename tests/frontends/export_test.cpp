// The exports' parts: where the screen goes in an image of any size, the
// picture kept up to date frame by frame, the frames a window shows, and the
// video and animation writers, each on small fixtures checked pixel by pixel.
#include <fcntl.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "frontends/headless/frame_timeline.h"
#include "frontends/headless/gif_frame_encoders.h"
#include "frontends/headless/gif_writer.h"
#include "frontends/headless/output_file.h"
#include "frontends/headless/video_colour.h"
#include "frontends/headless/y4m_writer.h"
#include "frontends/picture/export_picture.h"
#include "frontends/picture/fit_layout.h"
#include "frontends/picture/xrgb.h"
#include "platform/base/failure.h"
#include "support/fit_reference.h"

namespace kaleidoscope {
namespace {

namespace fs = std::filesystem;

// --fit whole keeps the exports' layout as it always was.
TEST(FitLayout, WholeFactorsAtOrAboveTheScreenSmallerBelowCentredExtraPixelRightAndBottom) {
  // An expected scale of 0 marks a picture reduced below the screen's own size; otherwise the
  // value is the whole factor by which both axes are enlarged.
  struct Case {
    int width, height, scale;
    PixelRect picture;
  };
  // The spare space is halved and rounded down for the left and top. At 643 x 485 and scale 1
  // there are 3 spare columns and 5 spare rows, so the picture starts at (1, 2) and the right and
  // bottom get 2 and 3. At 320 x 200 the height allows 266.67 columns; the picture takes 266 and
  // has 27 on each side. The 1 x 16384 case shows that a reduced side is never less than one
  // pixel.
  for (const Case& c : {
           Case{640, 480, 1, {0, 0, 640, 480}},
           Case{1920, 1080, 2, {320, 60, 1600, 1020}},
           Case{1280, 960, 2, {0, 0, 1280, 960}},
           Case{641, 481, 1, {0, 0, 640, 480}},  // the odd pixel right and below
           Case{643, 485, 1, {1, 2, 641, 482}},
           Case{3840, 2160, 4, {640, 120, 3200, 2040}},
           Case{16384, 16384, 25, {192, 2192, 16192, 14192}},
           Case{320, 240, 0, {0, 0, 320, 240}},
           Case{320, 200, 0, {27, 0, 293, 200}},
           Case{2000, 100, 0, {933, 0, 1066, 100}},  // wide but short: reduced
           Case{100, 1, 0, {49, 0, 50, 1}},
           Case{1, 1, 0, {0, 0, 1, 1}},
           Case{1, 16384, 0, {0, 8191, 1, 8192}},
       }) {
    const FitLayout layout = LayoutToFit(c.width, c.height, FitMode::kWhole);
    EXPECT_EQ(layout.scale, c.scale) << c.width << "x" << c.height;
    EXPECT_EQ(layout.picture, c.picture) << c.width << "x" << c.height;
  }
}

// Every exported pixel from the rule written out apart (tests/support/fit_reference.h):
// the attributes, and the colours where the picture blends them, bars attribute 0.
void ExpectByTheRule(const ExportPicture& picture, const Screen& screen, const Palette& palette,
                     FitMode mode, const std::string& what) {
  // The size comes from the picture's own layout, so the reference is built for exactly the area
  // that the picture claims to cover.
  const int width = picture.layout().width_px;
  const int height = picture.layout().height_px;
  const std::vector<uint8_t> attributes(screen.attributes().begin(), screen.attributes().end());
  testing::ReferencePalette colours{};
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb24 c = ToRgb24(palette[a]);
    colours[static_cast<std::size_t>(a)] = {c.red, c.green, c.blue};
  }
  const std::vector<int> expected =
      testing::CentreReference(attributes, colours, width, height, FitModeName(mode));
  // With both ends given, std::equal compares the lengths too, so a pixel buffer of the wrong size
  // fails here and is not read past its end.
  ASSERT_TRUE(std::equal(picture.pixels().begin(), picture.pixels().end(), expected.begin(),
                         expected.end()))
      << what;
  // A picture that does not blend is fully described by its attributes and the palette, so the
  // check is complete at this point.
  if (!picture.blends()) return;
  // The bars are given the palette's colour for attribute 0 and not a fixed black, so they must
  // follow a palette in which that entry is something else.
  const std::vector<uint8_t> rgb =
      testing::FitReference(attributes, colours, width, height, FitModeName(mode), colours[0]);
  for (std::size_t i = 0; i < picture.colours().size(); ++i) {
    ASSERT_EQ(Rgb24Of(picture.colours()[i]), (Rgb24{rgb[3 * i], rgb[3 * i + 1], rgb[3 * i + 2]}))
        << what << " at " << i % static_cast<std::size_t>(width) << ", "
        << i / static_cast<std::size_t>(width);
  }
}

// Two different mistakes are caught here. ExpectByTheRule finds a pixel that an update should have
// redrawn and did not, and the comparison with the copy taken before finds a redrawn pixel that
// the returned rectangle leaves out. The rectangle may be larger than needed, since unchanged
// pixels inside it pass.
TEST(ExportPicture, UpdatesDrawWhatChangedAndEndAsAFreshDrawingWould) {
  // The standard fixes the numbers mt19937 gives for a seed, and plain remainders are taken from
  // them, so a failing round comes out the same wherever the test runs.
  std::mt19937 random(16);
  for (const FitMode mode : {FitMode::kWhole, FitMode::kCover, FitMode::kContain}) {
    for (const auto& [width, height] : std::vector<std::pair<int, int>>{{640, 480},
                                                                        {1283, 963},
                                                                        {1366, 768},
                                                                        {320, 240},
                                                                        {97, 13},
                                                                        {1, 1},
                                                                        {639, 479},
                                                                        {641, 481}}) {
      ExportPicture picture(width, height, mode);
      auto screen = std::make_unique<Screen>();
      Palette palette = Palette::VgaDefault();
      PixelRect changed = picture.Update(*screen, palette);
      // Nothing has been drawn before the first update, so it has to report the whole area, bars
      // included, even though the screen is still blank.
      EXPECT_EQ(changed, (PixelRect{0, 0, width, height}));
      for (int round = 0; round < 8; ++round) {
        // These have to be copies taken before the update, because the picture is redrawn in
        // place.
        const std::vector<uint8_t> before = picture.pixels();
        const std::vector<uint32_t> colours_before = picture.colours();
        // A few small blots and a line, as tiles and seed pictures change the screen.
        for (int blot = 0; blot < 3; ++blot) {
          const int x0 = static_cast<int>(random() % 640), y0 = static_cast<int>(random() % 480);
          const int x1 = std::min(640, x0 + 1 + static_cast<int>(random() % 40));
          const int y1 = std::min(480, y0 + 1 + static_cast<int>(random() % 40));
          const auto a = static_cast<uint8_t>(random() % 16);
          for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) screen->Set(x, y, a);
        }
        // The change stays for rounds 4 to 7, so the later updates also run with two attributes of
        // one colour. The next size starts again from the default palette.
        if (round == 4) palette[3] = palette[0];  // colours merge: every reduced vote may change
        changed = picture.Update(*screen, palette);
        const std::string what = std::string(FitModeName(mode)) + " " + std::to_string(width) +
                                 "x" + std::to_string(height) + " round " + std::to_string(round);
        ExpectByTheRule(picture, *screen, palette, mode, what);
        for (int y = 0; y < height; ++y) {
          for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y * width + x);
            const bool inside =
                x >= changed.left && x < changed.right && y >= changed.top && y < changed.bottom;
            // The blended colours count as well as the attributes: a blended pixel can change its
            // colour while the attribute under its centre stays the same.
            const bool same = before[i] == picture.pixels()[i] &&
                              (!picture.blends() || colours_before[i] == picture.colours()[i]);
            ASSERT_TRUE(inside || same) << what << ": (" << x << ", " << y << ") changed outside";
          }
        }
      }
      // The screen and palette are those of the round just drawn, so a second update has to
      // compare equal and return an empty rectangle.
      EXPECT_TRUE(picture.Update(*screen, palette).empty()) << "nothing new, nothing changed";
    }
  }
}

TEST(ExportPicture, ARectangleOfScaledPixelsIsExactlyTheChangedScreenPixels) {
  ExportPicture picture(1920, 1080, FitMode::kWhole);  // scale 2 at (320, 60)
  auto screen = std::make_unique<Screen>();
  const Palette palette = Palette::VgaDefault();
  // This takes up the full rectangle of the first drawing, so that the next update reports just
  // the two pixels set below.
  picture.Update(*screen, palette);
  screen->Set(10, 20, 4);
  screen->Set(12, 21, 5);
  // Screen pixel (10, 20) starts at 320 + 2 * 10 = 340 and 60 + 2 * 20 = 100. Pixel (12, 21) ends
  // at 320 + 2 * 13 = 346 and 60 + 2 * 22 = 104. Right and bottom are exclusive, hence the 13 and
  // the 22.
  EXPECT_EQ(picture.Update(*screen, palette), (PixelRect{340, 100, 346, 104}));
  EXPECT_EQ(DifferingRect(*screen, Screen{}), (PixelRect{10, 20, 13, 22}));
}

// The rectangle by looking at every pixel.
PixelRect DifferingRectByEveryPixel(const Screen& a, const Screen& b, const PixelRect& within) {
  // The rectangle starts empty and grows by one pixel at a time, which relies on Bounding ignoring
  // an empty rectangle; otherwise the corner (0, 0) would be drawn into each result.
  PixelRect rect;
  for (int y = within.top; y < within.bottom; ++y) {
    for (int x = within.left; x < within.right; ++x) {
      if (a.Get(x, y) != b.Get(x, y)) rect = Bounding(rect, PixelRect{x, y, x + 1, y + 1});
    }
  }
  return rect;
}

// The search is compared with the plain pixel by pixel scan over 3000 rounds, half of them over
// the whole screen and half within a random part of it. In a part, differences outside the
// rectangle must not widen the result.
TEST(ExportPicture, DifferingRectFindsEveryDifferenceWithinWhereItLooks) {
  std::mt19937 random(19);
  const auto a = std::make_unique<Screen>();
  const auto b = std::make_unique<Screen>();
  const auto coordinate = [&](int extent) {
    // Often at the edges and at either side of an 8-pixel word, where the search changes
    // from words to single pixels.
    constexpr int kEdges[] = {0, 1, 7, 8, 9, 15, 16, 631, 632, 633, 638, 639};
    // Half of the picks come from the table of twelve edges, the rest from the whole extent. The
    // edges are scaled for the height: 8 becomes 8 * 480 / 640 = 6 and 639 becomes 479, the last
    // row.
    const int pick = static_cast<int>(random() % 24);
    if (pick < 12) return std::min(kEdges[pick] * extent / 640, extent - 1);
    return static_cast<int>(random() % static_cast<unsigned>(extent));
  };
  for (int round = 0; round < 3000; ++round) {
    *b = *a;
    const int differences = static_cast<int>(random() % 5);
    for (int i = 0; i < differences; ++i) {
      const int x = coordinate(kScreenWidth_px), y = coordinate(kScreenHeight_px);
      // The value combined by exclusive or is 1 to 15, never 0, so the pixel is sure to differ and
      // stays a 4-bit attribute. It is derived from a and not from b, so hitting the same pixel
      // twice cannot undo the difference.
      b->Set(x, y, static_cast<uint8_t>(a->Get(x, y) ^ (1 + random() % 15)));
    }
    if (round % 3 == 0) {  // a run of changed pixels along a row
      const int y = coordinate(kScreenHeight_px), x0 = coordinate(kScreenWidth_px);
      const int x1 = std::min(kScreenWidth_px, x0 + 1 + static_cast<int>(random() % 30));
      for (int x = x0; x < x1; ++x) b->Set(x, y, static_cast<uint8_t>(a->Get(x, y) ^ 3));
    }
    PixelRect within{0, 0, kScreenWidth_px, kScreenHeight_px};
    if (round % 2 == 1) {
      const int x0 = coordinate(kScreenWidth_px), x1 = coordinate(kScreenWidth_px);
      const int y0 = coordinate(kScreenHeight_px), y1 = coordinate(kScreenHeight_px);
      // Sorting the two corners and adding one to the larger keeps the rectangle at least one
      // pixel wide and high, even when both picks are equal.
      within = {std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1, std::max(y0, y1) + 1};
    }
    ASSERT_EQ(DifferingRect(*a, *b, within), DifferingRectByEveryPixel(*a, *b, within))
        << "round " << round;
    // The form without an area must give the same answer as the form given the full screen.
    if (within.width() == kScreenWidth_px && within.height() == kScreenHeight_px) {
      ASSERT_EQ(DifferingRect(*a, *b), DifferingRect(*a, *b, within));
    }
    // Now and then the altered screen becomes the new starting point, so the comparisons run over
    // varied content too and not just over a blank screen with a few spots.
    if (round % 7 == 0) *a = *b;
  }
  EXPECT_TRUE(DifferingRect(*a, *a, PixelRect{}).empty());
}

TEST(FrameTimeline, AFrameAtEachNewPictureOrPaletteShownUntilTheNextPollsOfOneHundredthMerged) {
  FrameTimeline timeline;
  auto screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
  struct Seen {
    uint64_t start, end;
    uint8_t pixel;
  };
  std::vector<Seen> seen;
  // Observe returns a frame only when the poll ends one, and null while the current frame goes on.
  // The needed values are copied out at once, so the checks at the end do not depend on the
  // returned pointer.
  const auto look = [&](uint64_t at) {
    if (const TimedFrame* f = timeline.Observe(at, *screen, palette))
      seen.push_back({f->start_hundredths, f->end_hundredths, f->screen.Get(0, 0)});
  };
  screen->Set(0, 0, 1);
  look(0);
  screen->Set(0, 0, 2);  // drawn before another poll of the same hundredth: merged
  look(0);
  look(9);  // unchanged: the frame goes on
  // The time is still 9, as in the poll before, but the open frame began at 0. A frame of 9
  // hundredths therefore ends here, and nothing is merged.
  screen->Set(0, 0, 3);
  look(9);
  screen->Set(0, 0, 4);
  look(19);
  // The entry that changes is not the one used by the pixel being watched. The palettes themselves
  // are compared, so this is enough to end the frame.
  palette[2] = palette[7];  // the same pixels in new colours
  look(30);
  // Neither the screen nor the palette has changed since 30, so this late poll returns nothing and
  // the frame stays open until Finish.
  look(1150);
  const TimedFrame* last = timeline.Finish(1200);
  ASSERT_NE(last, nullptr);
  // The seven polls end three frames: 0 to 9, 9 to 19 and 19 to 30. The fourth, from 30 to 1200,
  // has no following change to end it and comes from Finish.
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[0].start, 0u);
  EXPECT_EQ(seen[0].end, 9u);
  // The value is 2 and not 1, because the second poll at time 0 replaced the picture of the first.
  // A frame of no length is not given out.
  EXPECT_EQ(seen[0].pixel, 2);
  EXPECT_EQ(seen[1].start, 9u);
  EXPECT_EQ(seen[1].end, 19u);
  EXPECT_EQ(seen[1].pixel, 3);
  EXPECT_EQ(seen[2].start, 19u);
  EXPECT_EQ(seen[2].end, 30u);
  EXPECT_EQ(seen[2].pixel, 4);
  EXPECT_EQ(last->start_hundredths, 30u);
  EXPECT_EQ(last->end_hundredths, 1200u);
  EXPECT_EQ(last->screen.Get(0, 0), 4);
  EXPECT_EQ(last->palette, palette);
}

TEST(FrameTimeline, EachFrameShowsItsLastPollAndDiffersFromTheOneBeforeOnlyWhereItSays) {
  std::mt19937 random(12);
  FrameTimeline timeline;
  auto screen = std::make_unique<Screen>();
  auto last_poll = std::make_unique<Screen>();  // the screen at the poll before
  auto before = std::make_unique<Screen>();     // the frame that ended before
  Palette palette = Palette::VgaDefault();
  Palette last_palette = palette;
  int frames = 0;
  // The frame that ends shows what was on the screen at the previous poll, not what is there now.
  // This is why the loop compares with last_poll and updates it only after the call to Observe.
  const auto check = [&](const TimedFrame& frame) {
    ASSERT_TRUE(std::equal(frame.screen.attributes().begin(), frame.screen.attributes().end(),
                           last_poll->attributes().begin()))
        << "frame " << frames;
    ASSERT_EQ(frame.palette, last_palette);
    // The rectangle is a promise about what lies outside it: those pixels equal the preceding
    // frame's. For the first frame the comparison is with a blank screen, so anything already
    // drawn has to lie inside.
    const PixelRect& r = frame.may_differ;
    for (int y = 0; y < kScreenHeight_px; ++y) {
      for (int x = 0; x < kScreenWidth_px; ++x) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom) continue;
        ASSERT_EQ(frame.screen.Get(x, y), before->Get(x, y))
            << "frame " << frames << " at (" << x << ", " << y << ")";
      }
    }
    *before = frame.screen;
    ++frames;
  };
  uint64_t at = 0;
  for (int poll = 0; poll < 400; ++poll) {
    // One poll in six draws nothing. Kind 5 copies pixels back from the frame that ended last, so
    // a difference can appear and vanish again before the open frame ends.
    const int kind = static_cast<int>(random() % 6);
    if (kind > 0) {  // drawn since the last poll: a blot, now and then the last frame's pixels
      const int x0 = static_cast<int>(random() % 640), y0 = static_cast<int>(random() % 480);
      const int x1 = std::min(640, x0 + 1 + static_cast<int>(random() % 90));
      const int y1 = std::min(480, y0 + 1 + static_cast<int>(random() % 90));
      const auto a = static_cast<uint8_t>(random() % 16);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) screen->Set(x, y, kind == 5 ? before->Get(x, y) : a);
    }
    if (poll == 200) palette[2] = palette[7];        // a new palette alone makes a new frame
    if (random() % 3 != 0) at += 1 + random() % 20;  // else one more poll of the same hundredth
    if (const TimedFrame* ended = timeline.Observe(at, *screen, palette)) {
      // An ASSERT inside the lambda returns only from the lambda. This wrapper also stops the
      // test, so that one wrong frame does not lead to hundreds of further failures.
      ASSERT_NO_FATAL_FAILURE(check(*ended));
    }
    *last_poll = *screen;
    last_palette = palette;
  }
  // After the loop last_poll equals the final screen, so the frame that Finish closes goes through
  // the same check as the others.
  const TimedFrame* last = timeline.Finish(at + 50);
  ASSERT_NE(last, nullptr);
  ASSERT_NO_FATAL_FAILURE(check(*last));
  // Guards against passing by doing little: a timeline that merged nearly everything would
  // otherwise have few frames to be checked.
  EXPECT_GT(frames, 150);
}

// In limited range Y' runs from 16 to 235 and the two colour differences from 16 to 240 around
// 128, so black and white both have 128 for each. The results are rounded to the nearest: pure
// green gives Y' = 16 + 128.55 = 144.55, hence 145.
TEST(VideoColour, Bt601LimitedRange) {
  EXPECT_EQ(LimitedRangeBt601({0, 0, 0}), (YCbCr{16, 128, 128}));
  EXPECT_EQ(LimitedRangeBt601({255, 255, 255}), (YCbCr{235, 128, 128}));
  EXPECT_EQ(LimitedRangeBt601({255, 0, 0}), (YCbCr{81, 90, 240}));
  EXPECT_EQ(LimitedRangeBt601({0, 255, 0}), (YCbCr{145, 54, 34}));
  EXPECT_EQ(LimitedRangeBt601({0, 0, 255}), (YCbCr{41, 240, 110}));
}

class ExportFiles : public ::testing::Test {
 protected:
  ExportFiles() {
    // The process number in the name keeps test processes that run at the same time out of each
    // other's files, which matters because the destructor deletes the whole folder.
    folder_ = fs::temp_directory_path() / ("kaleidoscope-export-" + std::to_string(getpid()));
    fs::create_directories(folder_);
  }
  ~ExportFiles() override { fs::remove_all(folder_); }

  std::string Path(const std::string& name) const { return (folder_ / name).string(); }
  static std::string Contents(const std::string& path) {
    // Binary mode keeps the bytes as they are on platforms that translate line ends. A file that
    // cannot be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  fs::path folder_;
};

// At 25 frames a second, frame n is due at 4 * n hundredths. ShowUntil writes the frames due
// before the given time, each holding the picture passed in, so a new picture appears from the
// first frame that falls due after the earlier call's end.
TEST_F(ExportFiles, VideoFramesAtTheRateOfTheVirtualClockEachAWholePicture) {
  const std::string path = Path("v.y4m");
  ExportPicture picture(3, 1, FitMode::kWhole);  // one reduced pixel between margins
  auto screen = std::make_unique<Screen>();
  const Palette palette = Palette::VgaDefault();
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(path, path));
    Y4mWriter video(file, 3, 1, 25);
    ASSERT_TRUE(video.Begin());
    screen->Fill(4);
    // Update is called in the argument list, so the picture is redrawn before the body of
    // ShowUntil starts.
    ASSERT_TRUE(video.ShowUntil(picture, picture.Update(*screen, palette), palette, 9));
    EXPECT_EQ(video.frames_written(), 3u);  // at 0, 4 and 8 hundredths
    screen->Fill(15);
    ASSERT_TRUE(video.ShowUntil(picture, picture.Update(*screen, palette), palette, 1050));
    // Frame 262 is due at 1048 and frame 263 would be due at 1052, after the end. The count
    // includes the three frames of the first call.
    EXPECT_EQ(video.frames_written(), 263u);  // 10.5 s: frames 0 to 262
    ASSERT_TRUE(file.Commit()) << file.error();
  }
  const std::string header = "YUV4MPEG2 W3 H1 F25:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
  const std::string stream = Contents(path);
  // Six bytes of "FRAME" with its line end, then three planes of three pixels each, since C444
  // keeps both colour planes at full size.
  constexpr std::size_t kFrame = 6 + 3 * 3;
  ASSERT_EQ(stream.size(), header.size() + 263 * kFrame);
  EXPECT_EQ(stream.substr(0, header.size()), header);
  const auto frame = [&](std::size_t i) {
    return stream.substr(header.size() + kFrame * i, kFrame);
  };
  // The palette's 18-bit colour is widened to 8 bits a channel before the conversion, so the
  // expected bytes go through the same two steps that the stream is to show.
  const auto colour = [&](int attribute) {
    const Rgb18 c = palette[attribute];
    return LimitedRangeBt601({ToEightBit(c.red), ToEightBit(c.green), ToEightBit(c.blue)});
  };
  // The Y' plane, then Cb, then Cr: the picture's pixel between the margins' black.
  const auto expected = [](YCbCr c) {
    return std::string("FRAME\n") + char(16) + char(c.y) + char(16) + char(128) + char(c.cb) +
           char(128) + char(128) + char(c.cr) + char(128);
  };
  EXPECT_EQ(frame(0), expected(colour(4)));
  EXPECT_EQ(frame(2), expected(colour(4)));
  // Frame 3 is due at 12 hundredths, past the first call's end of 9, so it is the first to show
  // attribute 15.
  EXPECT_EQ(frame(3), expected(colour(15)));
  EXPECT_EQ(frame(262), expected(colour(15)));
}

TEST_F(ExportFiles, VideoFrameRatesCountFramesDueBeforeTheEnd) {
  // In 10.5 seconds one frame a second gives those at 0 to 10 seconds, eleven in all. At 60 a
  // second, frame 630 would fall due at exactly 1050 hundredths and is left out, because the end
  // itself does not count.
  for (const auto& [fps, frames] : std::vector<std::pair<int, uint64_t>>{{1, 11}, {60, 630}}) {
    const std::string path = Path("rate.y4m");
    ExportPicture picture(1, 1, FitMode::kWhole);
    const Screen screen;
    const Palette palette = Palette::VgaDefault();
    OutputFile file;
    ASSERT_TRUE(file.Open(path, path));
    Y4mWriter video(file, 1, 1, fps);
    ASSERT_TRUE(video.Begin());
    ASSERT_TRUE(video.ShowUntil(picture, picture.Update(screen, palette), palette, 1050));
    EXPECT_EQ(video.frames_written(), frames) << fps << " fps";
  }
}

// Reads a GIF back with giflib's decoder, every frame and extension.
struct DecodedGif {
  // Null when the file could not be opened or read in full, so a test must check it before use.
  // The struct owns the handle and closes it, so it is to stay one object in place.
  GifFileType* gif = nullptr;
  explicit DecodedGif(const std::string& path) {
    int error = 0;
    gif = DGifOpenFileName(path.c_str(), &error);
    // DGifSlurp reads all the images and extensions into memory. If it fails, the handle is closed
    // here and cleared, so the destructor does not close it again.
    if (gif != nullptr && DGifSlurp(gif) != GIF_OK) {
      DGifCloseFile(gif, &error);
      gif = nullptr;
    }
  }
  ~DecodedGif() {
    if (gif != nullptr) DGifCloseFile(gif, nullptr);
  }
};

// Three frames are written: the first full one, one with two changed pixels, and one that changes
// nothing. Reading them back shows that the stored rectangles, the transparent index, the delays
// and the loop extension agree with what was given.
TEST_F(ExportFiles, AnimationFramesAreTheChangedRectanglesWithTheirDelaysLoopingForever) {
  const std::string path = Path("a.gif");
  ExportPicture picture(1280, 960, FitMode::kWhole);
  auto screen = std::make_unique<Screen>();
  Palette palette = Palette::VgaDefault();
  // The channels have 6 bits, so 63 must come out as 255 and 32 as 130. Shifting left by two alone
  // would give 252 and 128.
  palette[9] = Rgb18{32, 32, 63};
  {
    OutputFile file;
    ASSERT_TRUE(file.Open(path, path));
    GifWriter gif(file);
    screen->Set(1, 1, 9);
    ASSERT_TRUE(gif.AddFrame(picture, picture.Update(*screen, palette), palette, 9));
    screen->Set(5, 3, 14);
    screen->Set(7, 2, 14);
    ASSERT_TRUE(gif.AddFrame(picture, picture.Update(*screen, palette), palette, 10));
    // The screen is untouched since the last frame, so Update returns an empty rectangle, yet the
    // 860 hundredths still have to reach the file.
    ASSERT_TRUE(gif.AddFrame(picture, picture.Update(*screen, palette), palette, 860));
    ASSERT_TRUE(gif.Finish());
    EXPECT_EQ(gif.frames_written(), 3u);
    ASSERT_TRUE(file.Commit()) << file.error();
  }
  const DecodedGif decoded(path);
  ASSERT_NE(decoded.gif, nullptr);
  const GifFileType& g = *decoded.gif;
  EXPECT_EQ(g.SWidth, 1280);
  EXPECT_EQ(g.SHeight, 960);
  ASSERT_NE(g.SColorMap, nullptr);
  ASSERT_EQ(g.SColorMap->ColorCount, 16);
  EXPECT_EQ(g.SColorMap->Colors[9].Red, 130);
  EXPECT_EQ(g.SColorMap->Colors[9].Blue, 255);
  ASSERT_EQ(g.ImageCount, 3);
  const auto rect = [&](int i) {
    const GifImageDesc& d = g.SavedImages[i].ImageDesc;
    // GIF stores a corner and a size; adding them gives the exclusive right and bottom that
    // PixelRect uses.
    return PixelRect{d.Left, d.Top, d.Left + d.Width, d.Top + d.Height};
  };
  EXPECT_EQ(rect(0), (PixelRect{0, 0, 1280, 960}));
  EXPECT_EQ(rect(1), (PixelRect{10, 4, 16, 8}));     // screen (5..7, 2..3) at scale 2
  EXPECT_EQ(rect(2).width() * rect(2).height(), 1);  // nothing changed: one pixel holds the time
  // Screen pixel (1, 1) at scale 2 covers image columns and rows 2 and 3. The first frame starts
  // at (0, 0), so the raster index is simply row * 1280 + column, and column 4 is background
  // again.
  EXPECT_EQ(g.SavedImages[0].RasterBits[2 * 1280 + 2], 9);
  EXPECT_EQ(g.SavedImages[0].RasterBits[3 * 1280 + 3], 9);
  EXPECT_EQ(g.SavedImages[0].RasterBits[3 * 1280 + 4], 0);
  // Later rasters are indexed from their own corner. This one starts at (10, 4) and is 6 wide, so
  // image pixel (14, 4) is row 0, column 4.
  EXPECT_EQ(g.SavedImages[1].RasterBits[0 * 6 + 4], 14);  // (14, 4): screen (7, 2)
  EXPECT_EQ(g.SavedImages[1].RasterBits[3 * 6 + 0], 14);  // (10, 7): screen (5, 3)
  // What stays as it was is transparent: the lowest index no changed pixel uses.
  int transparent[3] = {};
  int delays = 0;
  for (int i = 0; i < g.ImageCount; ++i) {
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(decoded.gif, i, &control), GIF_OK);
    EXPECT_EQ(control.DisposalMode, DISPOSE_DO_NOT);
    transparent[i] = control.TransparentColor;
    // Only the sum is compared, so the file as a whole must last as long as the frames that were
    // given.
    delays += control.DelayTime;
  }
  EXPECT_EQ(transparent[0], NO_TRANSPARENT_COLOR);  // the first frame shows everything
  EXPECT_EQ(transparent[1], 0);
  EXPECT_EQ(transparent[2], 0);
  // Image pixel (10, 4) belongs to screen pixel (5, 2), which lies inside the changed rectangle
  // but did not change, so it holds the transparent index.
  EXPECT_EQ(g.SavedImages[1].RasterBits[0], 0);
  EXPECT_EQ(g.SavedImages[2].RasterBits[0], 0);
  EXPECT_EQ(delays, 9 + 10 + 860);
  // The loop extension comes before the first frame: NETSCAPE2.0, sub-block 1, count 0.
  const SavedImage& first = g.SavedImages[0];
  bool loops = false;
  // giflib keeps the sub-blocks of an extension as separate entries, so the name and the loop
  // count are looked for as two neighbours. The bound leaves room for the second one.
  for (int i = 0; i + 1 < first.ExtensionBlockCount; ++i) {
    const ExtensionBlock& b = first.ExtensionBlocks[i];
    const ExtensionBlock& next = first.ExtensionBlocks[i + 1];
    if (b.Function == APPLICATION_EXT_FUNC_CODE && b.ByteCount == 11 &&
        std::string(reinterpret_cast<char*>(b.Bytes), 11) == "NETSCAPE2.0") {
      // The last two bytes are the repeat count, low byte first, and 0 stands for repeating
      // without end.
      loops = next.ByteCount == 3 && next.Bytes[0] == 1 && next.Bytes[1] == 0 && next.Bytes[2] == 0;
    }
  }
  EXPECT_TRUE(loops);
}

// The same animation compressed frame after frame and by workers, every byte the same:
// through frames too large to queue between queued ones, frames that change nothing,
// and frames with the pixels of earlier ones (a stamp put down and wiped away again at
// other places, as a wallpaper's tiles come out alike).
TEST_F(ExportFiles, FramesCompressedByWorkersMakeTheFileThatOneAfterAnotherMakes) {
  std::vector<std::vector<uint8_t>> shown;  // each frame's picture, as given
  // Each run builds its own picture, screen and generator from the same seed, so only the number
  // of threads differs. EXPECT is used here because ASSERT needs a function that returns nothing,
  // and this one returns the file's bytes.
  const auto write = [&](int threads) {
    const std::string path = Path("threads" + std::to_string(threads) + ".gif");
    // At scale 2 a whole frame is more than a queue takes.
    ExportPicture picture(1920, 1080, FitMode::kWhole);
    auto screen = std::make_unique<Screen>();
    const Palette palette = Palette::VgaDefault();
    std::mt19937 random(7);
    OutputFile file;
    EXPECT_TRUE(file.Open(path, path));
    GifWriter gif(file, threads);
    shown.clear();
    constexpr int kStamp = 24;
    Screen under_stamp;  // what the stamp covers, at the same place
    int stamp_x = 0, stamp_y = 0;
    for (int frame = 0; frame < 60; ++frame) {
      // Tested first because 30 is also a multiple of 6: random pixels over the whole screen take
      // the place of a stamp. Frame 31 then puts back what the stamp of frame 24 had covered, at
      // that stamp's place.
      if (frame == 30) {
        for (uint8_t& a : screen->attributes()) a = static_cast<uint8_t>(random() % 16);
      } else if (frame % 6 == 0) {  // the stamp, in the band above the blots
        stamp_x = static_cast<int>(random() % (640 - kStamp));
        // The stamp starts at row 75 at most and ends above row 100, where the blots begin. Wiping
        // it away therefore never removes part of a blot.
        stamp_y = static_cast<int>(random() % (100 - kStamp));
        for (int y = stamp_y; y < stamp_y + kStamp; ++y) {
          for (int x = stamp_x; x < stamp_x + kStamp; ++x) {
            under_stamp.Set(x, y, screen->Get(x, y));
            screen->Set(x, y, static_cast<uint8_t>(1 + (x - stamp_x + 3 * (y - stamp_y)) % 15));
          }
        }
      } else if (frame % 6 == 1) {
        for (int y = stamp_y; y < stamp_y + kStamp; ++y)
          for (int x = stamp_x; x < stamp_x + kStamp; ++x) screen->Set(x, y, under_stamp.Get(x, y));
      } else if (frame % 6 != 4) {
        const int x0 = static_cast<int>(random() % 600);
        // The largest start, 439, with the largest size, 40, ends at 479, and across at 599 + 40 =
        // 639, so no clipping is needed.
        const int y0 = 100 + static_cast<int>(random() % 340);
        const int size = 1 + static_cast<int>(random() % 40);
        const auto a = static_cast<uint8_t>(random() % 16);
        for (int y = y0; y < y0 + size; ++y)
          for (int x = x0; x < x0 + size; ++x) screen->Set(x, y, a);
      }
      EXPECT_TRUE(gif.AddFrame(picture, picture.Update(*screen, palette), palette,
                               static_cast<uint32_t>(1 + frame)));
      // A copy is kept because the next update draws over the same buffer. Every run starts by
      // clearing the list and draws the same frames, so the list left by the last run also serves
      // the file of the first.
      shown.push_back(picture.pixels());
    }
    EXPECT_TRUE(gif.Finish());
    EXPECT_TRUE(file.Commit()) << file.error();
    return Contents(path);
  };
  const std::string one_after_another = write(0);
  for (int threads : {1, 3}) {
    // Comparing inside EXPECT_TRUE keeps the contents of both files out of the message when they
    // differ.
    EXPECT_TRUE(write(threads) == one_after_another) << threads << " threads";
  }
  const DecodedGif decoded(Path("threads0.gif"));
  ASSERT_NE(decoded.gif, nullptr);
  ASSERT_EQ(decoded.gif->ImageCount, 60);
  // Each frame drawn over the ones before it, leaving its transparent pixels as they
  // are, shows the picture it was given.
  std::vector<uint8_t> canvas(1920 * 1080, 0);
  for (int i = 0; i < 60; ++i) {
    const SavedImage& image = decoded.gif->SavedImages[i];
    GraphicsControlBlock control{};
    ASSERT_EQ(DGifSavedExtensionToGCB(decoded.gif, i, &control), GIF_OK);
    const GifImageDesc& d = image.ImageDesc;
    for (int y = 0; y < d.Height; ++y) {
      for (int x = 0; x < d.Width; ++x) {
        const uint8_t index = image.RasterBits[y * d.Width + x];
        // giflib's value for no transparent colour is -1, which no 8-bit index equals, so such a
        // frame replaces every pixel in its rectangle.
        if (index != control.TransparentColor) canvas[(d.Top + y) * 1920 + d.Left + x] = index;
      }
    }
    ASSERT_TRUE(canvas == shown[i]) << "frame " << i;
  }
  // Workers do start here, so the files above did come from them.
  GifColorType colours[16] = {};
  // giflib makes colour maps only in sizes that are a power of two, and copies the colours given
  // to it.
  ColorMapObject* map = GifMakeMapObject(16, colours);
  ASSERT_NE(map, nullptr);
  // The encoders are a temporary that ends with this statement, so the map is freed only after
  // they are gone.
  EXPECT_EQ(GifFrameEncoders(*map, 1920, 1080, 3).threads(), 3);
  GifFreeMapObject(map);
}

// Only the frame that Oldest() gave back may be released, once: any other release is a
// fault of the caller, ended plainly instead of freeing what a worker may still use.
TEST(GifFrameEncoders, OnlyAFrameThatOldestGaveBackIsReleased) {
  GifColorType colours[16] = {};
  // The map is declared before the encoders and so outlives them, and the deleter frees it even
  // when an ASSERT ends the test early.
  const std::unique_ptr<ColorMapObject, void (*)(ColorMapObject*)> map(
      GifMakeMapObject(16, colours), GifFreeMapObject);
  ASSERT_NE(map, nullptr);
  GifFrameEncoders encoders(*map, 64, 48, 1);
  ASSERT_EQ(encoders.threads(), 1);
  EXPECT_THROW(encoders.ReleaseOldest(), RuntimeFailure) << "none queued";
  const PixelRect rect{0, 0, 8, 8};
  const std::vector<uint8_t> pixels(64, 3);
  encoders.Add(pixels.data(), 8, rect, 5, kNoTransparentIndex);
  // It makes no difference whether the worker has already finished the frame: until Oldest has
  // handed it over, it may not be released.
  EXPECT_THROW(encoders.ReleaseOldest(), RuntimeFailure) << "queued, not given back";
  // Waiting makes the outcome certain; without it the answer would depend on how far the worker
  // had come.
  ASSERT_TRUE(encoders.Oldest(/*wait=*/true));
  encoders.ReleaseOldest();
  EXPECT_EQ(encoders.queued(), 0u);
  EXPECT_THROW(encoders.ReleaseOldest(), RuntimeFailure) << "released twice";
}

}  // namespace
}  // namespace kaleidoscope
