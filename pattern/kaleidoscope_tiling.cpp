#include "pattern/kaleidoscope_tiling.h"

#include "pattern/turtle.h"
#include "pattern/wedge_half_width.h"
#include "platform/frontend/time_of_day.h"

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

}  // namespace

void AssembleRowString(int row, std::string_view fragment, HalfWedge half, Text& row_string) {
  const std::string_view outward = half == HalfWedge::kTrue ? "bl" : "br";
  const std::string_view back = half == HalfWedge::kTrue ? " bd bl" : " bd br";
  const NumberText half_width = NumberToText(WedgeHalfWidth(row));
  AssignText(outward, row_string);
  AppendText(row_string, NumberDigits(half_width));
  AppendText(row_string, " ");
  AppendText(row_string, fragment);
  AppendText(row_string, back);
  AppendText(row_string, outward);
  AppendText(row_string, NumberDigits(half_width));
}

void AssembleWedgeRowStrings(WedgeRowStrings& rows) {
  for (std::size_t row = 0; row < kWedgeRows; ++row) {
    const int wedge_row = static_cast<int>(row);
    AssembleRowString(wedge_row, RightRuns[row].view(), HalfWedge::kTrue, rows.true_rows[row]);
    AssembleRowString(wedge_row, LeftRuns[row].view(), HalfWedge::kMirror, rows.mirror_rows[row]);
  }
}

void DrawHalfWedge(Graphics& graphics, const std::array<Text, kWedgeRows>& row_strings,
                   int16_t next_angle_deg) {
  for (const Text& row_string : row_strings) RunTurtle(graphics, row_string.view());
  // "bu81" still moves under the angle of this pass; the new angle follows it.
  // At most 10 bytes, which a text holds without the heap.
  const Text turn = JoinText("bu81 TA", NumberDigits(NumberToText(next_angle_deg)));
  RunTurtle(graphics, turn.view());
}

void DrawKaleidoscope(Graphics& graphics, const WedgeRowStrings& rows, float x, float y) {
  graphics.SetFirstPoint(x, y);
  graphics.ErasePoint();
  for (int16_t turn = 0; turn <= kLastTurn_deg; turn += kTurnStep_deg) {
    DrawHalfWedge(graphics, rows.true_rows, static_cast<int16_t>(turn - kMirrorTurn_deg));
    DrawHalfWedge(graphics, rows.mirror_rows, turn);
  }
}

bool PacedKeyPoll(Services& services, const DrawPace& pace, int tile) {
  const uint32_t due = pace.DueAfterTile(tile);
  for (;;) {
    if (TextLength(services.PollKey()) != 0) return true;
    // Without a draw time the poll is the single look at the keyboard it always was.
    if (due == 0) return false;
    const uint32_t elapsed = HundredthsAfter(pace.start_hundredths, services.ClockHundredths());
    if (elapsed >= due) return false;
    services.AwaitUntil(AddHundredths(pace.start_hundredths, due));
  }
}

bool TileKaleidoscopes(Runtime& runtime, const DrawPace& pace) {
  // Kept from call to call so that, once grown, the strings are only overwritten.
  static WedgeRowStrings rows;
  AssembleWedgeRowStrings(rows);
  int16_t stagger = 0;
  int tile = 0;
  // The grid counters are single-precision reals, as the centres are given to
  // SetFirstPoint; all their values are whole numbers.
  for (float y = 0; y <= kLastTileRow_px; y += kTileRowStep_px) {
    for (float x = 0; x <= kLastTileX_px; x += kTileStep_px) {
      DrawKaleidoscope(runtime.graphics, rows, x + stagger, y);
      if (PacedKeyPoll(runtime.services, pace, ++tile)) return true;
    }
    stagger = stagger == 0 ? kStagger_px : 0;
  }
  return false;
}

}  // namespace kaleidoscope
