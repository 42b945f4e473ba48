// Type 3 glyphs: each glyph procedure runs through this interpreter onto a raster at the device
// resolution, kept in the font's cache per glyph, size, quarter-pixel phase and paint; a use draws
// the raster at the glyph's whole-pixel position. Glyphs too large for a raster run directly on
// the page.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "fonts/uFontType3.h"
#include "platform/gdiplus/Bitmap.h"
#include "render/GroupSurfaceScope.h"
#include "render/SoftMask.h"
#include "render/TilePainting.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {

namespace {

constexpr int32_t kMaxType3Depth = 8;
// Glyphs up to this size are kept as rasters; larger ones (few on a page) run on the page at each
// use.
constexpr int32_t kMaxRasterSide = 1024;
constexpr int64_t kMaxRasterPixels = int64_t(1) << 16;
constexpr int64_t kMaxRecordedPixels = int64_t(1) << 21;  // oversampled glyphs included
constexpr int64_t kMeasuredPixels = int64_t(1) << 12;      // larger boxes are measured first
constexpr int32_t kPhases = 4;  // positions per device pixel a raster is made for
constexpr int32_t kNearestNeighbor = 5;
constexpr int32_t kBoxScanTokens = 256;  // d0 or d1 is the procedure's first operator
constexpr float kMinGlyphLine = 0.25f;    // device pixels

class TDepthCount {
 public:
  explicit TDepthCount(int32_t& Depth) : FDepth(++Depth) {}
  ~TDepthCount() { --FDepth; }
  TDepthCount(const TDepthCount&) = delete;
  TDepthCount& operator=(const TDepthCount&) = delete;

 private:
  int32_t& FDepth;
};

class TMinLineWidthScope {
 public:
  TMinLineWidthScope(TGDIPRendering& BackEnd, float Pixels) : FBackEnd(BackEnd), FOuter(BackEnd.MinLineWidth()) {
    FBackEnd.SetMinLineWidth(Pixels);
  }
  ~TMinLineWidthScope() { FBackEnd.SetMinLineWidth(FOuter); }
  TMinLineWidthScope(const TMinLineWidthScope&) = delete;
  TMinLineWidthScope& operator=(const TMinLineWidthScope&) = delete;

