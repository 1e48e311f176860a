#include "frontends/png/png_encoder.h"

#include <png.h>

#include <algorithm>
#include <csetjmp>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace kaleidoscope {

namespace {

// libpng's limit on a side (PNG_USER_WIDTH_MAX), checked before anything is allocated.
constexpr int kLargestSide_px = 1'000'000;

// What the libpng callbacks found, reached through libpng's io_ptr and mem_ptr.
struct Outcome {
  PngSink* sink = nullptr;
  bool sink_failed = false;
  bool out_of_memory = false;
};

void WriteToSink(png_structp png, png_bytep data, png_size_t size) {
  auto* outcome = static_cast<Outcome*>(png_get_io_ptr(png));
  const PngSink::Status status = outcome->sink->Write(data, size);
  if (status == PngSink::Status::kTaken) return;
  if (status == PngSink::Status::kOutOfMemory) {
    outcome->out_of_memory = true;
  } else {
    outcome->sink_failed = true;
  }
  png_error(png, "write failed");
}

void FlushNothing(png_structp) {}

// libpng's allocations, so that running out of memory is told from other errors.
png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* memory = std::malloc(size);
  if (memory == nullptr) static_cast<Outcome*>(png_get_mem_ptr(png))->out_of_memory = true;
  return memory;
}

void Free(png_structp, png_voidp memory) { std::free(memory); }

// libpng must not print: the caller reports what went wrong, and the terminal's
// pictures go where the messages would.
void JumpBack(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void IgnoreWarning(png_structp, png_const_charp) {}

// The header's fields and how the rows are compressed.
struct Format {
  int width_px = 0;
  int height_px = 0;
  int bit_depth = 8;
  int colour_type = PNG_COLOR_TYPE_RGB;
  std::span<const Rgb24> palette{};  // for PNG_COLOR_TYPE_PALETTE
  int zlib_level = -1;               // -1: libpng's default level and filters
};

// The PNG's row `y`, valid until the next call.
using RowSource = const uint8_t* (*)(const void* context, int y);

// libpng reports failures by a long jump back here, so this frame holds nothing
// that needs destroying.
bool EncodeRows(png_structp png, png_infop info, const Format& format, RowSource row,
                const void* context) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_IHDR(png, info, static_cast<png_uint_32>(format.width_px),
               static_cast<png_uint_32>(format.height_px), format.bit_depth, format.colour_type,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (format.colour_type == PNG_COLOR_TYPE_PALETTE) {
    png_color colours[256];
    for (std::size_t i = 0; i < format.palette.size(); ++i) {
      colours[i] = {format.palette[i].red, format.palette[i].green, format.palette[i].blue};
    }
    png_set_PLTE(png, info, colours, static_cast<int>(format.palette.size()));
  }
  if (format.zlib_level >= 0) {
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, format.zlib_level);
  }
  png_write_info(png, info);
  for (int y = 0; y < format.height_px; ++y) png_write_row(png, row(context, y));
  png_write_end(png, info);
  return true;
}

PngResult Encode(const Format& format, RowSource row, const void* context, PngSink& sink) {
  Outcome outcome{.sink = &sink};
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, JumpBack,
                                              IgnoreWarning, &outcome, Allocate, Free);
  png_infop info = png == nullptr ? nullptr : png_create_info_struct(png);
  bool written = false;
  if (info != nullptr) {
    png_set_write_fn(png, &outcome, WriteToSink, FlushNothing);
    written = EncodeRows(png, info, format, row, context);
  }
  png_destroy_write_struct(&png, &info);
  if (written) return PngResult::kWritten;
  if (outcome.out_of_memory) return PngResult::kOutOfMemory;
  return outcome.sink_failed ? PngResult::kSinkFailed : PngResult::kEncoderFailed;
}

// The fewest bits of 1, 2, 4 and 8 that number `colours` colours.
int BitDepthFor(std::size_t colours) {
  int depth = 1;
  while (colours > std::size_t{1} << depth) depth *= 2;
  return depth;
}

