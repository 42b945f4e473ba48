#include "platform/gdiplus/codecs/ImageCodecs.h"

#include <cstring>
#include <string_view>

namespace vx::gdip {
namespace {

struct EncoderEntry {
  CLSID clsid;
  GUID format;
  std::u16string_view name, dll, description, extension, mime;
  std::string_view signature;  // SigCount 1: one pattern, all mask bits set
};

constexpr EncoderEntry kEncoders[] = {
    {EncoderClsidBMP, ImageFormatBMP, u"Built-in BMP Codec", u"", u"BMP", u"*.BMP;*.DIB;*.RLE",
     u"image/bmp", std::string_view("BM", 2)},
    {EncoderClsidJPEG, ImageFormatJPEG, u"Built-in JPEG Codec", u"", u"JPEG",
     u"*.JPG;*.JPEG;*.JPE;*.JFIF", u"image/jpeg", std::string_view("\xFF\xD8", 2)},
    {EncoderClsidGIF, ImageFormatGIF, u"Built-in GIF Codec", u"", u"GIF", u"*.GIF", u"image/gif",
     std::string_view("GIF89a", 6)},
    {EncoderClsidTIFF, ImageFormatTIFF, u"Built-in TIFF Codec", u"", u"TIFF", u"*.TIF;*.TIFF",
     u"image/tiff", std::string_view("II\x2A\x00", 4)},
    {EncoderClsidPNG, ImageFormatPNG, u"Built-in PNG Codec", u"", u"PNG", u"*.PNG", u"image/png",
     std::string_view("\x89PNG\r\n\x1A\n", 8)},
};
constexpr uint32_t kCount = sizeof kEncoders / sizeof kEncoders[0];

size_t StringBytes(const EncoderEntry& e) {
  return 2 * (e.name.size() + e.dll.size() + e.description.size() + e.extension.size() +
              e.mime.size() + 5);
}

uint32_t TotalSize() {
  size_t n = kCount * sizeof(ImageCodecInfo);
  for (const EncoderEntry& e : kEncoders) n += StringBytes(e) + 2 * e.signature.size();
  return uint32_t(n);
}

char16_t AsciiLower(char16_t c) { return (c >= u'A' && c <= u'Z') ? char16_t(c + 32) : c; }

bool EqualsIgnoringCase(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
  return true;
}

}  // namespace

Status GetImageEncodersSize(uint32_t* numEncoders, uint32_t* size) {
  if (numEncoders == nullptr || size == nullptr) return InvalidParameter;
  *numEncoders = kCount;
  *size = TotalSize();
  return Ok;
}

Status GetImageEncoders(uint32_t numEncoders, uint32_t size, ImageCodecInfo* encoders) {
  if (encoders == nullptr || numEncoders != kCount || size < TotalSize()) return InvalidParameter;
  auto* base = reinterpret_cast<uint8_t*>(encoders);
  auto* text = reinterpret_cast<char16_t*>(base + kCount * sizeof(ImageCodecInfo));
  auto copy = [&text](std::u16string_view s) {
    const char16_t* start = text;
    std::memcpy(text, s.data(), 2 * s.size());
    text += s.size();
    *text++ = 0;
    return start;
  };
  for (uint32_t i = 0; i < kCount; ++i) {
    const EncoderEntry& e = kEncoders[i];
    ImageCodecInfo& info = encoders[i];
    info.Clsid = e.clsid;
    info.FormatID = e.format;
    info.CodecName = copy(e.name);
    info.DllName = copy(e.dll);
    info.FormatDescription = copy(e.description);
    info.FilenameExtension = copy(e.extension);
    info.MimeType = copy(e.mime);
    info.Flags = ImageCodecFlagsEncoder | ImageCodecFlagsSupportBitmap | ImageCodecFlagsBuiltin;
    info.Version = 1;
    info.SigCount = 1;
    info.SigSize = uint32_t(e.signature.size());
  }
  auto* sig = reinterpret_cast<uint8_t*>(text);
  for (uint32_t i = 0; i < kCount; ++i) {
    const std::string_view s = kEncoders[i].signature;
    std::memcpy(sig, s.data(), s.size());
    encoders[i].SigPattern = sig;
    sig += s.size();
    std::memset(sig, 0xFF, s.size());
    encoders[i].SigMask = sig;
    sig += s.size();
  }
  return Ok;
}

bool FindEncoderByFormat(const GUID& format, CLSID* clsid) {
  const GUID& wanted = format == ImageFormatMemoryBMP ? ImageFormatBMP : format;
  for (const EncoderEntry& e : kEncoders)
    if (e.format == wanted) {
      if (clsid != nullptr) *clsid = e.clsid;
      return true;
    }
  return false;
}

bool FindEncoderByMimeType(std::u16string_view mime, CLSID* clsid) {
  for (const EncoderEntry& e : kEncoders)
    if (EqualsIgnoringCase(e.mime, mime)) {
      if (clsid != nullptr) *clsid = e.clsid;
      return true;
    }
  return false;
}

}  // namespace vx::gdip
