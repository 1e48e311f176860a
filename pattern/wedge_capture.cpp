#include "pattern/wedge_capture.h"

#include "pattern/wedge_half_width.h"

namespace kaleidoscope {

namespace {

constexpr int kApexX = 46;

std::string_view DigitsOf(const NumberText& number) { return TrimLeft(number.view()); }

}  // namespace

void CaptureWedge(const Graphics& graphics) {
  // Entries are rewritten in place, so after the first capture their buffers
  // are already large enough and a capture allocates nothing.
  int16_t run_length = 1;
  for (int row = 0; row < kWedgeRows; ++row) {
    const int16_t half_width = WedgeHalfWidth(row);
    Text& right = RightRuns[static_cast<std::size_t>(row)];
    Text& left = LeftRuns[static_cast<std::size_t>(row)];
    int previous = 0;
    for (int offset = -half_width; offset <= half_width; ++offset) {
      const int colour = graphics.ReadPixel(kApexX + offset, row);
      if (offset == -half_width) {
        const NumberText colour_text = NumberToText(static_cast<int16_t>(colour));
        AssignText("c", right);
        AppendText(right, DigitsOf(colour_text));
        AssignText("c", left);
        AppendText(left, DigitsOf(colour_text));
        previous = colour;
      } else if (colour == previous) {
        ++run_length;
      } else {
        const NumberText length_text = NumberToText(run_length);
        const NumberText colour_text = NumberToText(static_cast<int16_t>(colour));
        AppendText(left, " l");
        AppendText(left, DigitsOf(length_text));
        AppendText(left, " c");
        AppendText(left, DigitsOf(colour_text));
        AppendText(right, " r");
        AppendText(right, DigitsOf(length_text));
        AppendText(right, " c");
        AppendText(right, DigitsOf(colour_text));
        previous = colour;
        run_length = 1;
      }
    }
    const NumberText length_text = NumberToText(run_length);
    AppendText(left, " l");
    AppendText(left, DigitsOf(length_text));
    AppendText(left, " ");
    AppendText(right, " r");
    AppendText(right, DigitsOf(length_text));
    AppendText(right, " ");
    run_length = 1;
  }
}

}  // namespace kaleidoscope