 private:
  TGDIPRendering& FBackEnd;
  float FOuter;
};

// The glyph box (llx, lly, urx, ury) in glyph space, min/max normalised: the d1 box, or the font's
// box for d0, for a d1 box without area and for a procedure without either; empty when d0 or d1
// lacks its operands. False when the procedure shows no d0 or d1 early: it is then drawn as an
// uncoloured glyph in the font's box.
bool GlyphBox(std::string_view Content, const TPDFBox& FontBox, const AnsiString& Name, TRectF& Box,
              bool& Uncoloured) {
  TTokenizer tokens(Content);
  float nums[6] = {};
  int32_t count = 0;
  bool d1 = false, found = false;
  for (int32_t i = 0; i < kBoxScanTokens; ++i) {
    const std::string_view t = tokens.NextToken();
    if (t.empty()) break;
    if (t == "d0" || t == "d1") {
      found = true;
      d1 = t == "d1";
      break;
    }
    float v = 0;
    if (!PDFTryStrToFloat(t, v)) {
      count = 0;
      continue;
    }
    if (count == 6) {
      std::memmove(nums, nums + 1, sizeof(float) * 5);
      --count;
    }
    nums[count++] = v;
  }
  auto normalised = [](float L, float B, float R, float T) {
    return TRectF{std::min(L, R), std::min(B, T), std::max(L, R), std::max(B, T)};
  };
  Box = normalised(FontBox.BoxLeft, FontBox.BoxBottom, FontBox.BoxRight, FontBox.BoxTop);
  Uncoloured = d1 || !found;
  if (!found) return false;
  if (count < (d1 ? 6 : 2)) {
    ShowError("Type 3 glyph without the operands of " + std::string(d1 ? "d1" : "d0") + ": " + Name + " not drawn");
    Box = {};
    return true;
  }
  if (d1) {
    const TRectF own = normalised(nums[2], nums[3], nums[4], nums[5]);
    if (own.Right > own.Left && own.Bottom > own.Top) Box = own;
  }
  return true;
}

// Float bits kept to 12 bits of mantissa: matrices that differ by rounding share a raster.
uint32_t SizeClass(float V) { return (std::bit_cast<uint32_t>(V) + 0x400u) & ~0x7FFu; }

// Appends the raster's pixels of at least half coverage, as rectangles in world space, to the
// back end's path (the clipping text modes).
void TraceRaster(TGDIPRendering& BE, gdip::Bitmap& Raster, int32_t X, int32_t Y) {
  TPDFMatrix toWorld;
  if (!InvertMatrix(BE.GetTransformationMatrix(), toWorld)) return;
  gdip::BitmapData data;
  if (Raster.LockBits(nullptr, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &data) != gdip::Ok) return;
  auto add = [&](int32_t x0, int32_t x1, int32_t y) {
    AddDeviceArea(BE, gdip::Rect(X + x0, Y + y, x1 - x0, 1), toWorld);
  };
  for (uint32_t y = 0; y < data.Height; ++y) {
    const auto* row = static_cast<const uint8_t*>(data.Scan0) + int64_t(y) * data.Stride;
    int32_t start = -1;
    for (uint32_t x = 0; x <= data.Width; ++x) {
      const bool ink = x < data.Width && row[x * 4 + 3] >= 128;
      if (ink && start < 0) start = int32_t(x);
      if (!ink && start >= 0) {
        add(start, int32_t(x), int32_t(y));
        start = -1;
      }
    }
  }
  Raster.UnlockBits(&data);
}

// Image masks scaled down by the drawing layer keep one sample per pixel and lose thin strokes:
// glyphs that draw images are recorded at this many samples a side and averaged.
constexpr int32_t kImageOversample = 4;

bool DrawsImages(std::string_view Content) {
  return Content.find("BI") != std::string_view::npos || Content.find("Do") != std::string_view::npos;
}

// Whether the procedure names a colour operator (or a graphics state, which may set a colour space
// or alpha).
bool SetsColour(std::string_view Content) {
  TTokenizer tokens(Content);
  for (std::string_view t = tokens.NextToken(); !t.empty(); t = tokens.NextToken()) {
    if (t.size() > 3 || t.empty()) continue;
    static constexpr std::string_view kOperators[] = {"g", "G", "rg", "RG", "k", "K", "cs", "CS",
                                                      "sc", "SC", "scn", "SCN", "gs", "Do", "sh"};
    for (std::string_view op : kOperators)
      if (t == op) return true;
  }
  return false;
}

// The F x F blocks of Source averaged into a bitmap of 1/F its size (premultiplied, so a plain
// mean); nil when either cannot be read or made.
std::unique_ptr<gdip::Bitmap> Downsample(gdip::Bitmap& Source, int32_t F) {
  const int32_t w = int32_t(Source.GetWidth()) / F, h = int32_t(Source.GetHeight()) / F;
  auto out = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat32bppPARGB);
  if (out->GetLastStatus() != gdip::Ok || out->GetWidth() != uint32_t(w)) return nullptr;
  gdip::BitmapData in, to;
  if (Source.LockBits(nullptr, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &in) != gdip::Ok) return nullptr;
  if (out->LockBits(nullptr, gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &to) != gdip::Ok) {
    Source.UnlockBits(&in);
    return nullptr;
  }
  const int32_t n = F * F;
  for (int32_t y = 0; y < h; ++y) {
    auto* dst = static_cast<uint8_t*>(to.Scan0) + int64_t(y) * to.Stride;
    for (int32_t x = 0; x < w; ++x) {
      uint32_t sum[4] = {};
      for (int32_t j = 0; j < F; ++j) {
        const auto* src = static_cast<const uint8_t*>(in.Scan0) + int64_t(y * F + j) * in.Stride + int64_t(x) * F * 4;
        for (int32_t i = 0; i < F * 4; ++i) sum[i & 3] += src[i];
      }
      for (int32_t k = 0; k < 4; ++k) dst[x * 4 + k] = uint8_t((sum[k] + uint32_t(n / 2)) / uint32_t(n));
    }
  }
  out->UnlockBits(&to);
  Source.UnlockBits(&in);
  return out;
}

