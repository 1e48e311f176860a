#include "frontends/terminal/sixel_image.h"

#include <charconv>

namespace kaleidoscope {

namespace {

void AppendNumber(std::string& out, int number) {
  char digits[12];
  const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
  out.append(digits, end);
}

// `count` copies of a sixel character, as a repeat introducer when that is shorter.
void AppendRun(std::string& out, char sixel, int count) {
  if (count > 3) {
    out += '!';
    AppendNumber(out, count);
    out += sixel;
  } else {
    out.append(static_cast<std::size_t>(count), sixel);
  }
}

// One register's characters for a band: runs of equal columns, widened by the
// scale; a run of empty columns at the end is left out.
void AppendColumns(std::string& out, const std::array<uint8_t, kScreenWidth_px>& bits, int scale) {
  int x = 0;
  while (x < kScreenWidth_px) {
    const uint8_t value = bits[static_cast<std::size_t>(x)];
    int end = x + 1;
    while (end < kScreenWidth_px && bits[static_cast<std::size_t>(end)] == value) ++end;
    if (value == 0 && end == kScreenWidth_px) return;
    AppendRun(out, static_cast<char>('?' + value), (end - x) * scale);
    x = end;
  }
}

}  // namespace

void SixelEncoder::Append(const Screen& screen, const Palette& palette, int scale,
                          std::string& out) {
  const int width = kScreenWidth_px * scale;
  const int height = kScreenHeight_px * scale;
  // Attributes of the same colour paint with the lowest of them.
  std::array<uint8_t, kAttributeCount> register_of{};
  out += "\x1bP0;1;0q\"1;1;";
  AppendNumber(out, width);
  out += ';';
  AppendNumber(out, height);
  for (int a = 0; a < kAttributeCount; ++a) {
    int same = a;
    for (int b = 0; b < a; ++b) {
      if (palette[b] == palette[a]) {
        same = b;
        break;
      }
    }
    register_of[static_cast<std::size_t>(a)] = static_cast<uint8_t>(same);
    if (same != a) continue;
    const Rgb18& c = palette[a];
    out += '#';
    AppendNumber(out, a);
    out += ";2;";
    AppendNumber(out, SixelPercent(ToEightBit(c.red)));
    out += ';';
    AppendNumber(out, SixelPercent(ToEightBit(c.green)));
    out += ';';
    AppendNumber(out, SixelPercent(ToEightBit(c.blue)));
  }
  const uint8_t* attributes = screen.attributes().data();
  for (int top = 0; top < height; top += 6) {
    unsigned used = 0;
    for (int k = 0; k < 6 && top + k < height; ++k) {
      const uint8_t* row = attributes + (top + k) / scale * kScreenWidth_px;
      const auto bit = static_cast<uint8_t>(1u << k);
      for (int x = 0; x < kScreenWidth_px; ++x) {
        const uint8_t r = register_of[row[x] & 0x0F];
        bits_[r][static_cast<std::size_t>(x)] |= bit;
        used |= 1u << r;
      }
    }
    bool first = true;
    for (int r = 0; r < kAttributeCount; ++r) {
      if ((used & (1u << r)) == 0) continue;
      if (!first) out += '$';  // back to the band's first column for the next colour
      first = false;
      out += '#';
      AppendNumber(out, r);
      AppendColumns(out, bits_[static_cast<std::size_t>(r)], scale);
      bits_[static_cast<std::size_t>(r)].fill(0);
    }
    if (top + 6 < height) out += '-';
  }
  out += "\x1b\\";
}

}  // namespace kaleidoscope
