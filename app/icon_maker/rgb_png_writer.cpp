/*
 * Encodes the square into a ".part" file beside the target, and renames it only once both the
 * encoding and the close have succeeded.
 */
#include "app/icon_maker/rgb_png_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontends/png/png_encoder.h"

namespace kaleidoscope {

namespace {

// Why an encoding failed; errno tells a failed write.
const char* Cause(PngResult result) {
  switch (result) {
    case PngResult::kOutOfMemory:
      return "out of memory";
    case PngResult::kSinkFailed:
      return std::strerror(errno);
    default:
      return "the PNG encoder failed";
  }
}

}  // namespace

bool WriteRgbPng(const std::string& path, const SquareImage& square, std::string& error) {
  const std::string temporary = path + ".part";
  FILE* file = std::fopen(temporary.c_str(), "wb");
  if (file == nullptr) {
    error = "cannot write " + path + ": " + std::strerror(errno);
    return false;
  }
  StdioSink sink(file);
  const PngResult result = PngEncoder().WriteRgb(
      {.rgb = square.rgb, .width_px = square.side_px, .height_px = square.side_px}, sink);
  // Taken before fclose, which may overwrite the errno that Cause reads.
  const std::string cause = result == PngResult::kWritten ? "" : Cause(result);
  // Closing flushes buffered bytes, so a full disk may show up only here.
  const bool closed = std::fclose(file) == 0;
  // An empty cause means that fclose or rename failed, and errno tells why; the message is built
  // before remove can change it.
  if (!cause.empty() || !closed || std::rename(temporary.c_str(), path.c_str()) != 0) {
    error = "cannot write " + path + ": " + (cause.empty() ? std::strerror(errno) : cause);
    std::remove(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace kaleidoscope
