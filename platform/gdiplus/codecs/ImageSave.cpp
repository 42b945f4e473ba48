#include "platform/com/ForeignCall.h"
#include "platform/gdiplus/codecs/ImageSave.h"

#include <cstdio>

#include "platform/MessageBox.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/codecs/BmpEncoder.h"
#include "platform/gdiplus/codecs/CodecStatus.h"
#include "platform/gdiplus/codecs/GifEncoder.h"
#include "platform/gdiplus/codecs/JpegEncoder.h"
#include "platform/gdiplus/codecs/PngEncoder.h"
#include "platform/gdiplus/codecs/TiffEncoder.h"

namespace vx::gdip {
namespace {

using codecs::ImageView;
using codecs::ViewFormat;

// The bitmap's rows locked for reading in a layout the encoders take: the bitmap's own memory,
// except PARGB, which is read as straight ARGB.
class LockedView {
 public:
  explicit LockedView(Bitmap& bitmap) : bitmap_(bitmap) {
    const PixelFormat own = bitmap.GetPixelFormat();
    PixelFormat want = own;
    switch (own) {
      case PixelFormat1bppIndexed: view.format = ViewFormat::Indexed1; break;
      case PixelFormat4bppIndexed: view.format = ViewFormat::Indexed4; break;
      case PixelFormat8bppIndexed: view.format = ViewFormat::Indexed8; break;
      case PixelFormat24bppRGB: view.format = ViewFormat::BGR24; break;
      default:
        want = PixelFormat32bppARGB;
        view.format = ViewFormat::BGRA32;
        break;
    }
    status = bitmap.LockBits(nullptr, ImageLockModeRead, want, &data_);
    if (status != Ok) return;
    locked_ = true;
    view.width = int32_t(data_.Width);
    view.height = int32_t(data_.Height);
    view.stride = data_.Stride;
    view.scan0 = static_cast<const uint8_t*>(data_.Scan0);
    const ColorPalette& pal = bitmap.Palette();
    view.palette = pal.Entries;
    view.paletteCount = pal.Count;
    view.dpiX = bitmap.GetHorizontalResolution();
    view.dpiY = bitmap.GetVerticalResolution();
  }
  ~LockedView() {
    if (locked_) bitmap_.UnlockBits(&data_);
  }
  LockedView(const LockedView&) = delete;
  LockedView& operator=(const LockedView&) = delete;

  ImageView view;
  Status status = Ok;

 private:
  Bitmap& bitmap_;
  BitmapData data_;
  bool locked_ = false;
};

class FileSink final : public codecs::ByteSink {
 public:
  explicit FileSink(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {}
  ~FileSink() override {
    if (file_ != nullptr) std::fclose(file_);
  }
  bool IsOpen() const { return file_ != nullptr; }
  VX_FOREIGN_COM_CALL bool Write(const void* data, size_t size) override {
    return std::fwrite(data, 1, size, file_) == size;
  }
  bool Close() {
    const bool ok = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok;
  }

 private:
  std::FILE* file_;
};

class StreamSink final : public codecs::ByteSink {
 public:
  explicit StreamSink(IStream* stream) : stream_(stream) {}
  VX_FOREIGN_COM_CALL bool Write(const void* data, size_t size) override {
    const auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
      const ULONG chunk = size > 0x40000000u ? 0x40000000u : ULONG(size);
      ULONG written = 0;
      if (stream_->Write(p, chunk, &written) != VXL_S_OK || written != chunk) return false;
      p += chunk;
      size -= chunk;
    }
    return true;
  }

 private:
  IStream* stream_;
};

bool KnownEncoder(const CLSID& c) {
  return c == EncoderClsidBMP || c == EncoderClsidJPEG || c == EncoderClsidGIF || c == EncoderClsidTIFF ||
         c == EncoderClsidPNG;
}

Bitmap* SavableBitmap(Image* image) {
  auto* bitmap = dynamic_cast<Bitmap*>(image);
  return bitmap != nullptr && bitmap->IsValid() ? bitmap : nullptr;
}

}  // namespace

Status SaveImageToSink(Image* image, codecs::ByteSink& sink, const CLSID* clsid,
                       const EncoderParameters*) {
  if (image == nullptr || clsid == nullptr) return InvalidParameter;
  if (!KnownEncoder(*clsid)) return FileNotFound;
  Bitmap* bitmap = SavableBitmap(image);
  if (bitmap == nullptr) return InvalidParameter;
  LockedView locked(*bitmap);
  if (locked.status != Ok) return locked.status;
  codecs::CodecResult r;
  if (*clsid == EncoderClsidBMP) r = codecs::EncodeBmp(locked.view, sink);
  else if (*clsid == EncoderClsidJPEG) r = codecs::EncodeJpeg(locked.view, codecs::kDefaultJpegQuality, sink);
  else if (*clsid == EncoderClsidGIF) r = codecs::EncodeGif(locked.view, sink);
  else if (*clsid == EncoderClsidTIFF) r = codecs::EncodeTiff(locked.view, sink);
  else r = codecs::EncodePng(locked.view, sink);
  return codecs::StatusOf(r);
}

Status SaveImageToStream(Image* image, IStream* stream, const CLSID* clsid,
                         const EncoderParameters* params) {
  if (stream == nullptr) return InvalidParameter;
  StreamSink sink(stream);
  return SaveImageToSink(image, sink, clsid, params);
}

Status SaveImageToFileUtf8(Image* image, const std::string& path, const CLSID* clsid,
                           const EncoderParameters* params) {
  if (image == nullptr || clsid == nullptr || path.empty()) return InvalidParameter;
  if (!KnownEncoder(*clsid)) return FileNotFound;
  if (SavableBitmap(image) == nullptr) return InvalidParameter;  // leave an existing file alone
  Status s;
  {
    FileSink sink(path);
    if (!sink.IsOpen()) return Win32Error;
    s = SaveImageToSink(image, sink, clsid, params);
    if (!sink.Close() && s == Ok) s = Win32Error;
  }
  if (s != Ok) std::remove(path.c_str());
  return s;
}

Status SaveImageToFile(Image* image, const char16_t* fileName, const CLSID* clsid,
                       const EncoderParameters* params) {
  if (fileName == nullptr) return InvalidParameter;
  return SaveImageToFileUtf8(image, platform::Utf16ToUtf8(fileName), clsid, params);
}

}  // namespace vx::gdip
