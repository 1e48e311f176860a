#include "pattern/turtle/turtle.h"

#include <cstdint>
#include <string_view>

#include "pattern/turtle/pen_moves.h"
#include "pattern/turtle/text_reading.h"
#include "platform/base/failure.h"
#include "platform/graphics/line.h"

namespace kaleidoscope {

using namespace turtle_engine;

namespace {

// Where the lines of the moves go: onto the screen, for RunTurtle.
class OntoScreen {
 public:
  static constexpr bool kCompiles = false;

  explicit OntoScreen(Screen& screen) : screen_(screen) {}

  void Line(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    DrawLine(screen_, from_x, from_y, to_x, to_y, colour);
  }
  // The line of a move under "N": rare, so drawn by a call rather than by a
  // second inlined copy of the line drawer.
  [[gnu::noinline]] void LineApart(int from_x, int from_y, int to_x, int to_y, uint8_t colour) {
    DrawLine(screen_, from_x, from_y, to_x, to_y, colour);
  }
  // A move that the 16-bit pixels hold back is carried out, held.
  static bool Holds(int32_t x, int32_t y) { return InPenRange(x, y); }
  static bool MayHoldAtLimits() { return true; }
  // The position by value: were its address to escape here, every pixel store
  // of the line drawer (a byte store, which may alias anything) would force the
  // colour to be read back from memory.
  [[noreturn]] static void Fail(Pen& pen, Position position) {
    StorePosition(pen, position);
    RaiseFailure(kIllegalFunctionCall);
  }

 private:
  Screen& screen_;
};

}  // namespace

void RunTurtle(Graphics& graphics, std::string_view commands) {
  graphics.RequireGraphicsMode();
  OntoScreen lines(graphics.screen());
  Interpret(graphics.pen(), commands, lines);
}

bool MovesUnturned(const TurnAngle& turn) {
  Turning turning;
  turning.Prepare(turn);
  return turning.whole_unit == kSubpixels;
}

bool MayTurn(std::string_view commands) {
  return commands.find('T') != std::string_view::npos ||
         commands.find('t') != std::string_view::npos;
}

}  // namespace kaleidoscope
