// The tiling's two paths side by side: the footprint placed at every centre
// must leave every byte of the screen and the whole pen exactly as running
// every text of every tile does, with the fastest row copy this processor has
// and with the 16-byte copy that every other processor takes.
//
// KALEIDOSCOPE_DIFFERENTIAL_READINGS (default 2000) sets how many clock
// readings the differential test draws and KALEIDOSCOPE_DIFFERENTIAL_FIRST
// (default 0) which one it starts from, so that a long run can be split.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pattern/footprint/crossing_shapes.h"
#include "pattern/footprint/drawn_row_copy.h"
#include "pattern/footprint/record_turtle_program.h"
#include "pattern/footprint/tile_footprint.h"
#include "pattern/kaleidoscope_tiling.h"
#include "pattern/seed_picture.h"
#include "pattern/turtle/turtle.h"
#include "pattern/wedge_capture.h"
#include "platform/base/failure.h"
#include "platform/runtime.h"
#include "support/silent_frontend.h"

namespace kaleidoscope {
namespace {

uint64_t SplitMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15u;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9u;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBu;
  return x ^ (x >> 31);
}

uint64_t EnvOr(const char* name, uint64_t fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && *value != '\0' ? std::strtoull(value, nullptr, 10) : fallback;
}

// A silent front end that has a key waiting at one poll.
class KeyAtPoll : public testing::SilentFrontend {
 public:
  KeyBytes PollKey() override {
    return ++polls == key_at_poll ? KeyBytes{1, {'q', 0}} : KeyBytes{};
  }

  int polls = 0;
  int key_at_poll = 0;  // 0: never
};

// One runtime per path, drawing the same wallpapers; the parameter is the
// footprint's path.
class TilingPaths : public ::testing::TestWithParam<TilingPath> {
 protected:
  TilingPaths()
      : footprint_(std::make_unique<Runtime>(footprint_frontend_)),
        reference_(std::make_unique<Runtime>(reference_frontend_)) {
    footprint_->graphics.SetScreenMode(12);
    reference_->graphics.SetScreenMode(12);
  }

  // Both screens filled with the same noise, so that a pixel a tile leaves
  // alone shows, then the seed picture of `hundredths` and its capture.
  void Start(uint32_t hundredths, uint64_t noise) {
    for (Runtime* runtime : {footprint_.get(), reference_.get()}) {
      auto pixels = runtime->graphics.screen().attributes();
      for (std::size_t i = 0; i < pixels.size(); ++i) {
        pixels[i] = static_cast<uint8_t>(SplitMix(noise + i / 7) & 15);
      }
    }
    footprint_frontend_.hundredths = hundredths;
    reference_frontend_.hundredths = hundredths;
    DrawSeedPicture(*footprint_);
    DrawSeedPicture(*reference_);
  }

  // Captures the wedge, once for both.
  void Capture() { CaptureWedge(reference_->graphics); }

  // Runs `text` on both pens.
  void RunOnBoth(std::string_view text) {
    RunTurtle(footprint_->graphics, text);
    RunTurtle(reference_->graphics, text);
  }

  // Tiles both ways from the tables as they stand: whether a key was read, or
  // the failure's message.
  std::pair<std::string, std::string> TileBoth() {
    const auto tile = [](Runtime& runtime, TilingPath path) -> std::string {
      try {
        return TileKaleidoscopes(runtime, DrawPace{}, path) ? "key" : "no key";
      } catch (const RuntimeFailure& failure) {
        return failure.what();
      }
    };
    return {tile(*footprint_, GetParam()), tile(*reference_, TilingPath::kReference)};
  }

