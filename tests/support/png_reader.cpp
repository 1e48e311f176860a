/*
 * Decodes a PNG through libpng into plain vectors of samples and palette bytes. Both overloads
 * only open a stream, on a path or on memory, and hand it to ReadAndClose, which owns it from then
 * on and closes it on success and failure alike.
 */
#include "support/png_reader.h"

#include <png.h>

#include <cstdio>

namespace kaleidoscope::testing {

namespace {

// Reads `file` to its end and closes it.
std::optional<IndexedPng> ReadAndClose(FILE* file) {
  if (file == nullptr) return std::nullopt;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // Held by a pointer set before setjmp and not changed after it, so the pointer still has its
  // value when libpng jumps back; a local object changed in between would not be dependable.
  IndexedPng* image = new IndexedPng;
  // With no error handler given, libpng reports an error in any later call by jumping here, where
  // setjmp then returns nonzero.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    delete image;
    return std::nullopt;
  }
  png_init_io(png, file);
  png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  image->width = static_cast<int>(png_get_image_width(png, info));
  image->height = static_cast<int>(png_get_image_height(png, info));
  image->bit_depth = png_get_bit_depth(png, info);
  image->colour_type = png_get_color_type(png, info);
  // The rows belong to the png structure, so they are copied out before it is destroyed.
  png_bytepp rows = png_get_rows(png, info);
  const png_size_t row_bytes = png_get_rowbytes(png, info);
  // Below 8 bits a byte holds several indices, the first in its high bits;
  // they come out one to a byte.
  const int depth = image->bit_depth;
  const int per_byte = depth < 8 ? 8 / depth : 1;
  for (int y = 0; y < image->height; ++y) {
    if (per_byte == 1) {
      image->pixels.insert(image->pixels.end(), rows[y], rows[y] + row_bytes);
      continue;
    }
    for (int x = 0; x < image->width; ++x) {
      // At depth 4 a byte holds two indices: x = 0 shifts by 4 and x = 1 by 0.
      const int shift = (per_byte - 1 - x % per_byte) * depth;
      image->pixels.push_back(
          static_cast<uint8_t>((rows[y][x / per_byte] >> shift) & ((1 << depth) - 1)));
    }
  }
  png_colorp colours = nullptr;
  int count = 0;
  if (png_get_PLTE(png, info, &colours, &count) != 0) {
    for (int i = 0; i < count; ++i) {
      image->palette_rgb.insert(image->palette_rgb.end(),
                                {colours[i].red, colours[i].green, colours[i].blue});
    }
  }
  png_destroy_read_struct(&png, &info, nullptr);
  std::fclose(file);
  IndexedPng result = std::move(*image);
  delete image;
  return result;
}

}  // namespace

std::optional<IndexedPng> ReadIndexedPng(const std::string& path) {
  return ReadAndClose(std::fopen(path.c_str(), "rb"));
}

std::optional<IndexedPng> ReadIndexedPng(const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) return std::nullopt;
  // fmemopen wants a non-const pointer, but mode "rb" only reads, and the stream is closed before
  // this returns.
  return ReadAndClose(fmemopen(const_cast<uint8_t*>(bytes.data()), bytes.size(), "rb"));
}

}  // namespace kaleidoscope::testing
