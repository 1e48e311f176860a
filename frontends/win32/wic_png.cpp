/*
 * Turns a picture in memory into the bytes of a PNG file, using the system's WIC encoder. The two
 * public functions differ in how they pack the pixels: two palette indexes a byte, or three colour
 * bytes a pixel. Both then describe the result in an EncoderPixels and pass it to Encode, which
 * takes the factory, stream, encoder and frame through the order WIC demands. Every step is
 * checked before the next, and `file` is assigned after the last check, so a failed call leaves it
 * as it was and puts the reason in `error`.
 */
#include "frontends/win32/wic_png.h"

// windows.h first: the other system headers build on its types.
#include <windows.h>

#include <wincodec.h>

#include "frontends/win32/console_text.h"

namespace kaleidoscope {

namespace {

// Releases a COM interface at the end of its scope.
template <typename Interface>
class Held {
 public:
  Held() = default;
  ~Held() {
    if (pointer_ != nullptr) pointer_->Release();
  }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
  // For calls that return an interface through a pointer. It does not release what is already
  // held, so use it once, on an empty holder.
  Interface** out() { return &pointer_; }
  Interface* operator->() const { return pointer_; }
  Interface* get() const { return pointer_; }

 private:
  Interface* pointer_ = nullptr;
};

// COM for the calling thread, for as long as the scope lasts.
class ComScope {
 public:
  ComScope() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComScope() {
    // CoUninitialize must balance successful calls alone. S_FALSE, for a thread that already has
    // COM, counts as a success; a thread already set up in another mode gives a failure, and its
    // COM must be left running.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

std::string Failure(const char* step, HRESULT result) {
  return std::string("the PNG encoder failed ") + step + ": " +
         SystemErrorText(static_cast<DWORD>(result));
}

// What one image hands the encoder.
struct EncoderPixels {
  WICPixelFormatGUID format;
  const char* format_name;  // for the message when the encoder cannot write it
  const Palette* palette;   // the colour table of an indexed format, else null
  // A view, not a copy: the caller's buffer has to live until Encode returns.
  std::span<const uint8_t> bytes;
  UINT row_bytes;
};

bool Encode(const EncoderPixels& pixels, int width_px, int height_px, std::vector<uint8_t>& file,
            std::string& error) {
  // Declared before every Held, so it is destroyed last: the interfaces must be released while COM
  // is still up.
  const ComScope com;
  HRESULT result = S_OK;
  // Reads the latest `result` by reference, so each call is followed at once by its own check.
  const auto failed = [&](const char* step) {
    if (SUCCEEDED(result)) return false;
    error = Failure(step, result);
    return true;
  };
  Held<IWICImagingFactory> factory;
  result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                            IID_PPV_ARGS(factory.out()));
  if (failed("to start")) return false;
  Held<IStream> stream;
  // TRUE makes the stream own its memory and free it on release, which is why the bytes are copied
  // out before the end of this function.
  result = CreateStreamOnHGlobal(nullptr, TRUE, stream.out());
  if (failed("to make its memory")) return false;
  Held<IWICBitmapEncoder> encoder;
  result = factory->CreateEncoder(GUID_ContainerFormatPng, nullptr, encoder.out());
  if (failed("to start")) return false;
  result = encoder->Initialize(stream.get(), WICBitmapEncoderNoCache);
  if (failed("to start")) return false;
  Held<IWICBitmapFrameEncode> frame;
  Held<IPropertyBag2> options;
  result = encoder->CreateNewFrame(frame.out(), options.out());
  if (failed("to make the image")) return false;
  result = frame->Initialize(options.get());
  if (failed("to make the image")) return false;
  result = frame->SetSize(static_cast<UINT>(width_px), static_cast<UINT>(height_px));
  if (failed("to size the image")) return false;
  WICPixelFormatGUID format = pixels.format;
  result = frame->SetPixelFormat(&format);
  // SetPixelFormat may succeed and yet put the nearest format it supports into `format`. The
  // pixels are already packed for the one asked for, so a substitute counts as a failure.
  if (SUCCEEDED(result) && format != pixels.format) result = WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT;
  if (failed((std::string("to write ") + pixels.format_name).c_str())) return false;
  if (pixels.palette != nullptr) {
    WICColor colours[kAttributeCount];
    for (int a = 0; a < kAttributeCount; ++a) {
      const Rgb18& colour = (*pixels.palette)[a];
      // WICColor is 0xAARRGGBB, with alpha at full for an opaque colour: 8-bit red 255, green 128
      // and blue 0 give 0xFFFF8000.
      colours[a] = 0xFF000000u | uint32_t{ToEightBit(colour.red)} << 16 |
                   uint32_t{ToEightBit(colour.green)} << 8 | ToEightBit(colour.blue);
    }
    Held<IWICPalette> colour_table;
    result = factory->CreatePalette(colour_table.out());
    if (failed("to make the palette")) return false;
    result = colour_table->InitializeCustom(colours, kAttributeCount);
    if (failed("to make the palette")) return false;
    result = frame->SetPalette(colour_table.get());
    if (failed("to set the palette")) return false;
  }
  // WritePixels takes a non-const pointer but just reads through it, hence the cast.
  result = frame->WritePixels(static_cast<UINT>(height_px), pixels.row_bytes,
                              static_cast<UINT>(pixels.bytes.size()),
                              const_cast<BYTE*>(pixels.bytes.data()));
  if (failed("to take the pixels")) return false;
  // The frame has to be committed before the encoder, which then completes the file in the stream.
  result = frame->Commit();
  if (failed("to finish the image")) return false;
  result = encoder->Commit();
  if (failed("to finish the file")) return false;
  HGLOBAL memory = nullptr;
  result = GetHGlobalFromStream(stream.get(), &memory);
  if (failed("to hand over the file")) return false;
  STATSTG status{};
  // The length comes from the stream because the memory block behind it can be larger than what
  // was written. STATFLAG_NONAME leaves out the name, which would otherwise have to be freed.
  result = stream->Stat(&status, STATFLAG_NONAME);
  if (failed("to hand over the file")) return false;
  const auto* bytes = static_cast<const uint8_t*>(GlobalLock(memory));
  if (bytes == nullptr) {
    error = "the PNG encoder failed to hand over the file";
    return false;
  }
  file.assign(bytes, bytes + status.cbSize.QuadPart);
  GlobalUnlock(memory);
  return true;
}

}  // namespace

bool EncodeIndexedPng(std::span<const uint8_t> attributes, int width_px, int height_px,
                      const Palette& palette, std::vector<uint8_t>& file, std::string& error) {
  // Two pixels a byte, the first in the high half.
  const UINT row_bytes = static_cast<UINT>((width_px + 1) / 2);
  // Starts as zeros, which the OR below relies on. With width 5 a row takes (5 + 1) / 2 = 3 bytes,
  // and the values 1 2 3 4 5 become 0x12 0x34 0x50, the last half byte staying 0.
  std::vector<uint8_t> packed(static_cast<std::size_t>(row_bytes) *
                              static_cast<std::size_t>(height_px));
  for (int y = 0; y < height_px; ++y) {
    const uint8_t* row = attributes.data() + static_cast<std::size_t>(y) * width_px;
    uint8_t* out = packed.data() + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < width_px; ++x) {
      out[x / 2] = static_cast<uint8_t>(out[x / 2] | (row[x] & 0x0F) << (x % 2 == 0 ? 4 : 0));
    }
  }
  return Encode({.format = GUID_WICPixelFormat4bppIndexed,
                 .format_name = "4 bits per pixel",
                 .palette = &palette,
                 .bytes = packed,
                 .row_bytes = row_bytes},
                width_px, height_px, file, error);
}

bool EncodeRgbPng(std::span<const uint32_t> xrgb, int width_px, int height_px,
                  std::vector<uint8_t>& file, std::string& error) {
  const UINT row_bytes = static_cast<UINT>(width_px) * 3;
  std::vector<uint8_t> bgr(static_cast<std::size_t>(row_bytes) *
                           static_cast<std::size_t>(height_px));
  for (std::size_t i = 0; i < xrgb.size(); ++i) {
    // Lowest byte first gives the blue, green, red order of the format: 0x00112233 becomes 33 22
    // 11, and the unused top byte is dropped.
    bgr[3 * i] = static_cast<uint8_t>(xrgb[i]);
    bgr[3 * i + 1] = static_cast<uint8_t>(xrgb[i] >> 8);
    bgr[3 * i + 2] = static_cast<uint8_t>(xrgb[i] >> 16);
  }
  return Encode({.format = GUID_WICPixelFormat24bppBGR,
                 .format_name = "8-bit RGB",
                 .palette = nullptr,
                 .bytes = bgr,
                 .row_bytes = row_bytes},
                width_px, height_px, file, error);
}

}  // namespace kaleidoscope