  // The first differing pixel, or "" when the screens and pens agree.
  std::string Difference() const {
    const auto a = footprint_->graphics.screen().attributes();
    const auto b = reference_->graphics.screen().attributes();
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) {
        return "pixel (" + std::to_string(i % kScreenWidth_px) + ", " +
               std::to_string(i / kScreenWidth_px) + "): " + std::to_string(a[i]) + " for " +
               std::to_string(b[i]);
      }
    }
    if (!(footprint_->graphics.pen() == reference_->graphics.pen())) return "the pens differ";
    return "";
  }

  // `footprint`, recorded from `text`, placed at (cx, cy) against `text` run
  // there after the centre's erase, both on a screen of colour 15, which the
  // texts never draw, so that every pixel set or left shows: Difference().
  std::string PlacedAgainstRun(TileFootprint& footprint, std::string_view text, int cx, int cy) {
    RunOnBoth("TA360");
    for (Graphics* graphics : {&footprint_->graphics, &reference_->graphics}) {
      graphics->screen().Fill(15);
      graphics->SetFirstPoint(static_cast<float>(cx), static_cast<float>(cy));
      graphics->ErasePoint();
    }
    footprint.Place(footprint_->graphics.screen(), cx, cy);
    footprint_->graphics.pen() = footprint.PenAfter(cx, cy);
    RunTurtle(reference_->graphics, text);
    return Difference();
  }

  KeyAtPoll footprint_frontend_;
  KeyAtPoll reference_frontend_;
  std::unique_ptr<Runtime> footprint_;
  std::unique_ptr<Runtime> reference_;
};

TEST_P(TilingPaths, FirstWallpapersOfRandomClockReadingsAgreeInEveryByte) {
  constexpr uint64_t kHundredthsPerDay = 8'640'000;
  const uint64_t first = EnvOr("KALEIDOSCOPE_DIFFERENTIAL_FIRST", 0);
  const uint64_t readings = EnvOr("KALEIDOSCOPE_DIFFERENTIAL_READINGS", 2000);
  int failures = 0;
  for (uint64_t k = first; k < first + readings && failures < 5; ++k) {
    const auto hundredths = static_cast<uint32_t>(SplitMix(k) % kHundredthsPerDay);
    Start(hundredths, SplitMix(~k));
    Capture();
    const auto [placed, ran] = TileBoth();
    std::string difference = Difference();
    if (placed != ran) difference += " and the calls ended with " + placed + " and " + ran;
    if (!difference.empty()) {
      ADD_FAILURE() << "reading " << k << " (" << hundredths << " hundredths): " << difference;
      ++failures;
    }
  }
  std::printf("%llu clock readings compared, the fastest row copy here the %s one\n",
              static_cast<unsigned long long>(readings),
              footprint::HasMaskedRowCopy() ? "64-byte" : "16-byte");
}

