// The image parser: one PDF image (an image XObject or an inline image) turned into a bitmap
// with its mask, composed once and then drawn on pages or handed to hosts.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "platform/gdiplus/Bitmap.h"
#include "render/GenericColorSpace.h"
#include "render/XObjectImages.h"

struct GpBitmap;

namespace vx {

class TPDFDocument;
class TPDFDictionary;
class TPDFObject;
class TPDFStream;
class TTokenizer;
class TColorSpaceManager;
class TGDIPRendering;

enum class TMaskType : uint16_t { mtNone, mtStencil, mtExplicit, mtSoft, mtColorKey };

// The parameter dictionary of one filter, read entry by entry.
struct TFilterParams {
  TPDFDictionary* Dict = nullptr;
  // The entry as an integer; a missing entry gives Default, a value that is not a whole number
  // is reported and gives Default too.
  int32_t Int(std::string_view Key, int32_t Default) const;
  bool Bool(std::string_view Key, bool Default) const;
};

class TImageParser : public TRenderImage {
 public:
  // Pixels one image, mask or codestream may declare; beyond it the image fails with a report.
  // 2^27 (an 11585 pixel square) keeps the samples, the bitmap and its composition within about
  // a gigabyte together.
  static constexpr int64_t MaxImagePixels = int64_t(1) << 27;

  explicit TImageParser(TPDFDocument* PDFDocument);
  ~TImageParser() override;
  TImageParser(const TImageParser&) = delete;
  TImageParser& operator=(const TImageParser&) = delete;

  void SetFillColor(TARGBColorByte C) { FFillColor = C; }
  // The size the image is drawn at: a JPEG much larger may be decoded smaller (see Reduced).
  void SetDrawSize(TImageDrawSize Drawn) { FDrawSize = Drawn; }
  // An image XObject with its masks.
  TLumarexStatus LoadFromPDFStream(TPDFStream* Source);
  // An inline image whose BI has just been read, through its EI (the tokenizer is left on it).
  TLumarexStatus LoadFromInlineImage(TTokenizer& Tokenizer, TPDFDictionary* ResourcesDict);
  void CalcComponents();

  // ---- decoding (ImageDecoding.cpp, ImageCodecs.cpp) ----
  TLumarexStatus DecodeImageData();
  TLumarexStatus BuildImageBitmap();
  void LAB2RGB(gdip::Bitmap* Bitmap);
  // The palette as the samples index it through a decode array other than [0 2^Bits-1].
  AnsiString DecodedPalette(const AnsiString& Palette, int32_t Bits) const;
  TLumarexStatus DecodeJPEG(int32_t Codec);
  TLumarexStatus DecodeJBIG2();
  TLumarexStatus DecodeCCITT(const TFilterParams& Params);

  // ---- composition and drawing (ImageComposition.cpp) ----
  TLumarexStatus ComposeBitmap() override;
  void SetComposedBitmap(std::unique_ptr<gdip::Bitmap> Image, int32_t ImageWidth, int32_t ImageHeight);
  // The composed bitmap as a host handle (lent, owned by the parser); nil before composition.
  void* GetGpBitmap() override;
  void CalcRes(const TPDFMatrix& Mat) override;
  TLumarexStatus DrawImage(TGDIPRendering* GDIPRendering, const TPDFMatrix& Mat, bool ForceHQ, float DPI,
                           uint8_t Alpha, TARGBColorByte FillColor) override;
  float ResX() const override { return FResX; }
  float ResY() const override { return FResY; }
  bool Loaded() const override { return FGPBitmap || FMaskImage || FComposedBitmap; }
  bool IsStencil() const override { return FOwnMaskType == TMaskType::mtStencil; }
  bool Reduced() const override { return FReduced; }

