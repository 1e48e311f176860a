#include "pattern/footprint/record_run_rows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "pattern/footprint/record_turtle_program.h"
#include "pattern/turtle/pen_moves.h"

namespace kaleidoscope {

using namespace turtle_engine;

namespace {

// The moves of a call's rows, by count, under the pen's turn angle: the
// same vectors TurnedMove gives each move, worked out once.
struct RowMoves {
  std::array<MoveVector, 256> along;
  std::array<MoveVector, 256> out;
  MoveVector down;

  RowMoves(const TurnAngle& turn, RunDirection direction, int longest) {
    Turning turning;
    turning.Prepare(turn);
    const CharClass along_letter = direction == RunDirection::kRight ? kLetterR : kLetterL;
    const CharClass out_letter = direction == RunDirection::kRight ? kLetterL : kLetterR;
    // Every row moves out by 1 after its step down.
    const int last = longest > 1 ? longest : 1;
    for (int n = 0; n <= last; ++n) {
      along[static_cast<std::size_t>(n)] = TurnedMove(turning, along_letter, n);
      out[static_cast<std::size_t>(n)] = TurnedMove(turning, out_letter, n);
    }
    down = TurnedMove(turning, kLetterD, 1);
  }
};

// Runs one row from `position`, adding each run's line from next_line and
// next_colour on when `kRecords`: false where a move would leave the
// recording's reach, `position` then as it was before that move. Unless
// `kChecked`, every move is known to stay within the reach.
template <bool kRecords, bool kChecked>
[[gnu::always_inline]] inline bool RunRow(Position& position, std::span<const RowRun> runs,
                                          const MoveVector& out, const RowMoves& moves,
                                          RecordedLine*& next_line, LineColour*& next_colour) {
  const auto step = [&position](const MoveVector& move) {
    const int32_t x = position.x + move.x;
    const int32_t y = position.y + move.y;
    if (kChecked && !WithinRecordReach(x, y)) [[unlikely]]
      return false;
    position.x = x;
    position.y = y;
    return true;
  };
  if (!step(out)) [[unlikely]]
    return false;
  for (const RowRun& run : runs) {
    // The colour is set before its move, which may stop the run.
    position.colour = run.colour;
    const int from_x = position.x >> kFractionBits;
    const int from_y = position.y >> kFractionBits;
    if (!step(moves.along[run.length])) [[unlikely]]
      return false;
    if constexpr (kRecords) {
      *next_line++ = {static_cast<int16_t>(from_x), static_cast<int16_t>(from_y),
                      static_cast<int16_t>(position.x >> kFractionBits),
                      static_cast<int16_t>(position.y >> kFractionBits)};
      *next_colour++ = static_cast<LineColour>(run.colour);
    }
  }
  return step(moves.down) && step(moves.out[1]) && step(out);
}

// Runs the rows from `pen`, as RunRow runs each: false where a move would
// leave the recording's reach, the pen then as it was before that move.
template <bool kRecords>
bool RunRowsFrom(Pen& pen, const RunRows& rows, const RowMoves& moves, RecordedLine*& next_line,
                 LineColour*& next_colour) {
  Position position = LoadPosition(pen);
  // A move of n goes at most 256 n along either axis, whatever the turn, so a
  // row whose moves add up to `length` pixels stays within the reach when it
  // starts at least 256 times that inside it, and its moves need no look.
  constexpr int32_t kInside = (kPositionMax + 1) / 2;
  const auto deep_inside = [&position](std::size_t length) {
    const int32_t margin = kInside - static_cast<int32_t>(length) * kSubpixels;
    return position.x >= -margin && position.x < margin && position.y >= -margin &&
           position.y < margin;
  };
  const std::size_t row_count = rows.rows();
  for (std::size_t row = 0; row < row_count; ++row) {
    const MoveVector& out = moves.out[rows.out(row)];
    const std::size_t length = rows.length(row) + 2 * std::size_t{rows.out(row)} + 2;
    const bool ran =
        deep_inside(length)
            ? RunRow<kRecords, false>(position, rows.runs(row), out, moves, next_line, next_colour)
            : RunRow<kRecords, true>(position, rows.runs(row), out, moves, next_line, next_colour);
    if (!ran) [[unlikely]]
      return StorePosition(pen, position), false;
  }
  StorePosition(pen, position);
  return true;
}

}  // namespace

bool RecordRunRows(Pen& pen, const RunRows& rows, RunDirection along, TurtleRecording& recording) {
  if (!recording.usable() || !recording.Reserve(rows.run_count())) return false;
  const RowMoves moves(pen.turn, along, rows.longest());
  RecordedLine* next_line = recording.next_line();
  LineColour* next_colour = recording.next_colour();
  const bool ran = RunRowsFrom<true>(pen, rows, moves, next_line, next_colour);
  recording.EndLines(next_line);
  if (!ran) recording.MarkUnusable();
  return ran;
}

bool MoveRunRows(Pen& pen, const RunRows& rows, RunDirection along, TurtleRecording& recording) {
  if (!recording.usable()) return false;
  const RowMoves moves(pen.turn, along, rows.longest());
  RecordedLine* no_line = nullptr;
  LineColour* no_colour = nullptr;
  if (RunRowsFrom<false>(pen, rows, moves, no_line, no_colour)) return true;
  recording.MarkUnusable();
  return false;
}

}  // namespace kaleidoscope
