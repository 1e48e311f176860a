#include "pattern/footprint/record_turtle_program.h"

#include <cstddef>
#include <cstdint>

#include "pattern/turtle/pen_moves.h"
#include "platform/base/failure.h"

namespace kaleidoscope {

using namespace turtle_engine;

namespace {

// Where the lines go for RecordTurtleProgram: into the recording; the run
// ends where RunTurtle would hold a move at the limits.
class IntoRecording {
 public:
  explicit IntoRecording(TurtleRecording& recording)
      : recording_(recording),
        next_(recording.next_line()),
        next_colour_(recording.next_colour()) {}

  void Line(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    *next_++ = {static_cast<int16_t>(from_x), static_cast<int16_t>(from_y),
                static_cast<int16_t>(to_x), static_cast<int16_t>(to_y)};
    *next_colour_++ = static_cast<LineColour>(colour);
  }
  void LineApart(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    Line(from_x, from_y, to_x, to_y, colour);
  }
  // Recorded texts run again from elsewhere, up to kRecordReach_px away, and
  // must not meet the limits there either.
  static bool Holds(int32_t x, int32_t y) { return WithinRecordReach(x, y); }
  bool MayHoldAtLimits() {
    recording_.MarkUnusable();
    return false;
  }
  const RecordedLine* end() const { return next_; }

 private:
  TurtleRecording& recording_;
  RecordedLine* next_;
  LineColour* next_colour_;
};

// Where the lines go for MoveTurtleProgram: nowhere. The run ends where
// RecordTurtleProgram's would.
class Nowhere {
 public:
  explicit Nowhere(TurtleRecording& recording) : recording_(recording) {}

  void Line(int, int, int, int, uint8_t) {}
  void LineApart(int, int, int, int, uint8_t) {}
  static bool Holds(int32_t x, int32_t y) { return WithinRecordReach(x, y); }
  bool MayHoldAtLimits() {
    recording_.MarkUnusable();
    return false;
  }

 private:
  TurtleRecording& recording_;
};

// Runs texts first_text to end_text - 1 of `program` with the lines going to
// `lines`, which RecordTurtleProgram then adds to the recording.
template <typename Lines>
bool RunCompiledTexts(Pen& pen, const TurtleProgram& program, std::size_t first_text,
                      std::size_t end_text, TurtleRecording& recording, Lines& lines) {
  Position position = LoadPosition(pen);
  Turning turning;
  turning.Prepare(pen.turn);
  for (std::size_t text = first_text; text < end_text; ++text) {
    const TurtleCommand* const end = program.text_end(text);
    for (const TurtleCommand* command = program.text_begin(text); command != end; ++command) {
      const auto kind = static_cast<CharClass>(command->kind);
      if (kind >= kFirstMove) [[likely]] {
        position.colour = (position.colour & command->keep_colour) | command->set_colour;
        if (!CarryOutMove(position, turning, kind, command->value, command->prefixes, lines))
            [[unlikely]] {
          StorePosition(pen, position);
          return false;
        }
      } else if (kind == kLetterC) {
        position.colour = static_cast<uint8_t>(command->value);
      } else {
        pen.turn = TurnAngle::FromDegrees(command->value);
        turning.Prepare(pen.turn);
      }
    }
    if (program.text_failed(text)) {
      StorePosition(pen, position);
      recording.MarkUnusable();
      return false;
    }
  }
  StorePosition(pen, position);
  return recording.usable();
}

// The texts a caller names lie within the program.
void RequireTexts(const TurtleProgram& program, std::size_t first_text, std::size_t end_text) {
  if (first_text > end_text || end_text > program.texts()) [[unlikely]] {
    RaiseFailure(kInternalError);
  }
}

}  // namespace

bool RecordTurtleProgram(Pen& pen, const TurtleProgram& program, std::size_t first_text,
                         std::size_t end_text, TurtleRecording& recording) {
  if (!program.usable()) {
    recording.MarkUnusable();
    return false;
  }
  RequireTexts(program, first_text, end_text);
  if (first_text == end_text) return recording.usable();
  // Every line is a move's.
  const auto commands =
      static_cast<std::size_t>(program.text_end(end_text - 1) - program.text_begin(first_text));
  if (!recording.Reserve(commands)) return false;
  IntoRecording lines(recording);
  const bool usable = RunCompiledTexts(pen, program, first_text, end_text, recording, lines);
  recording.EndLines(lines.end());
  return usable;
}

bool MoveTurtleProgram(Pen& pen, const TurtleProgram& program, std::size_t first_text,
                       std::size_t end_text, TurtleRecording& recording) {
  if (!program.usable()) {
    recording.MarkUnusable();
    return false;
  }
  RequireTexts(program, first_text, end_text);
  if (!recording.usable()) return false;
  Nowhere lines(recording);
  return RunCompiledTexts(pen, program, first_text, end_text, recording, lines);
}

}  // namespace kaleidoscope
