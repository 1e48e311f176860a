/*
 * Puts a run's frames into one GIF stream through giflib. The first AddFrame() writes the screen,
 * the colours and the loop extension; a frame's rectangle then goes either to the encoders, whose
 * finished bytes are written straight to the file, or to giflib directly. Both ways end in the
 * same file, so queued frames are written out before giflib adds an image or the trailer itself.
 */
#include "frontends/headless/gif_writer.h"

#include <gif_lib.h>

#include <new>

namespace kaleidoscope {

namespace {

// giflib takes a count other than `size` as a failed write, so 0 reports one.
int WriteToFile(GifFileType* gif, const GifByteType* data, int size) {
  auto* file = static_cast<OutputFile*>(gif->UserData);
  return file->Write(data, static_cast<std::size_t>(size)) ? size : 0;
}

// NETSCAPE2.0 with a loop count of 0: play again and again.
bool PutLoopForever(GifFileType* gif) {
  // The array also holds the literal's closing zero, a twelfth byte; the block written is the
  // first 11.
  static const GifByteType kApplication[] = "NETSCAPE2.0";
  static const GifByteType kLoopForever[] = {1, 0, 0};
  return EGifPutExtensionLeader(gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
         EGifPutExtensionBlock(gif, 11, kApplication) == GIF_OK &&
         EGifPutExtensionBlock(gif, 3, kLoopForever) == GIF_OK &&
         EGifPutExtensionTrailer(gif) == GIF_OK;
}

}  // namespace

GifWriter::~GifWriter() {
  encoders_.reset();
  // Still open only if Finish() did not close it. Closing writes through file_, so the file must
  // outlive the writer.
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
  // Must come before the screen descriptor, which writes the signature with it: extensions need
  // GIF89a.
  EGifSetGifVersion(gif_, true);
  const int width = picture.layout().width_px;
  const int height = picture.layout().height_px;
  const int described = EGifPutScreenDesc(gif_, width, height, 8, 0, map);
  if (described == GIF_OK && encoder_threads_ > 0) {
    try {
      encoders_ = std::make_unique<GifFrameEncoders>(*map, width, height, encoder_threads_);
    } catch (...) {
      GifFreeMapObject(map);
      throw;
    }
  }
  // giflib and the encoders hold copies of their own by now.
  GifFreeMapObject(map);
  if (described != GIF_OK || !PutLoopForever(gif_)) return Failed(gif_->Error);
  return true;
}

bool GifWriter::AddFrame(const ExportPicture& picture, const PixelRect& changed,
                         const Palette& palette, uint32_t delay_hundredths) {
  const bool first = gif_ == nullptr;
  if (first && !Start(picture, palette)) return false;
  // A frame that changes nothing still holds its time: one pixel, as it was.
  const PixelRect rect = changed.empty() ? PixelRect{0, 0, 1, 1} : changed;
  const int width = picture.layout().width_px;
  GifFramePixels frame;
  if (first) {
    // The first frame is the picture whole (its rectangle is everything), as it is.
    shown_.Start(picture.pixels(), width);
    frame = {const_cast<uint8_t*>(picture.pixels().data()) + rect.top * width + rect.left, width};
  } else {
    frame = shown_.Next(picture.pixels(), rect);
  }
  if (encoders_ && encoders_->Takes(rect)) {
    while (!encoders_->HasRoomFor(rect)) {
      // No room means that at least one frame is queued, so the subtraction cannot wrap below 0.
      if (!WriteEncodedFrames(encoders_->queued() - 1)) return false;
    }
    encoders_->Add(frame.first_pixel, frame.stride, rect, delay_hundredths,
                   frame.transparent_index);
    // The limit is the present count, so this takes frames that are done and never waits.
    if (!WriteEncodedFrames(encoders_->queued())) return false;
  } else {
    if (encoders_ && !WriteEncodedFrames(0)) return false;
    // giflib's masking leaves the picture's attributes as they are.
    if (!PutGifFrame(gif_, frame.first_pixel, frame.stride, rect, delay_hundredths,
                     frame.transparent_index)) {
      return Failed(gif_->Error);
    }
  }
  ++frames_written_;
  return true;
}

bool GifWriter::WriteEncodedFrames(std::size_t most_queued) {
  // The limit is compared anew for each frame: with 3 queued and a limit of 1, this waits for two
  // and takes the third only if it is already done.
  while (const std::optional<EncodedGifFrame> frame =
             encoders_->Oldest(encoders_->queued() > most_queued)) {
    if (frame->gif_error != 0) return Failed(frame->gif_error);
    if (!file_.Write(frame->header.data(), frame->header.size()) ||
        !file_.Write(frame->image.data(), frame->image.size())) {
      return false;
    }
    // Only once both parts are written, as the spans point into the frame's own buffers.
    encoders_->ReleaseOldest();
  }
  return true;
}

bool GifWriter::Finish() {
  if (gif_ == nullptr) return file_.Fail("no frame to write");
  if (encoders_) {
    if (!WriteEncodedFrames(0)) return false;
    encoders_.reset();
  }
  int error = 0;
  const int closed = EGifCloseFile(gif_, &error);
  // Closing freed the handle, so the destructor must not close it again, and the error comes from
  // the local variable.
  gif_ = nullptr;
  return closed == GIF_OK || Failed(error);
}

}  // namespace kaleidoscope
