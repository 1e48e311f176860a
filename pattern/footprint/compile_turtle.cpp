/*
 * Compiles a turtle text into a program's command array by running the interpreter with a sink
 * that stores commands. The sink writes straight into the program's free room, and the program
 * takes the new commands over only when EndText is told where they end.
 */
#include <cstdint>
#include <string_view>

#include "pattern/footprint/turtle_program.h"
#include "pattern/turtle/text_reading.h"
#include "platform/graphics/pen.h"

namespace kaleidoscope {

using namespace turtle_engine;

namespace {

// Where the commands go when a text is compiled: into the program.
class IntoProgram {
 public:
  static constexpr bool kCompiles = true;

  explicit IntoProgram(TurtleProgram& program)
      : next_(program.next_command()), room_end_(next_ + program.room()) {}

  void Add(CharClass kind, uint8_t prefixes, int value) {
    constexpr uint8_t kKeep = 0xFF;
    // A colour directly followed by a move shares one command with it. This comes before the room
    // check because it needs no new slot, so it works even when the array is full.
    if (kind >= kFirstMove && colour_before_) {
      // The colour just added takes the move in its place.
      const auto colour = static_cast<uint8_t>(next_[-1].value);
      next_[-1] = {static_cast<uint8_t>(kind), prefixes, 0, colour, static_cast<int16_t>(value)};
      colour_before_ = false;
      return;
    }
    if (next_ == room_end_) [[unlikely]] {
      out_of_room_ = true;
      return;
    }
    *next_++ = {static_cast<uint8_t>(kind), prefixes, kKeep, 0, static_cast<int16_t>(value)};
    colour_before_ = kind == kLetterC;
  }
  // A failure is only noted here and handed to EndText with the commands stored so far.
  void Fail(Pen&, Position) { failed_ = true; }
  const TurtleCommand* end() const { return next_; }
  bool failed() const { return failed_; }
  bool out_of_room() const { return out_of_room_; }

 private:
  TurtleCommand* next_;
  TurtleCommand* room_end_;
  // The last command added is a colour.
  bool colour_before_ = false;
  bool failed_ = false;
  bool out_of_room_ = false;
};

}  // namespace

bool CompileTurtle(std::string_view commands, TurtleProgram& program) {
  if (!program.usable()) return false;
  IntoProgram into(program);
  Pen unused;
  Interpret(unused, commands, into);
  // A text that did not fit is never ended, since its commands would be incomplete.
  if (into.out_of_room()) {
    program.MarkUnusable();
    return false;
  }
  program.EndText(into.end(), into.failed());
  return program.usable();
}

}  // namespace kaleidoscope
