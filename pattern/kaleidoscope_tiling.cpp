#include "pattern/kaleidoscope_tiling.h"

#include <cstddef>
#include <new>

#include "pattern/turtle/turtle.h"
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

namespace {

// The turn string that ends a pass: "bu81" still moves under the angle of
// the pass, then "TA" and the next angle. At most 10 bytes, which a text holds
// without the heap.
Text TurnString(int16_t next_angle_deg) {
  return JoinText("bu81 TA", NumberDigits(NumberToText(next_angle_deg)));
}

// The eight passes of one tile after its erase, in order: each runs the 81
// row strings of a half, then the turn string with the next angle.
template <typename RunPass>
void RunTilePasses(RunPass& run_pass) {
  for (int16_t turn = 0; turn <= kLastTurn_deg; turn += kTurnStep_deg) {
    run_pass(HalfWedge::kTrue, static_cast<int16_t>(turn - kMirrorTurn_deg));
    run_pass(HalfWedge::kMirror, turn);
  }
}

// What a call keeps for the next: once grown, the row strings are only
// overwritten, and the footprint is large.
struct TilingState {
  WedgeRowStrings rows;
  TileFootprint footprint;
};

}  // namespace

void DrawHalfWedge(Graphics& graphics, const std::array<Text, kWedgeRows>& row_strings,
                   int16_t next_angle_deg) {
  for (const Text& row_string : row_strings) RunTurtle(graphics, row_string.view());
  RunTurtle(graphics, TurnString(next_angle_deg).view());
}

void DrawKaleidoscope(Graphics& graphics, const WedgeRowStrings& rows, float x, float y) {
  graphics.SetFirstPoint(x, y);
  graphics.ErasePoint();
  auto run_pass = [&](HalfWedge half, int16_t next_angle_deg) {
    DrawHalfWedge(graphics, half == HalfWedge::kTrue ? rows.true_rows : rows.mirror_rows,
                  next_angle_deg);
  };
  RunTilePasses(run_pass);
}

namespace {

// Records the tile's passes from `passes`, which has Begin(footprint), which
// makes ready a recording, and Run(footprint, half, record), which records
// one pass of `half`, or skips it when `record` is false.
template <typename Passes>
bool RecordTilePasses(TileFootprint& footprint, bool rows_turn, Passes& passes) {
  // A pass whose lines a later pass draws again, with the same ends, sets no
  // pixel last, clipped or not, whatever the colours: it is left out, its texts
  // only moving the pen. The last pass runs the mirrored rows under the second
  // pass's angle, and draws the second's lines again when it starts from the
  // pen the second started from. The third runs the true rows under 0 degrees
  // as the first did under 360, which move the same: when the rows never turn,
  // its lines are the first's once it starts on the first's pixel, whatever
  // the fractions, which whole-pixel moves keep. Both hold for every table
  // tried; where one does not, the tile is recorded again with only the second
  // left out, then with none.
  constexpr int kFirstPass = 0;
  constexpr int kSecondPass = 1;
  constexpr int kThirdPass = 2;
  constexpr int kLastPass = 7;
  struct LeftOut {
    bool first;
    bool second;
  };
  for (const LeftOut left_out :
       {LeftOut{true, true}, LeftOut{false, true}, LeftOut{false, false}}) {
    if (left_out.first && rows_turn) continue;
    footprint.BeginRecording();
    passes.Begin(footprint);
    int pass = 0;
    Pen first_start;
    Pen second_start;
    bool repeated = true;
    auto run_pass = [&](HalfWedge half, int16_t next_angle_deg) {
      const Pen& pen = footprint.pen();
      if (pass == kFirstPass) first_start = pen;
      if (pass == kSecondPass) second_start = pen;
      if (pass == kThirdPass && left_out.first) {
        repeated &= pen.x == first_start.x && pen.y == first_start.y && MovesUnturned(pen.turn) &&
                    MovesUnturned(first_start.turn);
      }
      if (pass == kLastPass && left_out.second) repeated &= pen == second_start;
      const bool skipped =
          (pass == kFirstPass && left_out.first) || (pass == kSecondPass && left_out.second);
      passes.Run(footprint, half, !skipped);
      const std::size_t turn = footprint.AddText(TurnString(next_angle_deg).view());
      footprint.Record(turn, turn + 1);
      ++pass;
    };
    RunTilePasses(run_pass);
    if (repeated) return footprint.EndRecording();
  }
  return false;
}

}  // namespace

