#include "frontends/headless/gif_writer.h"

#include <gif_lib.h>

#include <new>

namespace kaleidoscope {

namespace {

int WriteToFile(GifFileType* gif, const GifByteType* data, int size) {
  auto* file = static_cast<OutputFile*>(gif->UserData);
  return file->Write(data, static_cast<std::size_t>(size)) ? size : 0;
}

// NETSCAPE2.0 with a loop count of 0: play again and again.
bool PutLoopForever(GifFileType* gif) {
  static const GifByteType kApplication[] = "NETSCAPE2.0";
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, kApplication) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

GifWriter::~GifWriter() {
  if (gif_ != nullptr) EGifCloseFile(gif_, nullptr);
}

bool GifWriter::Failed(int gif_error) {
  // Reported as every allocation that fails is.
  if (gif_error == E_GIF_ERR_NOT_ENOUGH_MEM) throw std::bad_alloc();
  // A failed write has failed the file already, with its cause.
  return file_.Fail(GifErrorString(gif_error));
}

bool GifWriter::Start(const ExportPicture& picture, const Palette& palette) {
  int error = 0;
  gif_ = EGifOpen(&file_, WriteToFile, &error);
  if (gif_ == nullptr) return Failed(error);
  GifColorType colours[kAttributeCount];
  for (int i = 0; i < kAttributeCount; ++i) {
    colours[i] = {ToEightBit(palette[i].red), ToEightBit(palette[i].green),
                  ToEightBit(palette[i].blue)};
  }
  ColorMapObject* map = GifMakeMapObject(kAttributeCount, colours);
  if (map == nullptr) return Failed(E_GIF_ERR_NOT_ENOUGH_MEM);
  EGifSetGifVersion(gif_, true);
  const int described =
      EGifPutScreenDesc(gif_, picture.layout().width_px, picture.layout().height_px, 8, 0, map);
  GifFreeMapObject(map);
  if (described != GIF_OK || !PutLoopForever(gif_)) return Failed(gif_->Error);
  return true;
}

bool GifWriter::AddFrame(const ExportPicture& picture, const PixelRect& changed,
                         const Palette& palette, uint32_t delay_hundredths) {
  if (gif_ == nullptr && !Start(picture, palette)) return false;
  // A frame that changes nothing still holds its time: one pixel, as it was.
  const PixelRect rect = changed.empty() ? PixelRect{0, 0, 1, 1} : changed;
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = static_cast<int>(delay_hundredths);
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  const std::size_t length = EGifGCBToExtension(&control, extension);
  if (EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) !=
          GIF_OK ||
      EGifPutImageDesc(gif_, rect.left, rect.top, rect.width(), rect.height(), false, nullptr) !=
          GIF_OK) {
    return Failed(gif_->Error);
  }
  const int stride = picture.layout().width_px;
  // giflib masks each pixel to the colour table's four bits in place, which leaves
  // attributes as they are.
  auto* pixels = const_cast<GifPixelType*>(picture.pixels().data());
  for (int y = rect.top; y < rect.bottom; ++y) {
    if (EGifPutLine(gif_, pixels + static_cast<std::ptrdiff_t>(y) * stride + rect.left,
                    rect.width()) != GIF_OK) {
      return Failed(gif_->Error);
    }
  }
  ++frames_written_;
  return true;
}

bool GifWriter::Finish() {
  if (gif_ == nullptr) return file_.Fail("no frame to write");
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  gif_ = nullptr;
  return closed == GIF_OK || Failed(error);
}

}  // namespace kaleidoscope
