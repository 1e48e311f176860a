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
// "c15 r91 ", eight bytes each.
constexpr std::size_t kRunTextBytes = 8;
constexpr std::size_t kLongestEntry = 91 * kRunTextBytes;

// What the last capture wrote: its runs, and the texts of both tables, row
// after row, to tell whether the tables still hold them.
struct Capture {
  RunRows runs;
  // Room past the longest entries for a run's text stored whole.
  std::array<char, kWedgeRows * kLongestEntry + kRunTextBytes> right_texts;
  std::array<char, kWedgeRows * kLongestEntry + kRunTextBytes> left_texts;
  std::array<uint32_t, kWedgeRows> text_end;
  bool done = false;
};

// Static rather than on the heap: its pages are touched only as far as the
// texts reach.
Capture last_capture;

// A part of a run's text: its bytes, padded, stored whole, and how many of
// them count.
template <std::size_t kBytes>
struct TextPart {
  std::array<char, kBytes> bytes{};
  std::size_t size = 0;
};

// The digits NumberToText gives a number from 0 to 99, after `prefix`.
template <std::size_t kBytes>
constexpr TextPart<kBytes> Part(std::string_view prefix, int n, std::string_view suffix) {
  TextPart<kBytes> part;
  for (const char c : prefix) part.bytes[part.size++] = c;
  if (n >= 10) part.bytes[part.size++] = static_cast<char>('0' + n / 10);
  part.bytes[part.size++] = static_cast<char>('0' + n % 10);
  for (const char c : suffix) part.bytes[part.size++] = c;
  return part;
}

// "c" colour, for the 16 colours, and " r" length " " (or " l"), for every
// length a row's run can have, 1 to 91.
constexpr int kLongestRun = 91;
constexpr auto kColourParts = [] {
  std::array<TextPart<4>, 16> parts{};
  for (int colour = 0; colour < 16; ++colour) parts[colour] = Part<4>("c", colour, "");
  return parts;
}();
constexpr auto MakeLengthParts(std::string_view move) {
  std::array<TextPart<kRunTextBytes>, kLongestRun + 1> parts{};
  for (int length = 1; length <= kLongestRun; ++length) {
    parts[length] = Part<kRunTextBytes>(move, length, " ");
  }
  return parts;
}
constexpr auto kRightParts = MakeLengthParts(" r");
constexpr auto kLeftParts = MakeLengthParts(" l");

// A row's two entries as they grow, at the end of the capture's texts: the
// same runs, "r" moves in one and "l" in the other. A run's text is two
// stores per entry, its parts whole, the second over the first's padding,
// and the padding past the end the next run's to overwrite.
class RowEntries {
 public:
  RowEntries(char* right, char* left) : right_(right), left_(left) {}

  void AddRun(uint8_t colour, int length) {
    const TextPart<4>& colour_part = kColourParts[colour];
    const auto& right = kRightParts[static_cast<std::size_t>(length)];
    const auto& left = kLeftParts[static_cast<std::size_t>(length)];
    std::memcpy(right_ + size_, colour_part.bytes.data(), colour_part.bytes.size());
    std::memcpy(left_ + size_, colour_part.bytes.data(), colour_part.bytes.size());
    size_ += colour_part.size;
    std::memcpy(right_ + size_, right.bytes.data(), right.bytes.size());
    std::memcpy(left_ + size_, left.bytes.data(), left.bytes.size());
    size_ += right.size;
  }
  std::string_view right() const { return {right_, size_}; }
  std::string_view left() const { return {left_, size_}; }

 private:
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
      entries.AddRun(row_pixels[x], length);
      capture.runs.AddRun(row_pixels[x], static_cast<uint8_t>(length));
      x += length;
    }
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
