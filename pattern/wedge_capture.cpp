#include "pattern/wedge_capture.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "pattern/wedge_half_width.h"

namespace kaleidoscope {

namespace {

constexpr int kApexX = 46;

// The longest entry: a row has at most 91 pixels, so 91 runs of at most
// "c15 r91" and the blanks between.
constexpr std::size_t kLongestEntry = 91 * 8 + 1;

// What the last capture wrote: its runs, and the texts of both tables, row
// after row, to tell whether the tables still hold them.
struct Capture {
  RunRows runs;
  // One byte beyond the longest entry, for the second digit's place.
  std::array<char, kWedgeRows * kLongestEntry + 1> right_texts;
  std::array<char, kWedgeRows * kLongestEntry + 1> left_texts;
  std::array<uint32_t, kWedgeRows> text_end;
  bool done = false;
};

// Static rather than on the heap: its pages are touched only as far as the
// texts reach.
Capture last_capture;

// A row's two entries as they grow, at the end of the capture's texts: the
// same runs, "r" moves in one and "l" in the other.
class RowEntries {
 public:
  RowEntries(char* right, char* left) : right_(right), left_(left) {}

  // The run that starts the row, or one after the last: "c" colour, or " c" colour.
  void StartRun(int colour) {
    if (size_ > 0) Put(' ');
    Put('c');
    PutNumber(colour);
  }
  // The run's length, closing it.
  void EndRun(int16_t length) {
    right_[size_] = ' ';
    left_[size_] = ' ';
    right_[size_ + 1] = 'r';
    left_[size_ + 1] = 'l';
    size_ += 2;
    PutNumber(length);
  }
  void Finish() { Put(' '); }
  std::string_view right() const { return {right_, size_}; }
  std::string_view left() const { return {left_, size_}; }

 private:
  // Bytes are stored one by one: a copy of a string of one or two bytes
  // would be a call.
  void Put(char c) {
    right_[size_] = c;
    left_[size_] = c;
    ++size_;
  }

  // The digits NumberToText gives a number of 0 or more. The colours and run
  // lengths, below 100, take two stores, the second digit's place written
  // even for one digit, which the next byte overwrites, so that the count of
  // digits is no branch.
  void PutNumber(int n) {
    if (n < 0 || n >= 100) [[unlikely]] {
      for (const char c : NumberDigits(NumberToText(static_cast<int16_t>(n)))) Put(c);
      return;
    }
    const bool two_digits = n >= 10;
    const char ones = static_cast<char>('0' + n % 10);
    const char first = two_digits ? static_cast<char>('0' + n / 10) : ones;
    right_[size_] = first;
    left_[size_] = first;
    right_[size_ + 1] = ones;
    left_[size_ + 1] = ones;
    size_ += two_digits ? 2 : 1;
  }

  char* right_;
  char* left_;
  std::size_t size_ = 0;
};

// The number of pixels from `first` on, at most `most`, in the colour of the
// first: eight compared at once, so that a run of up to seven, most of the
// wedge's, takes one look and no branch per pixel. Reads up to seven bytes
// past the run's end.
int RunLength(const uint8_t* first, int most) {
  const uint64_t same = 0x0101010101010101u * first[0];
  int length = 0;
  do {
    uint64_t pixels = 0;
    std::memcpy(&pixels, first + length, sizeof pixels);
    const uint64_t differ = pixels ^ same;
    if (differ != 0) return std::min(length + std::countr_zero(differ) / 8, most);
    length += 8;
  } while (length < most);
  return most;
}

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
  const uint8_t* const pixels = screen.attributes().data();
  // The farthest read lies within the last row's pixels on the screen.
  static_assert(kApexX + 45 + 8 < kScreenWidth_px);
  Capture& capture = last_capture;
  capture.done = false;
  capture.runs.Clear();
  std::size_t text_end = 0;
  for (int row = 0; row < kWedgeRows; ++row) {
    const int16_t half_width = WedgeHalfWidth(row);
    RowEntries entries(capture.right_texts.data() + text_end, capture.left_texts.data() + text_end);
    const uint8_t* const row_pixels = pixels + row * kScreenWidth_px;
    const int end = kApexX + half_width + 1;
    for (int x = kApexX - half_width; x < end;) {
      const int length = RunLength(row_pixels + x, end - x);
      entries.StartRun(row_pixels[x]);
      entries.EndRun(static_cast<int16_t>(length));
      capture.runs.AddRun(row_pixels[x], static_cast<uint8_t>(length));
      x += length;
    }
    entries.Finish();
    capture.runs.EndRow(static_cast<uint8_t>(half_width));
    text_end += entries.right().size();
    capture.text_end[static_cast<std::size_t>(row)] = static_cast<uint32_t>(text_end);
    AssignText(entries.right(), RightRuns[static_cast<std::size_t>(row)]);
    AssignText(entries.left(), LeftRuns[static_cast<std::size_t>(row)]);
  }
  capture.done = true;
}

const RunRows& CapturedRuns() { return last_capture.runs; }

bool TablesHoldCapturedRuns() {
  const Capture& capture = last_capture;
  if (!capture.done) return false;
  std::size_t begin = 0;
  for (std::size_t row = 0; row < kWedgeRows; ++row) {
    const std::size_t end = capture.text_end[row];
    const std::string_view right(capture.right_texts.data() + begin, end - begin);
    const std::string_view left(capture.left_texts.data() + begin, end - begin);
    if (RightRuns[row].view() != right || LeftRuns[row].view() != left) return false;
    begin = end;
  }
  return true;
}

}  // namespace kaleidoscope