// Packs `count` indices, index_at(0) to index_at(count - 1), kBits each, the first in
// the high bits of the first byte; a byte left partly empty has zeros in its low bits.
template <int kBits, typename IndexAt>
void PackIndices(int count, IndexAt index_at, uint8_t* packed) {
  constexpr int kPerByte = 8 / kBits;
  constexpr unsigned kMask = (1u << kBits) - 1;
  int x = 0;
  for (; x + kPerByte <= count; x += kPerByte) {
    unsigned byte = 0;
    for (int i = 0; i < kPerByte; ++i) byte = byte << kBits | (index_at(x + i) & kMask);
    *packed++ = static_cast<uint8_t>(byte);
  }
  if (x == count) return;
  unsigned byte = 0;
  for (int i = 0; i < kPerByte; ++i) {
    byte = byte << kBits | (x + i < count ? index_at(x + i) & kMask : 0u);
  }
  *packed = static_cast<uint8_t>(byte);
}

// One row of source indices as a PNG row at `scale`: each index `scale` pixels wide.
template <int kBits>
void PackRow(const uint8_t* indices, int width_px, int scale, uint8_t* packed) {
  if (scale == 1) {
    PackIndices<kBits>(
        width_px, [indices](int x) -> unsigned { return indices[x]; }, packed);
  } else {
    PackIndices<kBits>(
        width_px * scale, [indices, scale](int x) -> unsigned { return indices[x / scale]; },
        packed);
  }
}

// The rows of an indexed picture, each source row packed once and given `scale` times.
struct IndexedRows {
  const IndexedPicture* picture;
  int bit_depth;
  uint8_t* packed;

  static const uint8_t* Row(const void* context, int y) {
    const auto& rows = *static_cast<const IndexedRows*>(context);
    const IndexedPicture& picture = *rows.picture;
    if (y % picture.scale != 0) return rows.packed;
    const uint8_t* source =
        picture.indices.data() + static_cast<std::ptrdiff_t>(y / picture.scale) * picture.width_px;
    switch (rows.bit_depth) {
      case 1:
        PackRow<1>(source, picture.width_px, picture.scale, rows.packed);
        break;
      case 2:
        PackRow<2>(source, picture.width_px, picture.scale, rows.packed);
        break;
      case 4:
        PackRow<4>(source, picture.width_px, picture.scale, rows.packed);
        break;
      default:
        PackRow<8>(source, picture.width_px, picture.scale, rows.packed);
        break;
    }
    return rows.packed;
  }
};

const uint8_t* RgbRow(const void* context, int y) {
  const auto& picture = *static_cast<const RgbPicture*>(context);
  return picture.rgb.data() + static_cast<std::ptrdiff_t>(y) * picture.width_px * 3;
}

}  // namespace

PngResult PngEncoder::WriteIndexed(const IndexedPicture& picture, int zlib_level, PngSink& sink) {
  if (picture.palette.empty() || picture.palette.size() > 256 || picture.width_px < 1 ||
      picture.height_px < 1 || picture.scale < 1 ||
      std::max(picture.width_px, picture.height_px) > kLargestSide_px / picture.scale ||
      zlib_level < 0 || zlib_level > 9 ||
      picture.indices.size() != static_cast<std::size_t>(picture.width_px) *
                                    static_cast<std::size_t>(picture.height_px)) {
    return PngResult::kEncoderFailed;
  }
  const Format format{.width_px = picture.width_px * picture.scale,
                      .height_px = picture.height_px * picture.scale,
                      .bit_depth = BitDepthFor(picture.palette.size()),
                      .colour_type = PNG_COLOR_TYPE_PALETTE,
                      .palette = picture.palette,
                      .zlib_level = zlib_level};
  try {
    row_.resize((static_cast<std::size_t>(format.width_px) * format.bit_depth + 7) / 8);
  } catch (const std::bad_alloc&) {
    return PngResult::kOutOfMemory;
  }
  const IndexedRows rows{&picture, format.bit_depth, row_.data()};
  return Encode(format, IndexedRows::Row, &rows, sink);
}

PngResult PngEncoder::WriteRgb(const RgbPicture& picture, PngSink& sink) {
  if (picture.width_px < 1 || picture.height_px < 1 ||
      picture.rgb.size() != static_cast<std::size_t>(picture.width_px) *
                                static_cast<std::size_t>(picture.height_px) * 3) {
    return PngResult::kEncoderFailed;
  }
  const Format format{.width_px = picture.width_px, .height_px = picture.height_px};
  return Encode(format, RgbRow, &picture, sink);
}

}  // namespace kaleidoscope
