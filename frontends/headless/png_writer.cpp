#include "frontends/headless/png_writer.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace kaleidoscope {

namespace {

// Attributes take 4 bits, so a row is two pixels to a byte, the left one in
// the high half. Measured on six wallpapers, 640 x 480, this machine: 4 bits
// without filters at zlib's level 6 write a wallpaper in 1.4 ms and 10.8 KB,
// where 8 bits took 6.7 ms and 31 KB; level 5 gives 13 KB, level 7 saves 3 %
// for 11 % more time, and the Sub, Up, Paeth and adaptive filters all make the
// file larger (the fewer, longer runs of equal bytes are what zlib finds).
constexpr int kBitDepth = 4;
constexpr int kCompressionLevel = 6;

// The packed bytes of a row of `width` attributes; an odd width leaves the
// last low half 0. `packed` holds (width + 1) / 2 bytes.
void PackRow(const uint8_t* attributes, int width, uint8_t* packed) {
  for (int x = 0; x + 1 < width; x += 2) {
    packed[x / 2] = static_cast<uint8_t>(attributes[x] << 4 | attributes[x + 1]);
  }
  if (width % 2 != 0) packed[width / 2] = static_cast<uint8_t>(attributes[width - 1] << 4);
}

// libpng reports errors by longjmp; nothing with a destructor may live in
// the frame that calls setjmp, so the encoder works on plain pointers.
// `packed_row` holds a packed row.
bool Encode(FILE* file, const Screen& screen, const Palette& palette, uint8_t* packed_row,
            const char** message) {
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
  png_set_IHDR(png, info, kScreenWidth_px, kScreenHeight_px, kBitDepth, PNG_COLOR_TYPE_PALETTE,
               PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
  png_set_compression_level(png, kCompressionLevel);
  png_color colours[kAttributeCount];
  for (int i = 0; i < kAttributeCount; ++i) {
    colours[i] = png_color{ToEightBit(palette[i].red), ToEightBit(palette[i].green),
                           ToEightBit(palette[i].blue)};
  }
  png_set_PLTE(png, info, colours, kAttributeCount);
  png_write_info(png, info);
  const uint8_t* pixels = screen.attributes().data();
  for (int y = 0; y < kScreenHeight_px; ++y) {
    PackRow(pixels + static_cast<std::ptrdiff_t>(y) * kScreenWidth_px, kScreenWidth_px, packed_row);
    png_write_row(png, packed_row);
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
  std::vector<uint8_t> packed_row(static_cast<std::size_t>(kScreenWidth_px + 1) / 2);
  const bool encoded = Encode(file, screen, palette, packed_row.data(), &message);
  const bool closed = std::fclose(file) == 0;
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
