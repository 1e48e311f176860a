// Where an encoded PNG goes: a sink takes the bytes as the encoder makes
// them, in order.
//
//   std::vector<uint8_t> bytes;
//   MemorySink memory(bytes);          // appended to `bytes`
//   StdioSink file(std::fopen("out.png", "wb"));
//   class MySink : public PngSink {          // anything else that takes bytes
//     Status Write(const uint8_t* data, std::size_t size) override { return Status::kTaken; }
//   };
//
// The encoder calls Write from within libpng, which is C and unwinds nothing,
// so a sink never throws: it says what went wrong in its answer instead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <vector>

namespace kaleidoscope {

class PngSink {
 public:
  enum class Status {
    kTaken,
    kFailed,       // the bytes could not be written; the sink keeps the cause if it has one
    kOutOfMemory,  // memory ran out on the way
  };

  virtual ~PngSink() = default;

  // Takes `size` bytes, or says why it could not. Never throws.
  virtual Status Write(const uint8_t* data, std::size_t size) = 0;
};

// Appends to a vector; kOutOfMemory when the vector cannot grow.
class MemorySink final : public PngSink {
 public:
  explicit MemorySink(std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  Status Write(const uint8_t* data, std::size_t size) override;

 private:
  std::vector<uint8_t>& bytes_;
};

// Writes through a C stream the caller opened and closes; kFailed, with errno set by the
// stream, when it takes fewer bytes than given.
class StdioSink final : public PngSink {
 public:
  explicit StdioSink(std::FILE* file) : file_(file) {}
  Status Write(const uint8_t* data, std::size_t size) override;

 private:
  std::FILE* file_;
};

}  // namespace kaleidoscope
