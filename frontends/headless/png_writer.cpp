#include "frontends/headless/png_writer.h"

#include <png.h>

#include <csetjmp>
#include <cstdlib>
#include <new>

namespace kaleidoscope {

namespace {

void WriteToFile(png_structp png, png_bytep data, png_size_t size) {
  auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
  if (!file->Write(data, size)) png_error(png, "write failed");
}

void FlushNothing(png_structp) {}

// libpng's allocations, so that running out of memory is told from other errors.
png_voidp Allocate(png_structp png, png_alloc_size_t size) {
  void* memory = std::malloc(size);
  if (memory == nullptr) *static_cast<bool*>(png_get_mem_ptr(png)) = true;
  return memory;
}

void Free(png_structp, png_voidp memory) { std::free(memory); }

// libpng must not print: the caller reports what went wrong.
void OnError(png_structp png, png_const_charp) { png_longjmp(png, 1); }
void OnWarning(png_structp, png_const_charp) {}

// libpng reports errors by longjmp; nothing with a destructor may live in
// the frame that calls setjmp, so the encoder works on plain pointers.
bool Encode(OutputFile* file, const ExportPicture& picture, const Palette& palette,
            const char** message, bool* out_of_memory) {
  png_structp png = png_create_write_struct_2(PNG_LIBPNG_VER_STRING, nullptr, OnError, OnWarning,
                                              out_of_memory, Allocate, Free);
  if (png == nullptr) {
    *message = "out of memory";
    return false;
  }
  png_infop info = png_create_info_struct(png);
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    *message = "the PNG encoder failed";
    return false;
  }
  png_set_write_fn(png, file, WriteToFile, FlushNothing);
  const int width = picture.layout().width_px;
  const int height = picture.layout().height_px;
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_color colours[kAttributeCount];
  for (int i = 0; i < kAttributeCount; ++i) {
    colours[i] = png_color{ToEightBit(palette[i].red), ToEightBit(palette[i].green),
                           ToEightBit(palette[i].blue)};
  }
  png_set_PLTE(png, info, colours, kAttributeCount);
  png_write_info(png, info);
  const uint8_t* pixels = picture.pixels().data();
  for (int y = 0; y < height; ++y) {
    png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * width);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(OutputFile& file, const ExportPicture& picture, const Palette& palette) {
  const char* message = nullptr;
  bool out_of_memory = false;
  if (Encode(&file, picture, palette, &message, &out_of_memory)) return true;
  if (out_of_memory) throw std::bad_alloc();
  // A failed write has failed the file already, with its cause.
  return file.Fail(message);
}

}  // namespace kaleidoscope
