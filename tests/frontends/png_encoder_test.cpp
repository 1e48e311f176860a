// The PNG encoder, read back by libpng: indices at every bit depth and scale,
// RGB samples as they are, and each failure told apart.
#include "frontends/png/png_encoder.h"

#include <gtest/gtest.h>
#include <png.h>

#include <string>
#include <utility>
#include <vector>

#include "support/png_reader.h"

namespace kaleidoscope {
namespace {

// `count` colours, each one different.
std::vector<Rgb24> Colours(int count) {
  // Red alone tells up to 256 entries apart. Blue is i * 7 cut to a byte, so entry 37 has 259 -
  // 256 = 3.
  std::vector<Rgb24> colours;
  for (int i = 0; i < count; ++i) {
    colours.push_back(
        Rgb24{static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), static_cast<uint8_t>(i * 7)});
  }
  return colours;
}

// Flattens the colours in palette order, red, green, blue, which is the layout the reader's
// palette_rgb is compared in.
std::vector<uint8_t> PaletteBytes(const std::vector<Rgb24>& colours) {
  std::vector<uint8_t> bytes;
  for (const Rgb24& c : colours) bytes.insert(bytes.end(), {c.red, c.green, c.blue});
  return bytes;
}

// Indices below `colours` in a pattern that puts each beside each other one, at
// every position within a byte, in every row.
std::vector<uint8_t> Pattern(int width, int height, int colours) {
  std::vector<uint8_t> indices;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // The x / 16 term shifts the pattern every 16 pixels, so that it does not fall into step
      // with the bytes. At 2 colours x = 0 gives 0, while x = 16, also the first pixel of a byte,
      // gives (112 + 1) % 2 = 1.
      indices.push_back(static_cast<uint8_t>((x * 7 + y * 3 + x / 16) % colours));
    }
  }
  return indices;
}

// Each palette size is written at four picture sizes and read back. Index, palette and depth are
// compared separately, so a wrong depth shows even where the pixels survive it.
TEST(PngEncoder, IndicesDecodeAsThemselvesAtTheFewestBitsThatNumberThePalette) {
  // Rows of any width end in part of a byte.
  const std::pair<int, int> sizes[] = {{1, 1}, {3, 2}, {333, 250}, {641, 481}};
  // PNG allows palette depths of 1, 2, 4 and 8 bits, so the depth is the smallest of these with
  // 2^bits >= colours. The sizes sit on both sides of each step: 4 colours still fit 2 bits, 5
  // need 4; 16 fit 4 bits, 17 need 8.
  const std::pair<int, int> depths[] = {{2, 1},  {3, 2},  {4, 2},  {5, 4},
                                        {16, 4}, {17, 8}, {256, 8}};  // colours, bits
  // One encoder serves every combination, so anything left over from a wider picture or a larger
  // palette would spoil a later one.
  PngEncoder encoder;
  for (const auto& [colours, bits] : depths) {
    for (const auto& [width, height] : sizes) {
      SCOPED_TRACE(std::to_string(colours) + " colours, " + std::to_string(width) + " x " +
                   std::to_string(height));
      const std::vector<Rgb24> palette = Colours(colours);
      const std::vector<uint8_t> indices = Pattern(width, height, colours);
      std::vector<uint8_t> bytes;
      MemorySink sink(bytes);
      ASSERT_EQ(
          encoder.WriteIndexed(
              {.indices = indices, .width_px = width, .height_px = height, .palette = palette}, 6,
              sink),
          PngResult::kWritten);
      const auto image = testing::ReadIndexedPng(bytes);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->colour_type, PNG_COLOR_TYPE_PALETTE);
      EXPECT_EQ(image->bit_depth, bits);
      EXPECT_EQ(image->width, width);
      EXPECT_EQ(image->height, height);
      EXPECT_EQ(image->pixels, indices);
      // The vectors must agree in length too: 3 colours at 2 bits come back as 3 entries, not
      // padded to the 4 that the depth could number.
      EXPECT_EQ(image->palette_rgb, PaletteBytes(palette));
    }
  }
}

// Scaling has to work together with bit packing: 5 pixels at scale 3 make rows of 15, which at 1
// bit fill one byte and 7 bits of the next, and at 4 bits end in half a byte.
TEST(PngEncoder, AtAScaleEachIndexIsASquare) {
  const int width = 5;
  const int height = 3;
  PngEncoder encoder;
  for (const int colours : {2, 16, 256}) {
    for (const int scale : {2, 3}) {
      SCOPED_TRACE(std::to_string(colours) + " colours at scale " + std::to_string(scale));
      const std::vector<Rgb24> palette = Colours(colours);
      const std::vector<uint8_t> indices = Pattern(width, height, colours);
      std::vector<uint8_t> bytes;
      MemorySink sink(bytes);
      ASSERT_EQ(encoder.WriteIndexed({.indices = indices,
                                      .width_px = width,
                                      .height_px = height,
                                      .scale = scale,
                                      .palette = palette},
                                     1, sink),
                PngResult::kWritten);
      std::vector<uint8_t> expected;
      for (int y = 0; y < height * scale; ++y) {
        for (int x = 0; x < width * scale; ++x) {
          // Integer division maps an output pixel back to its source, evaluated from the left. At
          // scale 3, output (7, 4) comes from column 2 of row 1, so from index 4 / 3 * 5 + 7 / 3 =
          // 7.
          expected.push_back(indices[static_cast<std::size_t>(y / scale * width + x / scale)]);
        }
      }
      const auto image = testing::ReadIndexedPng(bytes);
      ASSERT_TRUE(image);
      EXPECT_EQ(image->width, width * scale);
      EXPECT_EQ(image->height, height * scale);
      EXPECT_EQ(image->pixels, expected);
    }
  }
}

