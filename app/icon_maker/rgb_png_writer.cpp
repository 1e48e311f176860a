#include "app/icon_maker/rgb_png_writer.h"

#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>

namespace kaleidoscope {

namespace {

// libpng reports errors by longjmp; nothing with a destructor may live in
// the frame that calls setjmp, so the encoder works on plain pointers.
bool Encode(FILE* file, const SquareImage& square, const char** message) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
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
  png_init_io(png, file);
  const auto side = static_cast<png_uint_32>(square.side_px);
  png_set_IHDR(png, info, side, side, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  const std::size_t row_bytes = std::size_t{side} * 3;
  for (std::size_t y = 0; y < side; ++y) png_write_row(png, square.rgb.data() + y * row_bytes);
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WriteRgbPng(const std::string& path, const SquareImage& square, std::string& error) {
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  const char* message = nullptr;
  const bool encoded = Encode(file, square, &message);
  const bool closed = std::fclose(file) == 0;
  if (!encoded || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + (encoded ? std::strerror(errno) : message);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace kaleidoscope
