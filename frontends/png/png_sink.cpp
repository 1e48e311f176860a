/*
 * Passes encoded bytes on to a vector or a C stream, turning a failed allocation or a short write
 * into a Status.
 */
#include "frontends/png/png_sink.h"

#include <new>

namespace kaleidoscope {

PngSink::Status MemorySink::Write(const uint8_t* data, std::size_t size) {
  try {
    bytes_.insert(bytes_.end(), data, data + size);
  } catch (const std::bad_alloc&) {
    return Status::kOutOfMemory;
  }
  return Status::kTaken;
}

PngSink::Status StdioSink::Write(const uint8_t* data, std::size_t size) {
  return std::fwrite(data, 1, size, file_) == size ? Status::kTaken : Status::kFailed;
}

}  // namespace kaleidoscope