TEST(PngEncoder, RgbSamplesAreWrittenAsTheyAre) {
  PngEncoder encoder;
  for (const auto& [width, height] : {std::pair{2, 2}, std::pair{3, 1}}) {
    const std::vector<uint8_t> rgb = {1, 2, 3, 250, 251, 252, 0, 0, 0, 255, 128, 7};
    // The samples are cut to exactly three per pixel: 2 x 2 takes all 12, 3 x 1 the first 9.
    const std::vector<uint8_t> samples(rgb.begin(), rgb.begin() + width * height * 3);
    std::vector<uint8_t> bytes;
    MemorySink sink(bytes);
    ASSERT_EQ(encoder.WriteRgb({.rgb = samples, .width_px = width, .height_px = height}, sink),
              PngResult::kWritten);
    // For an RGB file the reader's pixels hold three samples each, so they compare directly with
    // the input.
    const auto image = testing::ReadIndexedPng(bytes);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, width);
    EXPECT_EQ(image->height, height);
    EXPECT_EQ(image->bit_depth, 8);
    EXPECT_EQ(image->colour_type, PNG_COLOR_TYPE_RGB);
    EXPECT_EQ(image->pixels, samples);
  }
}

// Takes `room` bytes, then answers `then` to everything.
class FullSink final : public PngSink {
 public:
  FullSink(std::size_t room, Status then) : room_(room), then_(then) {}
  Status Write(const uint8_t*, std::size_t size) override {
    // A write that does not fit is refused whole and leaves room_ as it was; no part of it counts
    // as taken.
    if (size > room_) return then_;
    room_ -= size;
    return Status::kTaken;
  }

 private:
  // Bytes still to be accepted; it shrinks by the size of each write taken.
  std::size_t room_;
  Status then_;
};

// A single encoder goes through failing sinks, then refused arguments, then a picture that must
// succeed. The order matters: the last write shows that no earlier failure left the encoder
// unusable.
TEST(PngEncoder, EachFailureIsToldApartAndTheEncoderGoesOn) {
  const std::vector<Rgb24> palette = Colours(16);
  const std::vector<uint8_t> indices = Pattern(641, 481, 16);
  const IndexedPicture picture{
      .indices = indices, .width_px = 641, .height_px = 481, .palette = palette};
  PngEncoder encoder;
  // At the signature, and in the image data.
  for (const std::size_t room : {std::size_t{0}, std::size_t{200}}) {
    // The signature takes 8 bytes, the header chunk 25 and a palette chunk of 16 colours 12 + 48,
    // together 93. A room of 200 therefore lasts beyond them, while a room of 0 refuses the first
    // byte.
    FullSink failing(room, PngSink::Status::kFailed);
    EXPECT_EQ(encoder.WriteIndexed(picture, 6, failing), PngResult::kSinkFailed) << room;
    // The sink's own reason has to come through: running out of memory there is reported as that,
    // not as a failed sink.
    FullSink out_of_memory(room, PngSink::Status::kOutOfMemory);
    EXPECT_EQ(encoder.WriteIndexed(picture, 6, out_of_memory), PngResult::kOutOfMemory) << room;
  }
  const std::vector<Rgb24> too_many = Colours(257);
  const std::vector<uint8_t> one_index = {0};
  const std::vector<uint8_t> rgb = {1, 2, 3};
  struct Case {
    const char* what;
    IndexedPicture picture;
    int zlib_level;
  };
  // Each case breaks one rule and keeps the others, so a refusal can be put down to it. With no
  // width the indices are empty as well, so their count still fits. A scale of 1'000'001 makes a
  // one-pixel picture wider than libpng's default limit of 1'000'000, and level 10 is one past
  // zlib's highest.
  const Case refused[] = {
      {"no colours", {.indices = one_index, .width_px = 1, .height_px = 1}, 6},
      {"257 colours",
       {.indices = one_index, .width_px = 1, .height_px = 1, .palette = too_many},
       6},
      {"no width", {.indices = {}, .width_px = 0, .height_px = 1, .palette = palette}, 6},
      {"scale 0",
       {.indices = one_index, .width_px = 1, .height_px = 1, .scale = 0, .palette = palette},
       6},
      {"too few indices",
       {.indices = one_index, .width_px = 2, .height_px = 1, .palette = palette},
       6},
      {"wider than libpng takes",
       {.indices = one_index,
        .width_px = 1,
        .height_px = 1,
        .scale = 1'000'001,
        .palette = palette},
       6},
      {"zlib level 10",
       {.indices = one_index, .width_px = 1, .height_px = 1, .palette = palette},
       10},
  };
  for (const Case& c : refused) {
    std::vector<uint8_t> bytes;
    MemorySink sink(bytes);
    EXPECT_EQ(encoder.WriteIndexed(c.picture, c.zlib_level, sink), PngResult::kEncoderFailed)
        << c.what;
  }
  // Three samples are one pixel, but a 2 x 1 picture needs six.
  std::vector<uint8_t> bytes;
  MemorySink sink(bytes);
  EXPECT_EQ(encoder.WriteRgb({.rgb = rgb, .width_px = 2, .height_px = 1}, sink),
            PngResult::kEncoderFailed);

  // The sink is the one the refused RGB call was given, so the file decodes only if that call left
  // nothing in it to spoil the stream.
  ASSERT_EQ(encoder.WriteIndexed(picture, 6, sink), PngResult::kWritten);
  const auto image = testing::ReadIndexedPng(bytes);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->pixels, indices);
}

}  // namespace
}  // namespace kaleidoscope
