#include "pattern/kaleidoscope_tiling.h"

#include "driver/exit_with_credits.h"
#include "pattern/turtle.h"
#include "pattern/wedge_capture.h"
#include "pattern/wedge_half_width.h"

namespace kaleidoscope {

namespace {

constexpr float kTileRowStep_px = 80;
constexpr float kLastTileRow_px = 480;
constexpr float kTileStep_px = 276;
constexpr float kLastTileX_px = 640;
constexpr int16_t kStagger_px = 138;
constexpr int16_t kLastTurn_deg = 360;
constexpr int16_t kTurnStep_deg = 120;
constexpr int16_t kMirrorTurn_deg = 60;

std::string_view DigitsOf(const NumberText& number) { return TrimLeft(number.view()); }

}  // namespace

void AssembleRowString(int row, std::string_view fragment, HalfWedge half, Text& row_string) {
  const std::string_view outward = half == HalfWedge::kTrue ? "bl" : "br";
  const std::string_view back = half == HalfWedge::kTrue ? " bd bl" : " bd br";
  const NumberText half_width = NumberToText(WedgeHalfWidth(row));
  AssignText(outward, row_string);
  AppendText(row_string, DigitsOf(half_width));
  AppendText(row_string, " ");
  AppendText(row_string, fragment);
  AppendText(row_string, back);
  AppendText(row_string, outward);
  AppendText(row_string, DigitsOf(half_width));
}

void DrawHalfWedge(Graphics& graphics, HalfWedge half, int16_t next_angle_deg) {
  // One buffer for every string of every pass: it grows to the longest row
  // string once and is then only overwritten, so passes allocate nothing.
  static Text commands;
  const auto& table = half == HalfWedge::kTrue ? RightRuns : LeftRuns;
  for (int row = 0; row < kWedgeRows; ++row) {
    AssembleRowString(row, table[static_cast<std::size_t>(row)].view(), half, commands);
    RunTurtle(graphics, commands.view());
  }
  // "bu81" still moves under the angle of this pass; the new angle follows it.
  AssignText("bu81 TA", commands);
  AppendText(commands, DigitsOf(NumberToText(next_angle_deg)));
  RunTurtle(graphics, commands.view());
}

void DrawKaleidoscope(Graphics& graphics, float x, float y) {
  graphics.SetFirstPoint(x, y);
  graphics.ErasePoint();
  for (int16_t turn = 0; turn <= kLastTurn_deg; turn += kTurnStep_deg) {
    DrawHalfWedge(graphics, HalfWedge::kTrue, static_cast<int16_t>(turn - kMirrorTurn_deg));
    DrawHalfWedge(graphics, HalfWedge::kMirror, turn);
  }
}

void TileKaleidoscopes(Runtime& runtime) {
  int16_t stagger = 0;
  // The grid counters are single-precision reals, as the centres are given to
  // SetFirstPoint; all their values are whole numbers.
  for (float y = 0; y <= kLastTileRow_px; y += kTileRowStep_px) {
    for (float x = 0; x <= kLastTileX_px; x += kTileStep_px) {
      DrawKaleidoscope(runtime.graphics, x + stagger, y);
      if (TextLength(runtime.services.PollKey()) != 0) ExitWithCredits(runtime);
    }
    stagger = stagger == 0 ? kStagger_px : 0;
  }
}

}  // namespace kaleidoscope
