#include "pattern/wedge_capture.h"

#include "pattern/wedge_half_width.h"

namespace kaleidoscope {

namespace {

constexpr int kApexX = 46;

}  // namespace

void CaptureWedge(const Graphics& graphics) {
  // Entries are rewritten in place and keep their buffers, so a capture
  // allocates only for an entry longer than any it has held before; once
  // every entry has reached its largest size, nothing.
  int16_t run_length = 1;
  for (int row = 0; row < kWedgeRows; ++row) {
    const int16_t half_width = WedgeHalfWidth(row);
    Text& right = RightRuns[static_cast<std::size_t>(row)];
    Text& left = LeftRuns[static_cast<std::size_t>(row)];
    // Both entries get the same runs; only the move letter differs.
    const auto close_run = [&](std::string_view tail) {
      const NumberText length_text = NumberToText(run_length);
      AppendText(left, " l");
      AppendText(left, NumberDigits(length_text));
      AppendText(left, tail);
      AppendText(right, " r");
      AppendText(right, NumberDigits(length_text));
      AppendText(right, tail);
      run_length = 1;
    };
    int previous = 0;
    for (int offset = -half_width; offset <= half_width; ++offset) {
      const int colour = graphics.ReadPixel(kApexX + offset, row);
      if (offset == -half_width) {
        const NumberText colour_text = NumberToText(static_cast<int16_t>(colour));
        AssignText("c", right);
        AppendText(right, NumberDigits(colour_text));
        AssignText("c", left);
        AppendText(left, NumberDigits(colour_text));
      } else if (colour == previous) {
        ++run_length;
      } else {
        const NumberText colour_text = NumberToText(static_cast<int16_t>(colour));
        close_run(" c");
        AppendText(left, NumberDigits(colour_text));
        AppendText(right, NumberDigits(colour_text));
      }
      previous = colour;
    }
    close_run(" ");
  }
}

}  // namespace kaleidoscope
