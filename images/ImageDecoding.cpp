// Image data decoding: the filter chain over the encoded bytes, and plain samples built into
// the image bitmap by colour space and depth.
#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "core/Numbers.h"
#include "core/uCompression.h"
#include "core/uPDFParser.h"
#include "images/uBitmapBuilder.h"
#include "images/uExtraImageProcessing.h"
#include "images/uImageParser.h"
#include "render/DeviceNColor.h"
#include "render/IndexedColor.h"
#include "render/LabColor.h"
#include "render/SeparationColor.h"
#include "render/uColorSpaceManager.h"

namespace vx {
namespace {

using enum TPdfColorSpace;

// Turns an image's encoded bytes into a bitmap. DecodeImageData runs the filters in turn: a filter
// reads FData and leaves its output in FImageData, which FData then views, while an image codec is
// only noted in a TFinalDecoder and runs after the loop. Without a codec, BuildImageBitmap fits
// the samples to the size the image needs, applies colour key and inversion, and picks a pixel
// format by colour space and depth. Samples are changed in place only once they lie in FImageData.
// The size, colour and mask fields must be loaded before decoding starts.
enum class TFinalDecoder { None, DCT, JBIG2, JPX, CCITT };

// A palette of RGB triplets from black to white: 4 levels give 0, 85, 170 and 255, each written
// three times. Levels must be at least 2, or the division is by zero.
AnsiString GrayRamp(int32_t Levels) {
  AnsiString p;
  for (int32_t i = 0; i < Levels; ++i) p.append(3, char(i * 255 / (Levels - 1)));
  return p;
}

// Color is asked for Levels evenly spaced tints from 0 to 1 inclusive, so sample value i can serve
// directly as index i of the palette. Like GrayRamp it needs at least 2 levels.
AnsiString ColorRamp(int32_t Levels, const std::function<TARGBColorByte(float)>& Color) {
  AnsiString p;
  for (int32_t i = 0; i < Levels; ++i) {
    const TARGBColorByte c = Color(float(i) / float(Levels - 1));
    p += char(c.Red);
    p += char(c.Green);
    p += char(c.Blue);
  }
  return p;
}

// Sample i of a packed row at Bits bits.
inline uint32_t Sample(const uint8_t* Row, int64_t I, int32_t Bits) {
  // The first sample of a byte sits in its highest bits. Sample 10 at 1 bit is in byte 1, shifted
  // right by 7 - 2 = 5; sample 3 at 4 bits is the low half of byte 1. Any other depth is read as
  // one byte a sample.
  switch (Bits) {
    case 1: return (Row[I >> 3] >> (7 - (I & 7))) & 1;
    case 2: return (Row[I >> 2] >> (6 - 2 * (I & 3))) & 3;
    case 4: return (Row[I >> 1] >> (4 - 4 * (I & 1))) & 15;
    default: return Row[I];
  }
}

}  // namespace

int32_t TFilterParams::Int(std::string_view Key, int32_t Default) const {
  TPDFObject* v = Dict ? Dict->FindValueByKeyName(Key, true) : nullptr;
  if (!v) return Default;
  // Only a whole number below 2e9 in size is taken, so the cast to int32_t cannot overflow. A
  // value such as 2.5 is reported and replaced by the default, while an absent key gives the
  // default silently.
  if (IsNumeric(v) && std::floor(v->NumValue()) == v->NumValue() && std::fabs(v->NumValue()) < 2.0e9f)
    return int32_t(v->NumValue());
  ShowError("Bad filter parameter /" + AnsiString(Key) + ": " + v->AsAnsiString() + "; default used");
  return Default;
}

bool TFilterParams::Bool(std::string_view Key, bool Default) const {
  TPDFObject* v = Dict ? Dict->FindValueByKeyName(Key, true) : nullptr;
  // A value of another type gives the default without a report, unlike in Int.
  return IsBoolean(v) ? v->BoolValue() : Default;
}

// Status stays lxOK until a filter throws or the budget is passed, and only then is the final
// stage skipped. The buffers are released on either way out of the loop, so a second call finds
// FData empty and aborts.
TLumarexStatus TImageParser::DecodeImageData() {
  if (FBitmapWidth <= 0 || FBitmapHeight <= 0 || FData.empty()) {
    FData = {};
    return TLumarexStatus::lxAborted;
  }
  TLumarexStatus status = TLumarexStatus::lxOK;
  TFinalDecoder final = TFinalDecoder::None;
  TFilterParams finalParams;
  // Plain samples never need much more than the image holds (a predictor adds a byte a row, its
  // columns may be counted differently): a bomb stops there.
  const int64_t row = GetBytesPerLine(FBitmapWidth, std::max(FComponents, 1), std::max(FBitsPerComponent, 1));
  const auto within = [](double bytes) {
    return size_t(std::clamp(bytes, 65536.0, double(kMaxDecodedStreamSize)));
  };
  // The limit for the last filter, reckoned in double so that huge dimensions cannot overflow.
  // With 300 bytes a row and 100 rows it is 2 * 301 * 100 + 65536 = 125736 bytes.
  const size_t plain = within(2.0 * double(row + 1) * double(FBitmapHeight) + 65536);
  // What a filter hands to the next one is coded data: for an image codec (JPEG, JPEG 2000,
  // JBIG2, CCITT) or a further filter, it stays far below 16 bytes a sample, so a filter that
  // inflates past that is a bomb.
  const double samples = double(FBitmapWidth) * double(std::max(FComponents, 1)) * double(FBitmapHeight);
  // For 100 x 100 pixels of 3 components this is 480000 bytes plus the slack.
  const size_t coded = within(16.0 * samples + double(kImageFilterSlack));
  // A chain of many filters, each within its bound, still stops after a few times that in all.
  const double budget = 4.0 * double(coded) + double(plain);
  double spent = 0;
  for (size_t i = 0; i < FFilter.size(); ++i) {
    // An entry of the filter array that was not a name arrives here as an empty string. It holds
    // its place so that FFilter and FDecodeParms keep matching indexes.
    const AnsiString name = ExpandInlineImageName(FFilter[i]);
    if (name.empty()) continue;
    TFilterParams params{i < FDecodeParms.size() ? FDecodeParms[i] : nullptr};
    // A filter followed by an image codec is not the last one, so its output is held to the coded
    // limit and not to the plain one.
    const bool last = i + 1 == FFilter.size();
    const size_t limit = last ? plain : coded;
    if (name == "LZWDecode") {
      TLZWDecodeParameters p;
      p.Predictor = params.Int("Predictor", 1);
      p.Colors = params.Int("Colors", 1);
      p.BitsPerComponent = params.Int("BitsPerComponent", 8);
      p.Columns = params.Int("Columns", 1);
      p.EarlyChange = params.Int("EarlyChange", 1);
      TLZWDecoder lzw;
      FImageData = p.EarlyChange == 1 ? lzw.DecompressEarly(FData, p, limit) : lzw.DecompressNotEarly(FData, p, limit);
    } else if (name == "RunLengthDecode") {
      FImageData = DecodeRunLength(FData);
    } else if (name == "FlateDecode") {
      TFlateDecodeParameters p;
      p.Predictor = params.Int("Predictor", 1);
      p.Colors = params.Int("Colors", 1);
      p.BitsPerComponent = params.Int("BitsPerComponent", 8);
      p.Columns = params.Int("Columns", 1);
      FImageData = DecodeFlate(FData, p, limit);
    } else if (name == "ASCIIHexDecode" || name == "ASCII85Decode") {
      try {
        FImageData = name == "ASCIIHexDecode" ? ASCIIHexDecode(FData) : ASCII85Decode(FData);
      } catch (const std::exception& e) {
        ShowError(AnsiString("PDF rendering error in ") + name + ": " + e.what());
        status = TLumarexStatus::lxGenericError;
      }
    } else if (name == "DCTDecode" || name == "JBIG2Decode" || name == "JPXDecode" || name == "CCITTFaxDecode") {
      // The codec needs the output of the whole chain, so it is only remembered here. The continue
      // matters: FImageData may still be empty, and the assignment below would then replace the
      // codec's input with nothing.
      final = name == "DCTDecode"     ? TFinalDecoder::DCT
              : name == "JBIG2Decode" ? TFinalDecoder::JBIG2
              : name == "JPXDecode"   ? TFinalDecoder::JPX
                                      : TFinalDecoder::CCITT;
      finalParams = params;
      continue;
    } else {
      ShowError("Unknown Decoder : " + name);
      continue;
    }
    // The filter has read the old buffer through FData and its result has now replaced that
    // buffer, so FData must be pointed at the new one before the next filter reads it.
    FData = FImageData;
    spent += double(FImageData.size());
    // The sum is checked after each filter, so a long chain whose single outputs all keep within
    // their limits still ends here.
    if (spent > budget) {
      ShowError("Image filters decode past their budget: the image is not drawn");
      status = TLumarexStatus::lxGenericError;
      break;
    }
  }
  if (status == TLumarexStatus::lxOK) {
    switch (final) {
      case TFinalDecoder::None: status = BuildImageBitmap(); break;
      case TFinalDecoder::DCT: status = DecodeJPEG(1); break;
      case TFinalDecoder::JBIG2: status = DecodeJBIG2(); break;
      case TFinalDecoder::JPX: status = DecodeJPEG(3); break;
      case TFinalDecoder::CCITT: status = DecodeCCITT(finalParams); break;
    }
  }
  // The view goes first, since it may point into FImageData. Swapping with an empty string gives
  // the memory back, which clear() need not do.
  FData = {};
  AnsiString().swap(FImageData);
  AnsiString().swap(FJBIGParams);
  return status;
}

// Takes over samples that already lie in FImageData, with the size and depth they really have,
// which may differ from the dictionary's. A stencil stops after that, as its colour space plays no
// part in BuildImageBitmap.
void TImageParser::AdoptSamples(int32_t Width, int32_t Height, int32_t Components, int32_t Bits) {
  FBitmapWidth = Width;
  FBitmapHeight = Height;
  FBitsPerComponent = Bits;
  FData = FImageData;
  if (FOwnMaskType == TMaskType::mtStencil) return;
  if (Components == FComponents && FColorSpace.ColorSpace != csUnknown) return;
  // The codestream's own colours when the dictionary's space does not fit them.
  FComponents = Components;
  const TPdfColorSpace family = FColorSpace.ColorSpace;
  // One component can still be a palette index or a tint, and three can be Lab, so these families
  // keep their colour object. Three components under an Indexed space become DeviceRGB instead.
  const bool indexedLike = (family == csIndexed || family == csSeparation) && Components == 1;
  if (!indexedLike && !(family == csLab && Components == 3)) {
    FColorSpace.ColorSpace = Components == 1 ? csDeviceGray : Components == 3 ? csDeviceRGB : csDeviceCMYK;
    // CSObject is cast according to the family, so a pointer left from the old family would be
    // read as the wrong type.
    FColorSpace.CSObject = nullptr;
  }
}

// Fills FKeyAlpha with a byte a pixel: 0 where every component lies within its range, 255
// elsewhere. With the range 250 to 255 on three components, (252, 255, 251) becomes 0 and (252,
// 249, 255) stays 255. The ranges apply to undecoded samples, so this must run before
// BuildImageBitmap inverts them.
void TImageParser::BuildKeyAlpha(const uint8_t* Samples, int64_t RowBytes) {
  const int32_t n = std::max(FComponents, 1);
  // FMaskColor holds a low and a high bound for each component, so n components need 2 * n
  // entries. With fewer, no key is applied.
  if (FMaskColor.size() < size_t(2 * n)) {
    ShowError("Can not determine Mask Color.");
    return;
  }
  const int32_t bits = FBitsPerComponent;
  const uint32_t top = bits >= 8 ? 255 : (1u << bits) - 1;
  std::vector<uint32_t> lo(static_cast<size_t>(n)), hi(static_cast<size_t>(n));
  for (int32_t k = 0; k < n; ++k) {
    // Bounds outside what a sample can hold are pulled in, which also keeps a negative one from
    // wrapping to a huge unsigned value. At 4 bits a bound of 20 becomes 15.
    lo[size_t(k)] = uint32_t(std::clamp<int64_t>(RoundToInt(FMaskColor[size_t(2 * k)]), 0, top));
    hi[size_t(k)] = uint32_t(std::clamp<int64_t>(RoundToInt(FMaskColor[size_t(2 * k + 1)]), 0, top));
  }
  FKeyAlpha.assign(size_t(FBitmapWidth) * size_t(FBitmapHeight), 255);
  for (int32_t y = 0; y < FBitmapHeight; ++y) {
    const uint8_t* row = Samples + y * RowBytes;
    uint8_t* out = FKeyAlpha.data() + size_t(y) * size_t(FBitmapWidth);
    for (int32_t x = 0; x < FBitmapWidth; ++x) {
      bool keyed = true;
      for (int32_t k = 0; k < n && keyed; ++k) {
        const uint32_t s = Sample(row, int64_t(x) * n + k, std::min(bits, 8));
        keyed = s >= lo[size_t(k)] && s <= hi[size_t(k)];
      }
      if (keyed) out[x] = 0;
    }
  }
}

// The rows become the FGPBitmap of a child parser held in FMaskImage, and this parser gets no
// bitmap of its own here.
TLumarexStatus TImageParser::AdoptStencilRows(std::unique_ptr<gdip::Bitmap> Rows) {
  auto child = std::make_unique<TImageParser>(FPDFDocument);
  child->FPhotoMetric = FPhotoMetric;
  child->FBitmapWidth = int32_t(Rows->GetWidth());
  child->FBitmapHeight = int32_t(Rows->GetHeight());
  child->FBitsPerComponent = 1;
  // The polarity moves to the child, which has already copied it; resetting it here keeps it from
  // being applied a second time.
  FPhotoMetric = 1;
  // This has to come before the move below, after which Rows is null.
  if (child->FPhotoMetric == 0) SetBlackWhitePalette(Rows.get(), false);
  child->FGPBitmap = std::move(Rows);
  FMaskImage = std::move(child);
  return TLumarexStatus::lxOK;
}

// The order of steps matters: 16-bit samples are reduced first, then the data is fitted to its
// size, the key is read from the raw values, and only then are samples inverted and built. An
// unsupported depth creates no bitmap, whereas an unsupported colour space also returns lxAborted.
TLumarexStatus TImageParser::BuildImageBitmap() {
  const int32_t w = FBitmapWidth, h = FBitmapHeight;
  if (!WithinBudget(w, h)) return TLumarexStatus::lxOutOfMemory;
  const bool stencil = FOwnMaskType == TMaskType::mtStencil;
  const int32_t comps = stencil ? 1 : std::max(FComponents, 1);
  if (FBitsPerComponent == 16) {
    // The high byte of each sample.
    AnsiString high((FData.size() + 1) / 2, '\0');
    // Samples are stored high byte first, so 0x1234 becomes 0x12. An odd length is rounded up: 5
    // bytes give 3 samples, the last read from byte 4.
    for (size_t i = 0; i < high.size(); ++i) high[i] = FData[2 * i];
    FImageData = std::move(high);
    FData = FImageData;
    FBitsPerComponent = 8;
    // The key ranges shrink with the samples: 65535 / 257 = 255.
    for (float& v : FMaskColor) v /= 257.0f;
  }
  const int32_t bits = FBitsPerComponent;
  const int64_t row = GetBytesPerLine(w, comps, bits);
  const int64_t size = row * h;
  // Too much data is cut and too little is padded with zeros, so at the packed depths the row
  // loops below can read h full rows without a length check. If 30000 bytes are due and 29000
  // came, the last 1000 are zero.
  if (int64_t(FData.size()) != size) {
    if (FData.data() != FImageData.data()) FImageData.assign(FData.substr(0, std::min<size_t>(FData.size(), size_t(size))));
    FImageData.resize(size_t(size), '\0');
    // The resize may have moved the buffer, so the view is taken again.
    FData = FImageData;
  }
  if (stencil) {
    auto rows = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat1bppIndexed);
    // The rows are built with polarity 1 whatever FPhotoMetric says, because AdoptStencilRows
    // applies the real one through the palette.
    Build1BppBitmapFromPDFData(FData, int64_t(FData.size()), "", false, rows.get(), 1, w, h);
    return AdoptStencilRows(std::move(rows));
  }
  // A direct space whose component count the samples do not have (a bilevel codec's output
  // under a CMYK dictionary, say) is read as the device space of the samples' count.
  const int32_t direct = FColorSpace.ColorSpace == csDeviceGray ? 1
                         : FColorSpace.ColorSpace == csDeviceRGB || FColorSpace.ColorSpace == csLab ? 3
                         : FColorSpace.ColorSpace == csDeviceCMYK ? 4
                                                                 : 0;
  // One component under DeviceCMYK becomes DeviceGray. Two components fit no device space and end
  // in the default case as csUnknown. Families with direct 0 are not checked here.
  if (direct != 0 && direct != comps) {
    FColorSpace.ColorSpace = comps == 1 ? csDeviceGray : comps == 3 ? csDeviceRGB : comps == 4 ? csDeviceCMYK : csUnknown;
    FColorSpace.CSObject = nullptr;
  }
  const TPdfColorSpace family = FColorSpace.ColorSpace;
  const bool packed = bits == 1 || bits == 2 || bits == 4 || bits == 8;
  // (at other depths a row is not w x comps samples: nothing is drawn, and no key is read)
  if (!FMaskColor.empty() && !FIsMask && packed) BuildKeyAlpha(reinterpret_cast<const uint8_t*>(FData.data()), row);
  // A decode array [1 0 ...] on a direct space: the samples are inverted (1-bit gray does it
  // through its palette).
  if (FPhotoMetric == 0 && family != csIndexed && !(family == csDeviceGray && bits == 1)) {
    // The bytes may still belong to the stream or the page content, so they are copied before
    // being changed. Flipping whole bytes inverts packed samples too: at 4 bits 0x3A becomes 0xC5,
    // which is 15 - s for both halves.
    if (FData.data() != FImageData.data()) FImageData.assign(FData);
    for (char& c : FImageData) c = char(~uint8_t(c));
    FData = FImageData;
  }
  // Taken only now, after the last step that can move FData to another buffer.
  const std::string_view data = FData;
  auto make = [&](gdip::PixelFormat format) {
    FGPBitmap = std::make_unique<gdip::Bitmap>(w, h, format);
    return FGPBitmap.get();
  };
  switch (family) {
    case csDeviceGray:
      switch (bits) {
        case 1: Build1BppBitmapFromPDFData(data, int64_t(data.size()), "", false, make(gdip::PixelFormat1bppIndexed), FPhotoMetric, w, h); break;
        // GDI+ has no 2-bit indexed format, so 2-bit samples go into an 8-bit bitmap with a
        // 4-entry palette. The assignment inside the call also keeps the palette in FColorPalette.
        case 2: Build8BppBitmapFromPDFData(data, FColorPalette = GrayRamp(4), true, 2, h, w, make(gdip::PixelFormat8bppIndexed)); break;
        case 4: Build8BppBitmapFromPDFData(data, FColorPalette = GrayRamp(16), make(gdip::PixelFormat4bppIndexed), h, w); break;
        case 8: Build8BppBitmapFromPDFData(data, "", false, 8, h, w, make(gdip::PixelFormat8bppIndexed)); break;
        default: ShowError("Unsupported BitPerComponent for DeviceGray Bitmap: \r" + std::to_string(bits));
      }
      break;
    case csSeparation: {
      auto* sep = static_cast<TSeparationColor*>(FColorSpace.CSObject);
      if (!sep || !packed) {
        ShowError("Unsupported BitPerComponent for Separation Bitmap: \r" + std::to_string(bits));
        break;
      }
      // Samples stay palette indexes, so the tint transform runs once for each possible value, 256
      // times at 8 bits, and not once a pixel. The packed check above also bounds the shift.
      FColorPalette = ColorRamp(1 << bits, [sep](float v) { return sep->GetColor(v); });
      switch (bits) {
        case 1: Build1BppBitmapFromPDFData(data, int64_t(data.size()), FColorPalette, true, make(gdip::PixelFormat1bppIndexed), FPhotoMetric, w, h); break;
        case 4: Build8BppBitmapFromPDFData(data, FColorPalette, make(gdip::PixelFormat4bppIndexed), h, w); break;
        default: Build8BppBitmapFromPDFData(data, FColorPalette, true, bits, h, w, make(gdip::PixelFormat8bppIndexed));
      }
      break;
    }
    case csDeviceRGB:
    case csLab:
      if (!packed) {
        ShowError("Build24BppImageFromPDFData: Unsupported BitPerComponents: " + std::to_string(bits));
        break;
      }
      Build24BppImageFromPDFData(data, make(gdip::PixelFormat24bppRGB), w, h, bits);
      // The builder has stored L*, a* and b* as if they were red, green and blue; they are
      // converted in place.
      if (family == csLab) LAB2RGB(FGPBitmap.get());
      break;
    case csDeviceCMYK: {
      if (!packed) break;
      uint8_t* out = GetBitmapBits(make(gdip::PixelFormat24bppRGB));
      const int32_t stride = GetBitmapStride(FGPBitmap.get());
      if (!out) break;
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = reinterpret_cast<const uint8_t*>(data.data()) + y * row;
        uint8_t* dst = out + int64_t(y) * stride;
        // Scales a sample to 0..255: 3 * 85 and 15 * 17 both give 255.
        const uint32_t mul = bits == 1 ? 255 : bits == 2 ? 85 : bits == 4 ? 17 : 1;
        for (int32_t x = 0; x < w; ++x, dst += 3) {
          const int64_t i = int64_t(x) * 4;
          const uint32_t c = Sample(src, i, bits) * mul, m = Sample(src, i + 1, bits) * mul,
                         yy = Sample(src, i + 2, bits) * mul, k = Sample(src, i + 3, bits) * mul;
          // Adds black to an ink and turns the sum into light. With v = 100 and k = 51 it is 100 -
          // 20 + 51 = 131, so the result is 124; k = 255 gives 0 for any v. As k is at most 255
          // the unsigned subtraction cannot go below zero.
          auto conv = [k](uint32_t v) { return uint8_t(255 - std::min<uint32_t>(255, v - v * k / 255 + k)); };
          // A 24-bit GDI+ pixel is stored blue, green, red, and yellow takes away blue, magenta
          // green and cyan red.
          dst[0] = conv(yy);
          dst[1] = conv(m);
          dst[2] = conv(c);
        }
      }
      break;
    }
    case csIndexed: {
      auto* indexed = static_cast<TIndexedColor*>(FColorSpace.CSObject);
      FColorPalette = indexed ? indexed->GetRGBColorPalette(FPhotoMetric == 0) : AnsiString();
      // Decode arrays are worked into the palette, which leaves the samples untouched.
      if (bits > 1 && FDecode.size() >= 2) FColorPalette = DecodedPalette(FColorPalette, bits);
      switch (bits) {
        case 1: Build1BppBitmapFromPDFData(data, int64_t(data.size()), FColorPalette, true, make(gdip::PixelFormat1bppIndexed), FPhotoMetric, w, h); break;
        case 4: Build8BppBitmapFromPDFData(data, FColorPalette, make(gdip::PixelFormat4bppIndexed), h, w); break;
        case 2: case 8: Build8BppBitmapFromPDFData(data, FColorPalette, true, bits, h, w, make(gdip::PixelFormat8bppIndexed)); break;
        default: ShowError("Unknown index image type. in BMPDecode\rBPP: " + std::to_string(bits));
      }
      break;
    }
    case csDeviceN: {
      auto* devn = static_cast<TDeviceNColor*>(FColorSpace.CSObject);
      // Eight components are the most that fit both the 64-bit cache key and in[]. Images of 16
      // bits pass too, as they have been reduced to 8 by now.
      if (!devn || bits != 8 || comps != devn->FComponentsCount || comps > 8) {
        ShowError("Unknown image type. in BMPDecode\rColorSpace: DeviceN");
        break;
      }
      uint8_t* out = GetBitmapBits(make(gdip::PixelFormat24bppRGB));
      const int32_t stride = GetBitmapStride(FGPBitmap.get());
      if (!out) break;
      // Colours repeat: each distinct sample tuple goes through the tint transform once.
      std::unordered_map<uint64_t, TARGBColorByte> cache;
      float in[8];
      for (int32_t y = 0; y < h; ++y) {
        const uint8_t* src = reinterpret_cast<const uint8_t*>(data.data()) + y * row;
        uint8_t* dst = out + int64_t(y) * stride;
        for (int32_t x = 0; x < w; ++x, src += comps, dst += 3) {
          uint64_t key = 0;
          // Packs the tuple a byte a component: (16, 32, 48) becomes 0x102030. The count is fixed
          // for the image, so two different tuples cannot share a key.
          for (int32_t k = 0; k < comps; ++k) key = key << 8 | src[k];
          auto it = cache.find(key);
          if (it == cache.end()) {
            for (int32_t k = 0; k < comps; ++k) in[k] = src[k] / 255.0f;
            const TARGBColorByte c = devn->GetColor(std::span<const float>(in, size_t(comps)));
            // Keeps the cache from growing with an image of many colours. It is emptied before the
            // insertion, so the iterator used below stays valid.
            if (cache.size() > 65536) cache.clear();
            it = cache.emplace(key, c).first;
          }
          dst[0] = it->second.Blue;
          dst[1] = it->second.Green;
          dst[2] = it->second.Red;
        }
      }
      break;
    }
    default:
      ShowError("Unknown image type. in BMPDecode\rColorSpace: " + TColorSpaceManager::GenericColorSpaceToName(FColorSpace));
      return TLumarexStatus::lxAborted;
  }
  return TLumarexStatus::lxOK;
}

