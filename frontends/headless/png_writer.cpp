#include "frontends/headless/png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace kaleidoscope {

namespace {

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
bool Encode(FILE* file, const Screen& screen, const Palette& palette, const char** message,
            bool* out_of_memory) {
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
  png_init_io(png, file);
  png_set_IHDR(png, info, kScreenWidth_px, kScreenHeight_px, 8, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_color colours[kAttributeCount];
  for (int i = 0; i < kAttributeCount; ++i) {
    colours[i] = png_color{ToEightBit(palette[i].red), ToEightBit(palette[i].green),
                           ToEightBit(palette[i].blue)};
  }
  png_set_PLTE(png, info, colours, kAttributeCount);
  png_write_info(png, info);
  const uint8_t* pixels = screen.attributes().data();
  for (int y = 0; y < kScreenHeight_px; ++y) {
    png_write_row(png, pixels + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px);
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

bool WritePng(const std::string& path, const Screen& screen, const Palette& palette,
              std::string& error) {
  std::string temporary = path + ".XXXXXX";
  std::vector<char> name(temporary.begin(), temporary.end());
  name.push_back('\0');
  const int descriptor = mkstemp(name.data());
  if (descriptor < 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  temporary.assign(name.data());
  FILE* file = fdopen(descriptor, "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    close(descriptor);
    std::remove(temporary.c_str());
    return false;
  }
  const char* message = nullptr;
  bool out_of_memory = false;
  const bool encoded = Encode(file, screen, palette, &message, &out_of_memory);
  const bool closed = std::fclose(file) == 0;
  if (out_of_memory) {
    std::remove(temporary.c_str());
    throw std::bad_alloc();
  }
  if (!encoded || !closed) {
    error = "cannot write " + path + ": " + (encoded ? std::strerror(errno) : message);
    std::remove(temporary.c_str());
    return false;
  }
  // mkstemp creates the file readable by its owner only; a picture is for everyone.
  const mode_t mask = umask(0);
  umask(mask);
  chmod(temporary.c_str(), 0666 & ~mask);
  if (std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace kaleidoscope
