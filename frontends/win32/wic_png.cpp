#include "frontends/win32/wic_png.h"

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
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  HRESULT result_;
};

std::string Failure(const char* step, HRESULT result) {
  wchar_t* text = nullptr;
  FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                     FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, static_cast<DWORD>(result), 0, reinterpret_cast<wchar_t*>(&text), 0,
                 nullptr);
  std::string message = std::string("the PNG encoder failed ") + step;
  if (text != nullptr) {
    std::string reason = Narrowed(text);
    while (!reason.empty() && (reason.back() == '\n' || reason.back() == '\r' ||
                               reason.back() == '.')) {
      reason.pop_back();
    }
    message += ": " + reason;
    LocalFree(text);
  } else {
    char code[16];
    wsprintfA(code, "0x%08lx", static_cast<unsigned long>(result));
    message += std::string(": error ") + code;
  }
  return message;
}

}  // namespace

bool EncodeIndexedPng(std::span<const uint8_t> attributes, int width_px, int height_px,
                      const Palette& palette, std::vector<uint8_t>& file, std::string& error) {
  const ComScope com;
  HRESULT result = S_OK;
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
  WICPixelFormatGUID format = GUID_WICPixelFormat4bppIndexed;
  result = frame->SetPixelFormat(&format);
  if (failed("to choose 4 bits per pixel")) return false;
  if (format != GUID_WICPixelFormat4bppIndexed) {
    error = "the PNG encoder cannot write 4 bits per pixel";
    return false;
  }
  WICColor colours[kAttributeCount];
  for (int a = 0; a < kAttributeCount; ++a) {
    const Rgb18& colour = palette[a];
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
  // Two pixels a byte, the first in the high half.
  const UINT row_bytes = static_cast<UINT>((width_px + 1) / 2);
  std::vector<uint8_t> packed(static_cast<std::size_t>(row_bytes) * static_cast<std::size_t>(height_px));
  for (int y = 0; y < height_px; ++y) {
    const uint8_t* row = attributes.data() + static_cast<std::size_t>(y) * width_px;
    uint8_t* out = packed.data() + static_cast<std::size_t>(y) * row_bytes;
    for (int x = 0; x < width_px; ++x) {
      out[x / 2] = static_cast<uint8_t>(out[x / 2] | (row[x] & 0x0F) << (x % 2 == 0 ? 4 : 0));
    }
  }
  result = frame->WritePixels(static_cast<UINT>(height_px), row_bytes,
                              static_cast<UINT>(packed.size()), packed.data());
  if (failed("to take the pixels")) return false;
  result = frame->Commit();
  if (failed("to finish the image")) return false;
  result = encoder->Commit();
  if (failed("to finish the file")) return false;
  HGLOBAL memory = nullptr;
  result = GetHGlobalFromStream(stream.get(), &memory);
  if (failed("to hand over the file")) return false;
  STATSTG status{};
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

}  // namespace kaleidoscope
