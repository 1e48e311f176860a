#include "pattern/wedge_capture.h"

#include <array>
#include <string_view>

#include "pattern/wedge_half_width.h"

namespace kaleidoscope {

namespace {

constexpr int kApexX = 46;

// A row's two entries as they grow: the same runs, "r" moves in one and "l"
// in the other. A row has at most 91 pixels, so 91 runs of at most "c15 r91"
// and the blanks between.
class RowEntries {
 public:
  // The run that starts the row, or one after the last: "c" colour, or " c" colour.
  void StartRun(int colour) {
    if (size_ > 0) Add(" ");
    Add("c");
    AddNumber(colour);
  }
  // The run's length, closing it.
  void EndRun(int16_t length) {
    const std::size_t at = size_;
    Add(" r");
    AddNumber(length);
    left_[at + 1] = 'l';
  }
  void Finish() { Add(" "); }
  std::string_view right() const { return {right_.data(), size_}; }
  std::string_view left() const { return {left_.data(), size_}; }

 private:
  static constexpr std::size_t kLongest = 91 * 8 + 1;

  void Add(std::string_view bytes) {
    bytes.copy(right_.data() + size_, bytes.size());
    bytes.copy(left_.data() + size_, bytes.size());
    size_ += bytes.size();
  }

  // The digits NumberToText gives a number of 0 or more, written directly for
  // the colours and run lengths, which are below 100.
  void AddNumber(int n) {
    if (n < 0 || n >= 100) {
      Add(NumberDigits(NumberToText(static_cast<int16_t>(n))));
      return;
    }
    const char digits[2] = {static_cast<char>('0' + n / 10), static_cast<char>('0' + n % 10)};
    Add(n < 10 ? std::string_view(digits + 1, 1) : std::string_view(digits, 2));
  }

  std::array<char, kLongest> right_;
  std::array<char, kLongest> left_;
  std::size_t size_ = 0;
};

}  // namespace

void CaptureWedge(const Graphics& graphics) {
  // Pixels are read from the screen itself, which ReadPixel would read as well:
  // every one lies on it, so the only failure is the one checked here, before
  // anything changes.
  graphics.RequireGraphicsMode();
  const Screen& screen = graphics.screen();
  // Entries are rewritten in place and keep their buffers, so a capture
  // allocates only for an entry longer than any it has held before; once
  // every entry has reached its largest size, nothing.
  for (int row = 0; row < kWedgeRows; ++row) {
    const int16_t half_width = WedgeHalfWidth(row);
    RowEntries entries;
    int16_t run_length = 0;
    int previous = -1;
    for (int offset = -half_width; offset <= half_width; ++offset) {
      const int colour = screen.Get(kApexX + offset, row);
      if (colour == previous) {
        ++run_length;
        continue;
      }
      if (run_length > 0) entries.EndRun(run_length);
      entries.StartRun(colour);
      run_length = 1;
      previous = colour;
    }
    entries.EndRun(run_length);
    entries.Finish();
    AssignText(entries.right(), RightRuns[static_cast<std::size_t>(row)]);
    AssignText(entries.left(), LeftRuns[static_cast<std::size_t>(row)]);
  }
}

}  // namespace kaleidoscope
