// The automation document object behind IPdfDocument, and the conversions of the client's
// source and destination arguments into streams.
#pragma once

#include <vexlarion/vexlarion_com.h>

#include <cstdint>
#include <exception>
#include <memory>
#include <string>
#include <string_view>

#include "core/uGlobals.h"
#include "platform/Streams.h"
#include "platform/com/AutoObject.h"
#include "platform/com/OleException.h"

namespace vx {

class TPDFDocument;
class TFonts;

inline constexpr char16_t kPdfDocumentProgId[] = u"vexlarion.PdfDocument";

// IPdfDocument's member table, in vtable order.
std::span<const com::TDispMember> PdfDocumentMembers();

class TPdfDocument final : public com::TAutoObject<IPdfDocument> {
 public:
  TPdfDocument();
  ~TPdfDocument() override;

  void Initialize() override;

  // Loading (the server's side): errors leave as automation errors.
  void Load(const VARIANT& Source, std::u16string_view Password);
  void LoadFromFile(std::u16string_view Filename, std::u16string_view Password);
  void LoadFromStream(TStream& Stream, std::u16string_view Password);
  void LoadFromFileEx(std::u16string_view Filename);
  void LoadFromStreamEx(TStream& Stream);

  // IPdfDocument
  HRESULT get_PageCount(LONG* Value) override;
  HRESULT get_PageIndex(LONG* Value) override;
  HRESULT put_PageIndex(LONG Value) override;
  HRESULT get_PageWidth(LONG* Value) override;
  HRESULT get_PageHeight(LONG* Value) override;
  HRESULT Render(VARIANT Destination, BSTR ImageType) override;
  HRESULT ExtractText(LONG Option, BSTR* Text) override;
  HRESULT ExtractTextWithDelimiter(LONG Option, BSTR Delimiter, BSTR* Text) override;
  HRESULT GetDescription(LONG Index, BSTR* Text) override;
  HRESULT get_Resolution(ULONG* Value) override;
  HRESULT put_Resolution(ULONG Value) override;
  HRESULT get_ZoomFactor(double* Value) override;
  HRESULT put_ZoomFactor(double Value) override;
  HRESULT get_Rotation(LONG* Value) override;
  HRESULT put_Rotation(LONG Value) override;
  HRESULT SetOffsetX(LONG Value) override;
  HRESULT SetOffsetY(LONG Value) override;
  HRESULT GetDocumentMetadata(BSTR* Text) override;

 private:
  // Loads from Stream, which becomes FStream on success; on failure the document is reset and
  // the stream freed.
  void LoadSource(std::unique_ptr<TStream> Stream, std::u16string_view Password, bool Decrypt);
  // The page's size in pixels at the object's resolution, zoom and rotation.
  int32_t PixelWidth();
  int32_t PixelHeight();
  int64_t PixelSize(bool Width);
  void RenderInto(IStream* Stream, std::u16string_view ImageType);

  std::unique_ptr<TPDFDocument> FDocument;
  std::unique_ptr<TStream> FStream;
  std::unique_ptr<TFonts> FFonts;
  uint32_t FDpi = 72;
  double FZoom = 1.0;
  int32_t FRotation = 0;
  TRasterizerDestDev FRenderingMode = TRasterizerDestDev::rddForScreen;
  int32_t FOffsetX = 0;
  int32_t FOffsetY = 0;
  bool FHoldsGdiplus = false;
};

// A read-only stream over the object's own copy of a client's byte array.
class TVarArrayReadStream final : public TReadOnlyMemoryStream {
 public:
  // Copies the bytes of a one-dimensional VT_UI1 array; "Invalide stream object" when the
  // array is not one or its size is out of bounds.
  explicit TVarArrayReadStream(const SAFEARRAY* Array);
  int64_t Write(const void* Buffer, int64_t Count) override;

 private:
  TVarArrayReadStream(std::unique_ptr<std::string> Data);
  std::unique_ptr<std::string> FData;
};

// Source with VT_BYREF | VT_VARIANT links followed (a bounded number of times); nil for a
// broken or too deep chain.
const VARIANT* DerefVariant(const VARIANT& Source);
// An interface stream, a byte array, or "Invalide stream object" (E_INVALIDARG).
std::unique_ptr<TStream> SourceToStream(const VARIANT& Source);
// The IStream of a VT_UNKNOWN or VT_DISPATCH variant, with a reference the caller releases.
IStream* VariantToStream(const VARIANT& Source);
int32_t NormalizeRotationAngle(int32_t Angle);

// Any exception as an automation error (see the member failure handling).
com::EOleException ExceptionToOleException(std::exception_ptr Error);
// Makes the automation framework convert exceptions with ExceptionToOleException (once).
void InstallOleExceptionConverter();

// What a text pass over the selected page needs: the rasterizer's settings and the format.
struct TPageTextRequest {
  TPDFDocument* Document;
  TFonts* Fonts;
  float Dpi;
  int32_t Rotate;
  int32_t OffsetX;
  int32_t OffsetY;
  TRasterizerDestDev Device;
  TTextExtractionOption Option;
  std::u16string_view Delimiter;
};

// The text of the selected page, by a text pass; a hook, when set, answers instead.
using TPageTextHook = std::u16string (*)(const TPageTextRequest& Request);
void SetPageTextHook(TPageTextHook Hook);
std::u16string PageText(const TPageTextRequest& Request);

}  // namespace vx
