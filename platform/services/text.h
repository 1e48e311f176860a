// Texts: 0 to 32,767 bytes of 8-bit characters.
//
//   Text t = JoinText("TA", NumberToText(90).view());   // "TA 90"
//   AppendText(t, " f");                                 // in place, no new buffer
//   const NumberText seven = NumberToText(7);                   // " 7"
//   std::string_view digits = NumberDigits(seven);               // "7"
//
// A result longer than kMaxTextLength raises "Out of string space". A Text
// keeps its buffer when it is overwritten or shortened, so a text reused
// across calls stops allocating once it has grown to its largest size.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kaleidoscope {

inline constexpr std::size_t kMaxTextLength = 32'767;

class Text {
 public:
  Text() = default;
  Text(std::string_view bytes);  // NOLINT: texts are written as literals everywhere

  std::string_view view() const { return bytes_; }
  std::size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  friend bool operator==(const Text& a, const Text& b) = default;
  friend bool operator==(const Text& a, std::string_view b) { return a.bytes_ == b; }

 private:
  friend void AssignText(std::string_view bytes, Text& variable);
  friend void AppendText(Text& text, std::string_view tail);

  std::string bytes_;
};

// The variable's text is replaced by a copy of `bytes`.
void AssignText(std::string_view bytes, Text& variable);

// `tail` joined onto the end of `text`, in place.
void AppendText(Text& text, std::string_view tail);

// a's bytes, then b's.
Text JoinText(std::string_view a, std::string_view b);

int TextLength(const Text& text);

// The text of a 16-bit number, held without touching the heap.
class NumberText {
 public:
  std::string_view view() const { return {bytes_, size_}; }

 private:
  friend NumberText NumberToText(int16_t n);
  char bytes_[7] = {};
  uint8_t size_ = 0;
};

// A blank, or "-" when n < 0, then the digits of abs(n).
NumberText NumberToText(int16_t n);

// The text without its leading blanks (code 32).
std::string_view TrimLeft(std::string_view text);

// The text of a number without the blank: digits, with "-" only for a
// negative. A view into `number`, which must outlive it.
inline std::string_view NumberDigits(const NumberText& number) { return TrimLeft(number.view()); }

}  // namespace kaleidoscope