TEST_P(TilingPaths, UnusualStartsAndTablesGiveTheSameScreenPenAndEnd) {
  // The footprint serves every tile only after the same start as the
  // program's; otherwise it must give way to the texts, tile by tile or whole.
  struct Case {
    const char* what;
    const char* before;  // run on both pens before the tiling
    int right_row;       // RightRuns row replaced, or -1
    const char* right_text;
    int key_at_poll;           // 0: none
    const char* expected_end;  // "no key", "key" or a failure
  };
  const Case cases[] = {
      {"as the program starts", "TA0", -1, "", 0, "no key"},
      {"the first tile under 90 degrees", "TA90", -1, "", 0, "no key"},
      {"the first tile under 180 degrees", "TA180", -1, "", 0, "no key"},
      {"a key after the fifth tile", "TA0", -1, "", 5, "key"},
      {"a key after the first tile", "TA0", -1, "", 1, "key"},
      {"a row that fails", "TA0", 40, "c3 r2 x", 0, "Illegal function call"},
      {"a row that draws beyond the canvas", "TA0", 80, "c3 r400 ", 0, "no key"},
      {"a row that wanders to the 16-bit limits", "TA0", 10, "c4 br32300 bl32300 r2 ", 0, "no key"},
      {"a row that turns", "TA0", 20, "c4 r2 TA45 r3 TA0 ", 0, "no key"},
      {"a row that draws without moving", "TA0", 30, "c9 nr7 d3 ", 0, "no key"},
      {"a first row that draws before its colour", "TA0", 0, "r2 c3 r1 ", 0, "no key"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Start(4'321'234, 77);
    Capture();
    if (c.right_row >= 0)
      AssignText(c.right_text, RightRuns[static_cast<std::size_t>(c.right_row)]);
    RunOnBoth(c.before);
    footprint_frontend_.polls = reference_frontend_.polls = 0;
    footprint_frontend_.key_at_poll = reference_frontend_.key_at_poll = c.key_at_poll;
    const auto [placed, ran] = TileBoth();
    EXPECT_EQ(placed, c.expected_end);
    EXPECT_EQ(ran, c.expected_end);
    EXPECT_EQ(Difference(), "");
    EXPECT_EQ(footprint_frontend_.polls, reference_frontend_.polls);
  }
}

TEST_P(TilingPaths, TheFootprintAtAnyCentreIsTheTileItsTextsDraw) {
  // Not only the tiling's 21 centres: anywhere a tile reaches past none, one
  // or two edges of the screen (one vertical and one horizontal at most, as
  // a footprint fits the canvas), or lies wholly off it, placing the
  // footprint leaves the screen and the pen as running the texts there.
  const auto footprint = std::make_unique<TileFootprint>();
  footprint->set_row_copy(GetParam() == TilingPath::kFootprintPortableCopy
                              ? footprint::RowCopy::kPortable
                              : footprint::RowCopy::kFastest);
  const auto rows = std::make_unique<WedgeRowStrings>();
  int placed = 0;
  for (uint64_t k = 0; k < 8; ++k) {
    Start(static_cast<uint32_t>(SplitMix(k + 1000) % 8'640'000), SplitMix(k));
    Capture();
    AssembleWedgeRowStrings(*rows);
    if (!RecordKaleidoscope(*footprint, *rows)) continue;
    for (uint64_t c = 0; c < 40; ++c) {
      const int cx = static_cast<int>(SplitMix(k * 100 + c) % 1000) - 180;
      const int cy = static_cast<int>(SplitMix(~(k * 100 + c)) % 800) - 160;
      SCOPED_TRACE("centre (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
      // After a tile, as every tile but a call's first starts.
      RunOnBoth("TA360");
      Graphics& graphics = footprint_->graphics;
      graphics.SetFirstPoint(cx, cy);
      graphics.ErasePoint();
      footprint->Place(graphics.screen(), cx, cy);
      graphics.pen() = footprint->PenAfter(cx, cy);
      DrawKaleidoscope(reference_->graphics, *rows, static_cast<float>(cx), static_cast<float>(cy));
      ASSERT_EQ(Difference(), "");
      ++placed;
    }
  }
  EXPECT_EQ(placed, 8 * 40);
}

TEST_P(TilingPaths, FootprintsOfSingleTextsAreTheirTextsAtEveryEdge) {
  // Texts recorded directly, placed where their lines meet the edges one
  // boundary after another: slanted lines, steep and shallow, whose boxes
  // reach across an edge by one column or row at some centres (where the
  // clipped line keeps one pixel of that column or row and the line two or
  // more), and a lone pixel at the right edge of the drawing's box.
  struct Case {
    const char* what;
    const char* text;
    std::vector<std::pair<int, int>> centres;
  };
  std::vector<std::pair<int, int>> sweep;
  for (int x = 630; x <= 645; ++x) sweep.emplace_back(x, 240);
  for (int x = -12; x <= 3; ++x) sweep.emplace_back(x, 240);
  for (int y = 470; y <= 492; ++y) sweep.emplace_back(320, y);
  for (int y = -3; y <= 12; ++y) sweep.emplace_back(320, y);
  const Case cases[] = {
      {"a line at 80 degrees, to (+2, -9)", "c4 TA80 r9", sweep},
      {"a line at 10 degrees, to (+9, -2)", "c4 TA10 r9", sweep},
      {"a pixel 150 to the right",
       "c3 br150 r0 bl150",
       {{320, 240}, {-151, 240}, {-150, 100}, {0, 479}, {488, 240}, {489, 240}, {490, 0}}},
  };
  const auto footprint = std::make_unique<TileFootprint>();
  footprint->set_row_copy(GetParam() == TilingPath::kFootprintPortableCopy
                              ? footprint::RowCopy::kPortable
                              : footprint::RowCopy::kFastest);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [cx, cy] : c.centres) {
      SCOPED_TRACE("centre (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
      // Recorded afresh for each centre: a recording has room for the patches
      // of 16 edges, past which it redraws every line, which is exact anyway.
      footprint->BeginRecording();
      const std::size_t text = footprint->AddText(c.text);
      footprint->Record(text, text + 1);
      ASSERT_TRUE(footprint->EndRecording());
      ASSERT_EQ(PlacedAgainstRun(*footprint, c.text, cx, cy), "");
    }
  }
  // One recording placed across more edges than it has room to patch: past
  // the 16th it draws every line at the tile instead.
  footprint->BeginRecording();
  const std::size_t text = footprint->AddText("c4 TA10 r9");
  footprint->Record(text, text + 1);
  ASSERT_TRUE(footprint->EndRecording());
  for (const auto& [cx, cy] : sweep) {
    SCOPED_TRACE("one recording, centre (" + std::to_string(cx) + ", " + std::to_string(cy) + ")");
    ASSERT_EQ(PlacedAgainstRun(*footprint, "c4 TA10 r9", cx, cy), "");
  }
}

// The shapes of crossings are kept once each, under keys that tell every
// side and every distance apart, until their room is full.
TEST(CrossingShapesTest, KeepsEachShapeOnceAndNothingPastItsRoom) {
  using footprint::CrossingShapes;
  using footprint::PixelStep;
  const auto shapes = std::make_unique<CrossingShapes>();
  const CrossingShapes::Clipped clipped{.drawn = true, .from = {0, 1}, .to = {1, 2}};
  const PixelStep spots[] = {{1, 1}, {0, 1}};
  const uint64_t key = CrossingShapes::Key(2, -3, 4, 1);
  EXPECT_EQ(shapes->Find(key), nullptr);
  const CrossingShapes::Shape* kept = shapes->Add(key, clipped, spots);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(shapes->Find(key), kept);
  EXPECT_EQ(shapes->Add(key, {}, {}), kept) << "a shape kept is kept as it was";
  EXPECT_TRUE(kept->clipped.drawn);
  EXPECT_EQ(kept->clipped.to.dy, 2);
  ASSERT_EQ(shapes->spots(*kept).size(), 2u);
  EXPECT_EQ(shapes->spots(*kept)[1], kScreenWidth_px);
  EXPECT_EQ((std::vector<int>{kept->spots_first.dx, kept->spots_first.dy, kept->spots_last.dx,
                              kept->spots_last.dy}),
            (std::vector<int>{0, 1, 1, 1}));
  for (const uint64_t other : {CrossingShapes::Key(3, -3, 4, 1), CrossingShapes::Key(2, -2, 4, 1),
                               CrossingShapes::Key(2, -3, 5, 1), CrossingShapes::Key(2, -3, 4, -1),
                               CrossingShapes::Key(2, 2047, -2047, 0)}) {
    EXPECT_NE(other, key);
    EXPECT_EQ(shapes->Find(other), nullptr);
  }
  // Thousands of shapes more: the room fills, and the shapes kept stay.
  int added = 1;
  for (int along = -2000; along < 2000; ++along) {
    if (shapes->Add(CrossingShapes::Key(0, 1, -1, along), clipped, spots) == nullptr) break;
    ++added;
  }
  EXPECT_EQ(added, 3072);
  EXPECT_EQ(shapes->Add(CrossingShapes::Key(1, 1, -1, 0), clipped, spots), nullptr);
  EXPECT_EQ(shapes->Find(key), kept);
}

// A footprint is the canvas's: a drawing that reaches past it, 320 pixels
// left or 240 up and 319 right or 239 down from the centre, is refused, so
// that a placed tile crosses one vertical and one horizontal edge at most.
TEST(TileFootprintTest, EndRecordingTakesDrawingsThatFitTheCanvas) {
  const auto footprint = std::make_unique<TileFootprint>();
  struct Case {
    const char* text;
    bool placeable;
  };
  for (const Case& c :
       {Case{"c1 l320", true}, Case{"c1 l321", false}, Case{"c1 u240", true},
        Case{"c1 u241", false}, Case{"c1 r319", true}, Case{"c1 r320", false},
        Case{"c1 d239", true}, Case{"c1 d240", false},
        Case{"bl320 bu240 c1 f1 bd477 br637 f1", true}, Case{"c1 bl400 br400 r2", true}}) {
    footprint->BeginRecording();
    const std::size_t text = footprint->AddText(c.text);
    footprint->Record(text, text + 1);
    EXPECT_EQ(footprint->EndRecording(), c.placeable) << c.text;
  }
}

// A broken promise between the footprint's parts ends the program plainly.
TEST(TileFootprintTest, BrokenContractsEndWithAnInternalError) {
  const auto internal_error = [](const std::function<void()>& operation) -> std::string {
    try {
      operation();
    } catch (const RuntimeFailure& failure) {
      return failure.what();
    }
    return "no failure";
  };
  const auto footprint = std::make_unique<TileFootprint>();
  const auto screen = std::make_unique<Screen>();
  footprint->BeginRecording();
  EXPECT_EQ(internal_error([&] { footprint->Place(*screen, 320, 240); }), "Internal error")
      << "placed before EndRecording";
  const std::size_t text = footprint->AddText("c3 r2");
  footprint->Record(text, text + 1);
  ASSERT_TRUE(footprint->EndRecording());
  EXPECT_EQ(internal_error([&] { footprint->Place(*screen, 320 + kRecordReach_px, 240); }),
            "Internal error")
      << "placed beyond the reach";
  EXPECT_EQ(internal_error([&] { footprint->Place(*screen, 320 - kRecordReach_px + 1, 240); }),
            "no failure");

  const auto program = std::make_unique<TurtleProgram>();
  const auto recording = std::make_unique<TurtleRecording>();
  program->Clear();
  recording->Clear();
  ASSERT_TRUE(CompileTurtle("c3 r2", *program));
  Pen pen;
  EXPECT_EQ(internal_error([&] { RecordTurtleProgram(pen, *program, 0, 2, *recording); }),
            "Internal error")
      << "a text beyond the program";
  EXPECT_EQ(internal_error([&] { MoveTurtleProgram(pen, *program, 1, 0, *recording); }),
            "Internal error")
      << "texts in the wrong order";
  EXPECT_EQ(internal_error(
                [&] { program->EndText(program->next_command() + program->room() + 1, false); }),
            "Internal error")
      << "a text ending beyond the room";
  ASSERT_TRUE(recording->Reserve(2));
  EXPECT_EQ(internal_error([&] { recording->EndLines(recording->next_line() + 3); }),
            "Internal error")
      << "more lines than reserved";
  EXPECT_EQ(internal_error([&] { recording->EndLines(recording->next_line() + 2); }), "no failure");
  EXPECT_EQ(recording->size(), 2u);
}

// No prefix, so that --gtest_filter='TilingPaths.*' picks both.
INSTANTIATE_TEST_SUITE_P(, TilingPaths,
                         ::testing::Values(TilingPath::kFootprint,
                                           TilingPath::kFootprintPortableCopy),
                         [](const ::testing::TestParamInfo<TilingPath>& tested) {
                           return tested.param == TilingPath::kFootprint ? "FastestCopy"
                                                                         : "PortableCopy";
                         });

}  // namespace
}  // namespace kaleidoscope