// The smallest part of Raster that holds all its ink, and where it starts in Raster; nil when
// there is no ink (or the part cannot be made).
std::unique_ptr<gdip::Bitmap> CropToInk(std::unique_ptr<gdip::Bitmap> Raster, int32_t& X, int32_t& Y) {
  gdip::BitmapData data;
  if (Raster->LockBits(nullptr, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &data) != gdip::Ok) return nullptr;
  const int32_t w = int32_t(data.Width), h = int32_t(data.Height);
  int32_t x0 = w, y0 = h, x1 = -1, y1 = -1;
  for (int32_t y = 0; y < h; ++y) {
    const auto* row = static_cast<const uint32_t*>(static_cast<const void*>(static_cast<const uint8_t*>(data.Scan0) +
                                                                            int64_t(y) * data.Stride));
    int32_t first = 0;
    while (first < w && row[first] == 0) ++first;
    if (first == w) continue;
    int32_t last = w - 1;
    while (row[last] == 0) --last;
    x0 = std::min(x0, first);
    x1 = std::max(x1, last);
    y0 = std::min(y0, y);
    y1 = y;
  }
  if (x1 < 0) {
    Raster->UnlockBits(&data);
    return nullptr;
  }
  X = x0;
  Y = y0;
  if (x0 == 0 && y0 == 0 && x1 == w - 1 && y1 == h - 1) {
    Raster->UnlockBits(&data);
    return Raster;
  }
  auto out = std::make_unique<gdip::Bitmap>(x1 - x0 + 1, y1 - y0 + 1, gdip::PixelFormat32bppPARGB);
  gdip::BitmapData to;
  if (out->GetLastStatus() != gdip::Ok ||
      out->LockBits(nullptr, gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &to) != gdip::Ok) {
    Raster->UnlockBits(&data);
    X = Y = 0;
    return Raster;
  }
  for (int32_t y = y0; y <= y1; ++y)
    std::memcpy(static_cast<uint8_t*>(to.Scan0) + int64_t(y - y0) * to.Stride,
                static_cast<const uint8_t*>(data.Scan0) + int64_t(y) * data.Stride + int64_t(x0) * 4,
                size_t(x1 - x0 + 1) * 4);
  out->UnlockBits(&to);
  Raster->UnlockBits(&data);
  return out;
}

// An uncoloured glyph's colour operators do not count: its pixels keep their coverage and take
// the text's colour.
void Tint(gdip::Bitmap& Raster, TARGBColorByte Color) {
  gdip::BitmapData data;
  if (Raster.LockBits(nullptr, gdip::ImageLockModeRead | gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB,
                      &data) != gdip::Ok)
    return;
  for (uint32_t y = 0; y < data.Height; ++y) {
    auto* p = static_cast<uint8_t*>(data.Scan0) + int64_t(y) * data.Stride;
    for (uint32_t x = 0; x < data.Width; ++x, p += 4) {
      const uint32_t a = p[3];
      if (a == 0) continue;
      // c * a / 255, rounded, without a division.
      auto scale = [a](uint32_t c) {
        const uint32_t t = c * a + 128;
        return uint8_t((t + (t >> 8)) >> 8);
      };
      p[0] = scale(Color.Blue);
      p[1] = scale(Color.Green);
      p[2] = scale(Color.Red);
    }
  }
  Raster.UnlockBits(&data);
}

}  // namespace