  // ---- the state ----
  TPDFDocument* FPDFDocument;
  std::unique_ptr<TColorSpaceManager> FColorSpaceManager;
  std::unique_ptr<gdip::Bitmap> FComposedBitmap;
  bool FIsMask = false;
  int32_t FBitmapWidth = 0, FBitmapHeight = 0;
  std::unique_ptr<TImageParser> FMaskImage;
  int32_t FPhotoMetric = 1;
  TGenericColorSpace FColorSpace;
  std::unique_ptr<gdip::Bitmap> FGPBitmap;
  int32_t FBitsPerComponent = 0;
  int32_t FUsageCount = 0;
  float FResX = 0, FResY = 0;
  int32_t FComponents = 0;
  AnsiString FColorPalette;
  AnsiString FJBIGParams;
  AnsiString FImageData;
  // The data being decoded: the stream's raw bytes until a filter replaces them by FImageData.
  std::string_view FData;
  std::vector<AnsiString> FFilter;              // filter names, abbreviations expanded on use
  std::vector<TPDFDictionary*> FDecodeParms;    // one per filter, nil where none
  std::vector<float> FDecode;                   // the /Decode array
  bool FInterpolate = false;
  std::vector<float> FMaskColor;
  // The soft mask's /Matte: the colour the image's samples were blended with, in the image's
  // space; composition takes it out again.
  std::vector<float> FMatte;
  TARGBColorByte FFillColor{255, 0, 0, 0};
  TMaskType FOwnMaskType = TMaskType::mtNone;
  TImageDrawSize FDrawSize;
  bool FReduced = false;
  int32_t FSourceWidth = 0, FSourceHeight = 0;  // the codestream's size when FReduced
  // The image's own alpha per pixel: colour-key transparency found in sample space (0 keyed
  // out, 255 kept), or a JPEG 2000 alpha channel.
  std::vector<uint8_t> FKeyAlpha;
  // The composed bitmap is a stencil: index 0 paints when FStencilPaintsZero, else index 1.
  bool FStencil = false;
  bool FStencilPaintsZero = true;
  TARGBColorByte FStencilColor{0, 0, 0, 0};

 private:
  TLumarexStatus LoadFromDictionary(TPDFDictionary* Dict);
  TLumarexStatus LoadMasks(TPDFDictionary* Dict);
  TLumarexStatus LoadMaskChild(TPDFStream* Source, TMaskType Kind);
  void EqualiseMaskSize();
  void ParseImageColorSpace(TPDFObject* Obj, TGenericColorSpace& Result);
  TPdfColorSpace GetIndexedBaseColorSpace() const;
  bool WithinBudget(int64_t Width, int64_t Height) const;
  // After a codec: the size and layout of the samples it produced in FImageData.
  void AdoptSamples(int32_t Width, int32_t Height, int32_t Components, int32_t Bits);
  void BuildKeyAlpha(const uint8_t* Samples, int64_t RowBytes);
  // A stencil mask's 1 bpp samples (0 paints unless the decode array turns them) as its mask child.
  TLumarexStatus AdoptStencilRows(std::unique_ptr<gdip::Bitmap> Rows);
  // The matte as RGB bytes, when the image's space is a device space and the matte has its components.
  bool MatteColour(int32_t (&Rgb)[3]) const;
  void PaintStencil(TARGBColorByte FillColor);
  GpBitmap* FHandle = nullptr;
  std::unique_ptr<gdip::Bitmap> FDrawBitmap;  // a reduced copy for a bitmap too large to draw
  TARGBColorByte FDrawStencilColor{};
  std::unique_ptr<TPDFDocument> FScratch;  // objects parsed from inline-image text
};

// Installs the image loaders of the interpreter and the image pass of the page list.
void InstallImageDecoding();

}  // namespace vx

namespace vx {

// The widening, in device pixels, of each side of an image drawn at S device pixels per image
// pixel along one axis.
float CalcEdgeOverlap(float S);
// The interpolation of an image drawn at Sx, Sy device pixels per image pixel, and whether it is
// widened.
int32_t ImageInterpolationMode(float Sx, float Sy, int32_t Width, int32_t Height, int32_t BitsPerComponent,
                               bool& Widen);

}  // namespace vx