bool RecordKaleidoscope(TileFootprint& footprint, const WedgeRowStrings& rows) {
  // Each row string is read once and run four times: texts 0 to 80 are the
  // true rows, 81 to 161 the mirrored ones.
  struct FromTexts {
    const WedgeRowStrings& rows;
    void Begin(TileFootprint& recording) const {
      for (const Text& row_string : rows.true_rows) recording.AddText(row_string.view());
      for (const Text& row_string : rows.mirror_rows) recording.AddText(row_string.view());
    }
    void Run(TileFootprint& recording, HalfWedge half, bool record) const {
      const std::size_t first_row = half == HalfWedge::kTrue ? 0 : kWedgeRows;
      if (record) {
        recording.Record(first_row, first_row + kWedgeRows);
      } else {
        recording.Skip(first_row, first_row + kWedgeRows);
      }
    }
  };
  bool rows_turn = false;
  for (const Text& row_string : rows.true_rows) rows_turn |= MayTurn(row_string.view());
  FromTexts passes{rows};
  return RecordTilePasses(footprint, rows_turn, passes);
}

bool RecordKaleidoscope(TileFootprint& footprint, const RunRows& runs) {
  // The same runs make both halves: the true rows run right, the mirrored left.
  struct FromRuns {
    const RunRows& runs;
    void Begin(TileFootprint&) const {}
    void Run(TileFootprint& recording, HalfWedge half, bool record) const {
      const RunDirection along =
          half == HalfWedge::kTrue ? RunDirection::kRight : RunDirection::kLeft;
      if (record) {
        recording.RecordRows(runs, along);
      } else {
        recording.SkipRows(runs, along);
      }
    }
  };
  FromRuns passes{runs};
  // Runs never turn.
  return RecordTilePasses(footprint, false, passes);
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

bool TileKaleidoscopes(Runtime& runtime, const DrawPace& pace, TilingPath path) {
  // In static storage, made on the first call and never destroyed: its large
  // arrays take memory only once they are used (until then their pages are
  // the system's zeros), nothing of it is on the heap, and the system takes
  // all of it back at the end anyway.
  alignas(TilingState) static std::byte storage[sizeof(TilingState)];
  static TilingState& state = *new (storage) TilingState;
  // The row strings are assembled only for a tile that runs them.
  bool assembled = false;
  const auto row_strings = [&]() -> const WedgeRowStrings& {
    if (!assembled) AssembleWedgeRowStrings(state.rows);
    assembled = true;
    return state.rows;
  };
  Graphics& graphics = runtime.graphics;
  bool placeable = false;
  if (path != TilingPath::kReference) {
    state.footprint.set_row_copy(path == TilingPath::kFootprintPortableCopy
                                     ? footprint::RowCopy::kPortable
                                     : footprint::RowCopy::kFastest);
    // Straight from the captured runs while the tables are the capture's.
    placeable = TablesHoldCapturedRuns() ? RecordKaleidoscope(state.footprint, CapturedRuns())
                                         : RecordKaleidoscope(state.footprint, row_strings());
  }
  int16_t stagger = 0;
  int tile = 0;
  // The grid counters are single-precision reals, as the centres are given to
  // SetFirstPoint; all their values are whole numbers.
  for (float y = 0; y <= kLastTileRow_px; y += kTileRowStep_px) {
    for (float x = 0; x <= kLastTileX_px; x += kTileStep_px) {
      // The footprint was drawn under 360 degrees; the first tile of a call
      // starts under the seed picture's 0, which moves the same.
      if (placeable && (tile > 0 || MovesUnturned(graphics.pen().turn))) {
        graphics.SetFirstPoint(x + stagger, y);
        graphics.ErasePoint();
        const int cx = graphics.pen().x;
        const int cy = graphics.pen().y;
        state.footprint.Place(graphics.screen(), cx, cy);
        graphics.pen() = state.footprint.PenAfter(cx, cy);
      } else {
        DrawKaleidoscope(graphics, row_strings(), x + stagger, y);
      }
      if (PacedKeyPoll(runtime.services, pace, ++tile)) return true;
    }
    stagger = stagger == 0 ? kStagger_px : 0;
  }
  return false;
}

}  // namespace kaleidoscope