bool TPostScriptRasterizer::RunGlyphProcedure(TContentWalk& Walk, TFontType3Rasterizer& Font,
                                              std::string_view Content, const void* Key,
                                              const TPDFMatrix& CanvasMat, bool Uncoloured, bool Open) {
  TWalkGuard::TEntry entry = FWalkGuard->Enter(Key);
  if (!entry) {
    ShowError("Type 3 glyph shown inside its own procedure: not drawn");
    return true;
  }
  // The procedure works on the state in force and leaves none of it behind: the graphics state,
  // the selected font, the text clip collected so far and the glyph flags.
  struct TSaved {
    TPostScriptRasterizer& R;
    TGraphicsConfiguration Gc;
    AnsiString FontRef;
    TPDFDictionary* FontResources;
    TPDFFont* Font;
    std::unique_ptr<gdip::GraphicsPath> TextClip;
    TPDFBox Box;
    bool Created;
    ~TSaved() {
      R.FGraphicsConfiguration = std::move(Gc);
      R.FCurrentFontRef = std::move(FontRef);
      R.FCurrentFontResources = FontResources;
      R.FCurrentFont = Font;
      R.FTextClipPath = std::move(TextClip);
      R.FGlyphBBox = Box;
      R.FGlyphCreated = Created;
    }
  } saved{*this, FGraphicsConfiguration, FCurrentFontRef, FCurrentFontResources, FCurrentFont,
          std::move(FTextClipPath), FGlyphBBox, FGlyphCreated};
  FGlyphCreated = Open;
  FGlyphBBox = Font.Parser().FFontBBox;
  // A glyph starts a path of its own; the text it is shown by is no text object of the glyph's.
  FGraphicsConfiguration.TM = FGraphicsConfiguration.TLM = IdentityMatrix;
  // An uncoloured glyph is a shape painted in the text's fill colour, strokes included.
  if (Uncoloured) {
    FGraphicsConfiguration.StrokeColor = FGraphicsConfiguration.FillColor;
    FGraphicsConfiguration.StrokeColorSpace = FGraphicsConfiguration.FillColorSpace;
  }
  TPDFDictionary* resources = Font.Parser().FResources ? Font.Parser().FResources : Walk.ResourcesDict;
  ProcessData(Content, false, resources, CanvasMat, nullptr, true);
  return FGlyphCreated;
}

