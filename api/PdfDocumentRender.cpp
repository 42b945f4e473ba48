// Rendering the selected page into the client's stream as an encoded image or a metafile.
#include <memory>
#include <optional>

#include "api/intfPdfDocument.h"
#include "core/CodePage.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/GuidText.h"
#include "platform/com/StreamSink.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/DeviceContext.h"
#include "platform/gdiplus/Metafile.h"
#include "platform/gdiplus/MetafileSave.h"
#include "platform/gdiplus/codecs/ImageCodecs.h"
#include "platform/gdiplus/codecs/ImageSave.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

// What ImageType asks for: an encoder or a metafile type.
struct TOutputKind {
  std::optional<CLSID> Encoder;
  gdip::EmfType Metafile = gdip::EmfTypeEmfOnly;
};

bool SameText(std::u16string_view a, std::u16string_view b) {
  if (a.size() != b.size()) return false;
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  for (size_t i = 0; i < a.size(); ++i)
    if (fold(a[i]) != fold(b[i])) return false;
  return true;
}

// Text for a message (bytes in the ANSI code page); characters outside it become '?'.
std::string AnsiText(std::u16string_view Text) {
  std::string out;
  for (char16_t c : Text) {
    std::string one;
    out += Utf16ToAnsi(std::u16string_view(&c, 1), one) ? one : std::string("?");
  }
  return out;
}

TOutputKind ChooseOutput(std::u16string_view ImageType) {
  TOutputKind kind;
  CLSID clsid{};
  if (ImageType.empty()) {
    if (!gdip::FindEncoderByFormat(gdip::ImageFormatBMP, &clsid))
      com::OleError("Failed to located Gdip/Bmp encoder class", VXL_E_FAIL);
    kind.Encoder = clsid;
    return kind;
  }
  VxlGUID format{};
  if (com::CLSIDFromString(ImageType, format) == VXL_S_OK) {
    if (!gdip::FindEncoderByFormat(format, &clsid)) com::OleError("Failed to identify Gdip encoder class", VXL_E_FAIL);
    kind.Encoder = clsid;
    return kind;
  }
  static constexpr struct {
    std::u16string_view Name;
    gdip::EmfType Type;
  } kMetafiles[] = {{u"EmfType/EmfOnly", gdip::EmfTypeEmfOnly},
                    {u"EmfType/EmfPlusOnly", gdip::EmfTypeEmfPlusOnly},
                    {u"EmfType/EmfPlusDual", gdip::EmfTypeEmfPlusDual}};
  for (const auto& m : kMetafiles)
    if (SameText(ImageType, m.Name)) {
      kind.Metafile = m.Type;
      return kind;
    }
  if (!gdip::FindEncoderByMimeType(ImageType, &clsid))
    com::OleError("Encoder type not available: " + AnsiText(ImageType), VXL_E_FAIL);
  kind.Encoder = clsid;
  return kind;
}

// The screen's context for the duration of a metafile's construction.
struct TScreenDC {
  gdip::HDC DC = gdip::GetDC(nullptr);
  ~TScreenDC() { gdip::ReleaseDC(nullptr, DC); }
};

// Fails when the stream refused bytes, with the stream's own code.
void CheckWritten(const com::TIStreamSink& Sink, gdip::Status Status, const char* Message) {
  if (Sink.Result() < 0) throw com::EOleException(Message, Sink.Result());
  if (Status != gdip::Ok) com::OleError(Message, VXL_E_FAIL);
}

}  // namespace

HRESULT TPdfDocument::Render(VARIANT Destination, BSTR ImageType) {
  return SafeCall([&] {
    TPages* pages = FDocument->Pages();
    if (!pages || pages->PageNo() == 0) com::OleError("No PDF page was selected.", VXL_E_FAIL);
    com::TComPtr<IStream> stream(VariantToStream(Destination));
    if (!stream.Get()) com::OleError("Destination stream cannot be null", VXL_E_INVALIDARG);
    RenderInto(stream.Get(), com::BstrView(ImageType));
  });
}

void TPdfDocument::RenderInto(IStream* Stream, std::u16string_view ImageType) {
  const TOutputKind kind = ChooseOutput(ImageType);
  const int64_t width = PixelSize(true);
  const int64_t height = PixelSize(false);
  // A size the bitmap cap refuses is the caller's resolution or zoom, not a lack of memory.
  const double dpi = static_cast<double>(FDpi) * FZoom;
  if (width <= 0 || height <= 0 || !(dpi > 0) ||
      static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4 > gdip::GetBitmapByteLimit())
    com::OleError("Failed to create Gdip image", VXL_E_INVALIDARG);

  std::unique_ptr<gdip::Image> target;
  if (kind.Encoder) {
    auto bitmap = std::make_unique<gdip::Bitmap>(static_cast<int32_t>(width), static_cast<int32_t>(height),
                                                 gdip::PixelFormat32bppPARGB);
    if (!bitmap->IsValid()) com::OleError("Failed to create Gdip image", VXL_E_FAIL);
    target = std::move(bitmap);
  } else {
    TScreenDC screen;
    auto metafile = std::make_unique<gdip::Metafile>(
        screen.DC, gdip::RectF(0, 0, static_cast<float>(width), static_cast<float>(height)),
        gdip::MetafileFrameUnitPixel, kind.Metafile, nullptr);
    if (!metafile->IsValid()) com::OleError("Cannot initialize metafile", VXL_E_FAIL);
    target = std::move(metafile);
  }

  {
    TPostScriptRasterizer rasterizer(FDocument.get(), TRasterizerMode::rmRendering);
    rasterizer.FDPI = static_cast<float>(dpi);
    rasterizer.FFonts = FFonts.get();
    rasterizer.FRotate = FRotation;
    rasterizer.FGPFlateImage = target.get();
    rasterizer.FDestination = TRasterizerDestLog::rdlGpFlateImage;
    rasterizer.FDestinationDevice = FRenderingMode;
    rasterizer.FOffsetX = static_cast<float>(FOffsetX);
    rasterizer.FOffsetY = static_cast<float>(FOffsetY);
    rasterizer.ProcessCurrentPage(1, true);
  }

  com::TIStreamSink sink(Stream);
  const gdip::Status s = kind.Encoder
                             ? gdip::SaveImageToSink(target.get(), sink, &*kind.Encoder, nullptr)
                             : gdip::SaveMetafileToSink(static_cast<gdip::Metafile&>(*target), sink);
  CheckWritten(sink, s, "Failed to serialize Gdip image");
}

}  // namespace vx
