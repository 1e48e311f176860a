#include "frontends/terminal/png_image.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <cstdlib>
#include <new>

namespace kaleidoscope {

namespace {

// Notes in the encoder's flag (libpng's mem_ptr) that memory ran out.
void NoteOutOfMemory(png_structp png) { *static_cast<bool*>(png_get_mem_ptr(png)) = true; }

void AppendToVector(png_structp png, png_bytep data, png_size_t size) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bool appended = true;
  try {
    out->insert(out->end(), data, data + size);
  } catch (const std::bad_alloc&) {
    appended = false;
  }
  // Outside the handler: the jump must not leave an exception behind.
  if (!appended) {
    NoteOutOfMemory(png);
    png_error(png, "out of memory");
  }
}

png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* memory = std::malloc(size);
  if (memory == nullptr) NoteOutOfMemory(png);
  return memory;
}

void Free(png_structp, png_voidp memory) { std::free(memory); }

// The terminal shows the picture, so libpng must not write its messages there.
void JumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

void NoFlush(png_structp) {}

// Packs one screen row into picture pixels, two 4-bit attributes to a byte, the
// first in the high nibble as PNG wants.
void PackRow(const uint8_t* attributes, int scale, std::vector<uint8_t>& row) {
  const int width = kScreenWidth_px * scale;
  uint8_t* out = row.data();
  if (scale == 1) {
    for (int x = 0; x < kScreenWidth_px; x += 2) {
      *out++ = static_cast<uint8_t>((attributes[x] & 0x0F) << 4 | (attributes[x + 1] & 0x0F));
    }
    return;
  }
  for (int i = 0; i < width; i += 2) {
    const uint8_t high = attributes[i / scale] & 0x0F;
    const uint8_t low = attributes[(i + 1) / scale] & 0x0F;
    *out++ = static_cast<uint8_t>(high << 4 | low);
  }
}

// libpng reports failures by a long jump back here, so this frame holds nothing
// that needs destroying.
bool EncodeRows(png_structp png, png_infop info, const Screen& screen, const Palette& palette,
                int scale, std::vector<uint8_t>& row) {
  if (setjmp(png_jmpbuf(png))) return false;
  const auto width = static_cast<png_uint_32>(kScreenWidth_px * scale);
  const auto height = static_cast<png_uint_32>(kScreenHeight_px * scale);
  png_set_IHDR(png, info, width, height, 4, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  std::array<png_color, kAttributeCount> colours{};
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb18& c = palette[a];
    colours[static_cast<std::size_t>(a)] = {ToEightBit(c.red), ToEightBit(c.green),
                                            ToEightBit(c.blue)};
  }
  png_set_PLTE(png, info, colours.data(), kAttributeCount);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, Z_BEST_SPEED);
  png_write_info(png, info);
  const uint8_t* attributes = screen.attributes().data();
  for (int y = 0; y < kScreenHeight_px; ++y) {
    PackRow(attributes + y * kScreenWidth_px, scale, row);
    for (int copy = 0; copy < scale; ++copy) png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool PngEncoder::Encode(const Screen& screen, const Palette& palette, int scale,
                        std::vector<uint8_t>& png) {
  png.clear();
  row_.resize(static_cast<std::size_t>(kScreenWidth_px * scale + 1) / 2);
  bool out_of_memory = false;
  png_structp writer = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, JumpBack,
                                                 IgnoreWarning, &out_of_memory, Allocate, Free);
  if (writer == nullptr) throw std::bad_alloc();
  png_infop info = png_create_info_struct(writer);
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(writer, &png, AppendToVector, NoFlush);
    written = EncodeRows(writer, info, screen, palette, scale, row_);
  }
  png_destroy_write_struct(&writer, &info);
  if (!written) png.clear();
  // As every allocation that fails, outside libpng's frames.
  if (out_of_memory) throw std::bad_alloc();
  return written;
}

}  // namespace kaleidoscope