void TPostScriptRasterizer::DrawType3Glyph(TContentWalk& Walk, TFontType3Rasterizer& Font,
                                           const TFontCharInfo& FontChar, const TPDFMatrix& GlyphMatrix) {
  const int32_t mode = Font.FRenderingMode;
  if (mode == 3 || !FGDIPRendering) return;  // invisible text
  if (FType3Depth >= kMaxType3Depth) {
    ShowError("Type 3 glyphs nested too deeply: " + FontChar.Name + " not drawn");
    return;
  }
  TDepthCount depth(FType3Depth);
  TFontType3Parser::TCharProc* proc = FontChar.Composite || FontChar.CID < 0 || FontChar.CID > 255
                                          ? Font.Parser().GlyphProcedure(FontChar.Name)
                                          : Font.Parser().GlyphProcedure(uint8_t(FontChar.CID), FontChar.Name);
  if (!proc) return;  // no such glyph
  const std::string_view content = proc->Content;
  const void* key = proc;
  const bool firstUse = !proc->Scanned;
  if (firstUse) {
    proc->Scanned = true;
    proc->HasBox = GlyphBox(content, Font.Parser().FFontBBox, FontChar.Name, proc->Box, proc->Uncoloured);
    proc->DrawsImages = DrawsImages(content);
    proc->ShowsText = content.find("BT") != std::string_view::npos;
    proc->SetsColour = SetsColour(content);
  }

  const TPDFMatrix device = MultiplyMatrix(GlyphMatrix, FGDIPRendering->GetTransformationMatrix());
  const double det = double(device.a) * device.d - double(device.b) * device.c;
  if (det == 0 || !std::isfinite(det) || !std::isfinite(device.e) || !std::isfinite(device.f)) return;

  TRectF box = proc->Box;
  const bool uncoloured = proc->Uncoloured;
  const bool open = !proc->HasBox;  // no d0 or d1: drawn from the start
  if (open && firstUse) ShowError("Unabled to parse TYPE3 Glyph: " + FontChar.Name);
  if (!(box.Right > box.Left) || !(box.Bottom > box.Top)) return;  // an empty box: nothing to draw
  if (proc->ShowsText) {
    // Text shown inside a glyph is not held to the glyph's box: its surface spans the box, twice
    // as much again to either side (along the line the text runs) and as much again above and
    // below.
    const float w = box.Right - box.Left, h = box.Bottom - box.Top;
    box = {box.Left - 2 * w, box.Top - h, box.Right + 2 * w, box.Bottom + h};
  }

  // Whole pixels and a phase of the glyph origin: across, a quarter pixel for small text, half a
  // pixel from 24 pixels, whole pixels from 48 (the text size on the device, without the font
  // matrix); down, the same steps from 4 and 8 pixels.
  const TPDFMatrix& fm = Font.Parser().FFontMatrix;
  const double fontDet = std::abs(double(fm.a) * fm.d - double(fm.b) * fm.c);
  const double textPixels = fontDet > 0 ? std::sqrt(std::abs(det) / fontDet) : 0;
  const int32_t phases = textPixels >= 48 ? 1 : textPixels >= 24 ? 2 : kPhases;
  const int32_t phasesDown = textPixels >= 8 ? 1 : textPixels >= 4 ? 2 : kPhases;
  auto split = [](float v, int32_t steps, int64_t& whole, int32_t& phase) {
    const double f = std::floor(double(v));
    whole = int64_t(f);
    phase = int32_t(std::lround((double(v) - f) * steps));
    if (phase == steps) {
      ++whole;
      phase = 0;
    }
  };
  int64_t ox = 0, oy = 0;
  int32_t px = 0, py = 0;
  split(device.e, phases, ox, px);
  split(device.f, phasesDown, oy, py);
  const TPDFMatrix local = MakeMatrix(device.a, device.b, device.c, device.d, float(px) / float(phases),
                                      float(py) / float(phasesDown));
  double l = 1e300, t = 1e300, r = -1e300, b = -1e300;
  for (const TPointF& c : {TPointF{box.Left, box.Top}, TPointF{box.Right, box.Top}, TPointF{box.Left, box.Bottom},
                           TPointF{box.Right, box.Bottom}}) {
    const TPointF p = TransformPoint(local, c);
    l = std::min(l, double(p.X));
    r = std::max(r, double(p.X));
    t = std::min(t, double(p.Y));
    b = std::max(b, double(p.Y));
  }
  const TGraphicsConfiguration& gc = FGraphicsConfiguration;
  const TType3SizeKey sizeKey{proc, {SizeClass(local.a), SizeClass(local.b), SizeClass(local.c), SizeClass(local.d),
                                      SizeClass(gc.LineWidth)}};
  // The ink of the glyph at this size, once a raster of it was made, narrows the surface: boxes
  // are often far larger than their glyphs. A pixel more each side allows for the phase.
  if (auto ink = Font.FInkBoxes.find(sizeKey); ink != Font.FInkBoxes.end()) {
    const TRectF& i = ink->second;
    if (!(i.Right > i.Left)) return;  // no ink at all
    l = std::max(l, double(i.Left) + local.e - 1);
    t = std::max(t, double(i.Top) + local.f - 1);
    r = std::min(r, double(i.Right) + local.e + 1);
    b = std::min(b, double(i.Bottom) + local.f + 1);
    if (!(r > l) || !(b > t)) return;
  }
  // Boxes of glyphs that can be measured first become rasters of their ink; others are kept to
  // rasters of moderate size.
  const bool measurable = !proc->DrawsImages && !proc->ShowsText;
  const bool fits = std::isfinite(r - l) && std::isfinite(b - t) && r - l < kMaxRasterSide && b - t < kMaxRasterSide &&
                    std::abs(ox) < (int64_t(1) << 30) && std::abs(oy) < (int64_t(1) << 30) &&
                    (r - l + 3) * (b - t + 3) < double(measurable ? kMaxRecordedPixels : kMaxRasterPixels);
  // A pattern fills an uncoloured glyph through its raster's pixels, traced as the text's path.
  const bool patternFill = gc.FillColorSpace.ColorSpace == TPdfColorSpace::csPattern;
  const bool traced = patternFill && uncoloured && mode == 0;
  if (!fits || (patternFill && !traced) ||
      (!traced && gc.StrokeColorSpace.ColorSpace == TPdfColorSpace::csPattern)) {
    // Drawn where it is shown, without a raster, with the strokes a raster would have.
    if (mode >= 4) return;
    TMinLineWidthScope lines(*FGDIPRendering, kMinGlyphLine);
    if (!RunGlyphProcedure(Walk, Font, content, key, GlyphMatrix, uncoloured, open))
      ShowError("Unabled to parse TYPE3 Glyph: " + FontChar.Name);
    return;
  }
  // The traced raster is recorded in plain black.
  class TPlainPaint {
   public:
    explicit TPlainPaint(TGraphicsConfiguration& Gc) : FGc(Gc), FSpace(Gc.FillColorSpace), FColor(Gc.FillColor) {
      Gc.FillColorSpace = {TPdfColorSpace::csDeviceGray, nullptr};
      Gc.FillColor = TARGBColorByte{255, 0, 0, 0};
    }
    ~TPlainPaint() {
      FGc.FillColorSpace = FSpace;
      FGc.FillColor = FColor;
    }
    TPlainPaint(const TPlainPaint&) = delete;
    TPlainPaint& operator=(const TPlainPaint&) = delete;

   private:
    TGraphicsConfiguration& FGc;
    TGenericColorSpace FSpace;
    TARGBColorByte FColor;
  };
  std::optional<TPlainPaint> plain;
  if (traced) plain.emplace(FGraphicsConfiguration);
  auto packed = [](const TARGBColorByte& C) {
    return (uint32_t(C.Alpha) << 24) | (uint32_t(C.Red) << 16) | (uint32_t(C.Green) << 8) | C.Blue;
  };
  const TType3RasterKey cacheKey{sizeKey, px, py, packed(gc.FillColor), uncoloured ? 0u : packed(gc.StrokeColor)};

  auto found = Font.FGlyphCache.find(cacheKey);
  if (found == Font.FGlyphCache.end()) {
    Font.TrimGlyphCache();
    Font.FGlyphCache[cacheKey];  // in progress until recorded
    // The procedure drawn onto a raster of device pixels (X0, Y0) to (X0 + W, Y0 + H) from the
    // glyph origin's whole pixel, at Scale rasters pixels a device pixel; nil when it fails.
    auto record = [&](int32_t X0, int32_t Y0, int32_t W, int32_t H, float Scale, float MinLine) {
      std::unique_ptr<gdip::Bitmap> raster;
      const int32_t rw = int32_t(std::ceil(W * Scale)), rh = int32_t(std::ceil(H * Scale));
      auto pixels = std::make_unique<gdip::Bitmap>(rw, rh, gdip::PixelFormat32bppPARGB);
      if (pixels->GetLastStatus() != gdip::Ok || pixels->GetWidth() != uint32_t(rw)) return raster;
      auto glyphBackEnd = std::make_unique<TGDIPRendering>();
      glyphBackEnd->INITGdipGraphicWithGPImage(pixels.get());
      glyphBackEnd->SetMinLineWidth(MinLine);
      // Images cover the whole device pixels they touch, as they do on the page.
      if (Scale > 1) glyphBackEnd->SetImageCoverCell(int32_t(std::lround(Scale)));
      glyphBackEnd->SetTransformationMatrix(MakeMatrix(local.a * Scale, local.b * Scale, local.c * Scale,
                                                       local.d * Scale, (local.e - float(X0)) * Scale,
                                                       (local.f - float(Y0)) * Scale));
      // The raster is the canvas: soft masks, layers and backdrops are made at its size, and a
      // knockout group around the text is no group of the glyph's.
      TGroupSurfaceScope canvas(*this, glyphBackEnd, pixels.get(), int64_t(rw) * rh * 4);
      TFlagScope alone(FKnockout, false);
      if (RunGlyphProcedure(Walk, Font, content, key, IdentityMatrix, uncoloured, open)) raster = std::move(pixels);
      return raster;
    };
    int32_t x0 = int32_t(std::floor(l)) - 1, y0 = int32_t(std::floor(t)) - 1;
    int32_t w = int32_t(std::ceil(r)) + 1 - x0, h = int32_t(std::ceil(b)) + 1 - y0;
    bool drawn = true;
    if (!Font.FInkBoxes.contains(sizeKey) && measurable && int64_t(w) * h > kMeasuredPixels) {
      // A large box is first drawn coarsely to find where the ink is: a speck lost there is
      // below a pixel's share here. Images and text keep the whole box (coarse samples may miss
      // strokes, and small text is not drawn to scale).
      const int32_t k = int32_t(std::ceil(std::sqrt(double(w) * h / double(kMeasuredPixels))));
      int32_t ix = 0, iy = 0;
      std::unique_ptr<gdip::Bitmap> coarse = record(x0, y0, w, h, 1.0f / float(k), 1.0f);
      drawn = coarse != nullptr;
      if (drawn) coarse = CropToInk(std::move(coarse), ix, iy);
      if (coarse) {
        const int32_t nx0 = std::max(x0, x0 + (ix - 1) * k), ny0 = std::max(y0, y0 + (iy - 1) * k);
        w = std::min(x0 + w, x0 + (ix + int32_t(coarse->GetWidth()) + 1) * k) - nx0;
        h = std::min(y0 + h, y0 + (iy + int32_t(coarse->GetHeight()) + 1) * k) - ny0;
        x0 = nx0;
        y0 = ny0;
      } else {
        w = h = 0;  // no ink, or not drawn
      }
    }
    std::unique_ptr<gdip::Bitmap> pixels;
    if (drawn && w > 0 && h > 0) {
      // A glyph's strokes are part of its shape: thin ones paint the share of each pixel they
      // cover, down to a quarter pixel (one pixel of an oversampled raster).
      const int32_t f =
          proc->DrawsImages && int64_t(w) * h * kImageOversample * kImageOversample <= kMaxRecordedPixels ? kImageOversample : 1;
      pixels = record(x0, y0, w, h, float(f), f > 1 ? 1.0f : kMinGlyphLine);
      drawn = pixels != nullptr;
      if (drawn && f > 1) pixels = Downsample(*pixels, f);
      drawn = drawn && pixels;
    }
    // Only the pixels with ink are kept.
    int32_t ix = 0, iy = 0;
    if (drawn) {
      if (pixels) pixels = CropToInk(std::move(pixels), ix, iy);
      TRectF inkBox{};
      if (pixels) {
        inkBox = {float(x0 + ix) - local.e, float(y0 + iy) - local.f, float(x0 + ix + int32_t(pixels->GetWidth())) - local.e,
                  float(y0 + iy + int32_t(pixels->GetHeight())) - local.f};
      }
      Font.FInkBoxes.try_emplace(sizeKey, inkBox);
    }
    if (pixels && drawn && uncoloured && proc->SetsColour) Tint(*pixels, gc.FillColor);
    // The raster may have been trimmed away by glyphs drawn inside this one.
    found = Font.FGlyphCache.find(cacheKey);
    if (found == Font.FGlyphCache.end()) return;
    TType3GlyphRaster& entry = found->second;
    entry.InProgress = false;
    if (!drawn) {
      ShowError("Unabled to parse TYPE3 Glyph: " + FontChar.Name);
    } else {
      entry.X = x0 + ix;
      entry.Y = y0 + iy;
      if (pixels) Font.FCachedPixels += int64_t(pixels->GetWidth()) * pixels->GetHeight();
      entry.Bitmap = std::move(pixels);
    }
  }
  const TType3GlyphRaster& entry = found->second;
  if (entry.InProgress || !entry.Bitmap) return;
  gdip::Bitmap& bitmap = *entry.Bitmap;
  const float dx = float(ox + entry.X), dy = float(oy + entry.Y);
  const float bw = float(bitmap.GetWidth()), bh = float(bitmap.GetHeight());
  if (mode >= 4 || traced) {
    // The clipping modes and pattern fills: the glyph's pixels become path, which the text
    // operator paints and clips by.
    TraceRaster(*FGDIPRendering, bitmap, int32_t(ox + entry.X), int32_t(oy + entry.Y));
    return;
  }
  FGDIPRendering->DrawGPBitmapNoScale(&bitmap, TRectF{dx, dy, dx + bw, dy + bh}, TRectF{0, 0, bw, bh},
                                      kNearestNeighbor);
}

}  // namespace vx