// Builds a palette of 2^Bits entries in sample order. At 4 bits [15 0] reverses the first 16
// entries, and [0 255] sends sample 1 to entry 17, or to the last entry if the palette is shorter.
// The caller must make sure that FDecode holds two values.
AnsiString TImageParser::DecodedPalette(const AnsiString& Palette, int32_t Bits) const {
  // Sample s names entry Dmin + s * (Dmax - Dmin) / (2^Bits - 1), within the palette.
  const int32_t top = (1 << Bits) - 1;
  const float lo = FDecode[0], hi = FDecode[1];
  if (lo == 0 && hi == float(top)) return Palette;
  const int64_t entries = int64_t(Palette.size() / 3);
  // Without entries the clamp below would have an upper bound of -1.
  if (entries == 0) return Palette;
  AnsiString out(size_t(3 * (top + 1)), '\0');
  for (int32_t s = 0; s <= top; ++s) {
    const int64_t i = std::clamp<int64_t>(RoundToInt(lo + float(s) * (hi - lo) / float(top)), 0, entries - 1);
    out.replace(size_t(3 * s), 3, Palette, size_t(3 * i), 3);
  }
  return out;
}

void TImageParser::LAB2RGB(gdip::Bitmap* Bitmap) {
  if (!Bitmap || Bitmap->GetPixelFormat() != gdip::PixelFormat24bppRGB) {
    ShowError("Unsupported Pixelformat in LAB2RGB procedure");
    return;
  }
  const auto* lab = static_cast<const TLABColor*>(FColorSpace.CSObject);
  // Must live as long as lab, which may point to it.
  const TLABColor defaults;
  if (!lab) lab = &defaults;
  // L* over 0..100 and a*, b* over their ranges, or over the decode array when there is one.
  float lo[3] = {0, lab->FRangeAMin, lab->FRangeBMin}, hi[3] = {100, lab->FRangeAMax, lab->FRangeBMax};
  // A shorter array is ignored as a whole, so the ranges of the colour space and of the array are
  // not mixed.
  if (FDecode.size() >= 6)
    for (int k = 0; k < 3; ++k) lo[k] = FDecode[size_t(2 * k)], hi[k] = FDecode[size_t(2 * k + 1)];
  uint8_t* bits = GetBitmapBits(Bitmap);
  const int32_t stride = GetBitmapStride(Bitmap);
  if (!bits) return;
  std::unordered_map<uint32_t, uint32_t> cache;
  for (uint32_t y = 0; y < Bitmap->GetHeight(); ++y) {
    uint8_t* p = bits + int64_t(y) * stride;
    for (uint32_t x = 0; x < Bitmap->GetWidth(); ++x, p += 3) {
      const uint32_t key = uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
      auto it = cache.find(key);
      if (it == cache.end()) {
        float v[3];
        // Back in component order: L* was stored in the red byte, which is the third in memory.
        const uint8_t s[3] = {p[2], p[1], p[0]};
        // With a* from -100 to 100, sample 128 gives -100 + 128 * 200 / 255, about 0.4.
        for (int k = 0; k < 3; ++k) v[k] = lo[k] + s[k] * (hi[k] - lo[k]) / 255.0f;
        uint8_t r, g, b;
        lab->GetColor(v[0], v[1], v[2], r, g, b);
        if (cache.size() > 65536) cache.clear();
        it = cache.emplace(key, uint32_t(r) << 16 | uint32_t(g) << 8 | b).first;
      }
      // The cached value is 0xRRGGBB, so its low byte is blue, the first byte of the pixel.
      p[0] = uint8_t(it->second);
      p[1] = uint8_t(it->second >> 8);
      p[2] = uint8_t(it->second >> 16);
    }
  }
}

}  // namespace vx
