// `sh` and the shading dictionary drawn under the walk's CTM and the current clip: colour space,
// function, clip bounds, Background, Extend and Domain, then the axial, radial or mesh method.
#include <cmath>
#include <string>

#include "core/PDFObjects.h"
#include "render/ColorComponents.h"
#include "render/ShadingDraw.h"
#include "render/ShadingEntries.h"
#include "render/uColorSpaceManager.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

constexpr int32_t kInterpolationNearestNeighbor = 5;
constexpr int32_t kSmoothingNone = 3;

// Takes the sides in either order and rounds outward, so the result covers the whole input: L =
// 10.2 and R = 3.7 give x = 3 and r = 11, a width of 8.
TGPRect OutwardRect(double L, double T, double R, double B) {
  // Held inside the range where the rectangle's sides stay exact integers.
  auto clamp = [](double v) {
    constexpr double kMax = 1 << 24;
    // Infinities and NaN become 0 here, because converting them to int32_t would be undefined.
    // With both sides held to 16777216 either way, r - x stays within 33554432 and can't overflow.
    return std::isfinite(v) ? std::max(-kMax, std::min(kMax, v)) : 0.0;
  };
  const int32_t x = int32_t(std::floor(clamp(std::min(L, R)))), y = int32_t(std::floor(clamp(std::min(T, B))));
  const int32_t r = int32_t(std::ceil(clamp(std::max(L, R)))), b = int32_t(std::ceil(clamp(std::max(T, B))));
  return TGPRect(x, y, r - x, b - y);
}

}  // namespace

void TPostScriptRasterizer::PaintShading(TContentWalk& Walk, const AnsiString& Name) {
  if (FRasterizerMode != TRasterizerMode::rmRendering || !CanDraw(Walk) || !Walk.ResourcesDict) return;
  // A bare "/" names nothing. The slash is dropped for the lookup, as dictionary keys are held
  // without it.
  if (Name.size() < 2 || Name[0] != '/') return;
  TPDFDictionary* shadings = AsDictionary(Walk.ResourcesDict->FindValueByKeyName("Shading", true));
  TPDFObject* shading = shadings ? Dereference(shadings->FindValueByKeyName(std::string_view(Name).substr(1), true))
                                 : nullptr;
  // Mesh shadings (types 4 to 7) are streams.
  TPDFStream* mesh = AsStream(shading);
  // A stream keeps its entries in its own dictionary, so later code reads both forms alike; only
  // the mesh types need the stream itself.
  TPDFDictionary* dict = mesh ? mesh->Dictionary() : AsDictionary(shading);
  if (!dict) return;
  if (TransparencyInForce(Walk))
    PaintTransparent(Walk, ClipArea(), [&] { DrawShading(Walk, dict, mesh); });
  else
    DrawShading(Walk, dict, mesh);
}

// Tries the clip in force first, then the current path, then the whole canvas. It is more than a
// query: the second case changes the clip that later drawing meets.
TGPRect TPostScriptRasterizer::ShadingClipBounds() {
  TGDIPRendering& be = *FGDIPRendering;
  TRectF clip;
  if (be.GetCurrentClipRect(clip)) return OutwardRect(clip.Left, clip.Top, clip.Right, clip.Bottom);
  if (be.CurrentPath().GetPointCount() > 0) {
    // The path becomes the clip and stays so after the shading.
    const TGPRegion region(&be.CurrentPath());
    be.SetClippingRegion(region, gdip::CombineModeIntersect);
    // Read again after the intersection, so the bounds are those of the new clip. If there is
    // still none to report, the empty rectangle is returned.
    if (be.GetCurrentClipRect(clip)) return OutwardRect(clip.Left, clip.Top, clip.Right, clip.Bottom);
    return TGPRect();
  }
  // No clip and no path (a glyph procedure): the surface's bounds, and the clip stays as it is.
  double l = 0, t = 0, r = 0, b = 0;
  bool first = true;
  const std::pair<int32_t, int32_t> corners[] = {{0, 0}, {FCanvasWidth, 0}, {0, FCanvasHeight}, {FCanvasWidth, FCanvasHeight}};
  // All four corners are mapped, since under a rotation or skew two opposite ones don't give the
  // extremes. The first corner seeds all four sides; otherwise the initial zeros would stretch the
  // box to the origin.
  for (const auto& corner : corners) {
    TGPPointF p(float(corner.first), float(corner.second));
    be.TranslatePoint(p, false);
    if (first || p.X < l) l = p.X;
    if (first || p.X > r) r = p.X;
    if (first || p.Y < t) t = p.Y;
    if (first || p.Y > b) b = p.Y;
    first = false;
  }
  return OutwardRect(l, t, r, b);
}

void TPostScriptRasterizer::DrawShading(TContentWalk& Walk, TPDFDictionary* Shading, TPDFStream* Mesh) {
  TGDIPRendering& be = *FGDIPRendering;
  // Its destructor undoes the two modes set below on every way out, the early returns included.
  struct TRestore {
    TGDIPRendering& BE;
    ~TRestore() { BE.SetDefaultGPGraphicsConfiguration(); }
  } restore{be};
  if (!Shading) return;
  be.SetInterpolationMode(kInterpolationNearestNeighbor);
  be.SetSmoothingMode(kSmoothingNone);

  const int32_t type = Shading->FindValueByKeyNameInt("ShadingType", true, 0);
  TGenericColorSpace space{TPdfColorSpace::csUnknown, nullptr};
  TPDFObject* csEntry = Shading->FindValueByKeyName("ColorSpace", true);
  if (IsName(csEntry)) space = TColorSpaceManager::NameToGenericColorSpace(csEntry->StrValue());
  // An entry that is neither a known name nor an array leaves the space unknown; TShadingColor
  // then reports it and gives white.
  if (space.ColorSpace == TPdfColorSpace::csUnknown) {
    if (TPDFArray* array = AsArray(csEntry)) {
      // Found again by the shading: a page that paints it many times parses it once.
      const AnsiString key = "shading:" + std::to_string(reinterpret_cast<uintptr_t>(array));
      space = FColorSpaceManager->ParseColorSpaceArray(array, key);
    }
  }

  // Taken before anything is painted, as this call may turn the current path into the clip that
  // has to bound the Background fill and the shading.
  const TGPRect bounds = ShadingClipBounds();
  if (type >= 4 && type <= 7 && Mesh) {
    const uint8_t alpha = FGraphicsConfiguration.FillColor.Alpha;
    // The range 0 to 1 makes the mapping in GetShadingColor the identity, so a mesh parameter
    // reaches the function unchanged. This branch returns before Background, Extend and Domain are
    // read.
    TShadingColor colors(TShadingColor::MakeFunctions(Shading->FindValueByKeyName("Function", true)), space, 0, 1,
                         alpha);
    TShadingDraw draw{be, Shading, Walk.CTM, colors, bounds};
    DrawMeshShading(draw, type, Mesh->Unfilter(), space, alpha, be.GetTransformationMatrix());
    return;
  }
  if (type < 1 || type > 3) {
    // A missing ShadingType reads as 0 and is reported, and so is a mesh type whose shading is no
    // stream. Other numbers, such as 8, are passed over silently.
    if (type == 0 || (type >= 4 && type <= 7))
      ShowError("DrawShading Error: Type of shading not implemented.");
    return;
  }

  // Background: the current path is filled with it, and it stays the fill colour.
  if (TPDFArray* background = AsArray(Shading->FindValueByKeyName("Background", true))) {
    std::vector<float> values;
    for (int32_t i = 0; i < background->ItemCount() && i < 32; ++i) {
      TPDFObject* item = Dereference(background->GetArrayItem(i));
      // A non-number counts as 0 instead of being skipped, so the components after it keep their
      // positions.
      values.push_back(IsNumeric(item) ? item->NumValue() : 0.0f);
    }
    TGraphicsConfiguration& gc = FGraphicsConfiguration;
    gc.FillColorSpace = space;
    TARGBColorByte c = ColorFromComponents(space, values);
    // The conversion yields a colour with its own alpha; the alpha in force replaces it, and the
    // TShadingColor made below reads the same value.
    c.Alpha = gc.FillColor.Alpha;
    gc.FillColor = c;
    be.SetFillColor(c);
    be.FillPath();
  }

  if (type == 1) {
    TShadingColor colors(TShadingColor::MakeFunctions(Shading->FindValueByKeyName("Function", true)), space, 0, 1,
                         FGraphicsConfiguration.FillColor.Alpha);
    TShadingDraw draw{be, Shading, Walk.CTM, colors, bounds};
    DrawFunctionShading(draw, be.GetTransformationMatrix());
    return;
  }

  // The pair is taken whole or not at all: [true 1] leaves both ends unextended, because the
  // second item is no boolean.
  bool extend[2] = {false, false};
  if (TPDFArray* e = AsArray(Shading->FindValueByKeyName("Extend", true)); e && e->ItemCount() == 2) {
    TPDFObject* e0 = Dereference(e->GetArrayItem(0));
    TPDFObject* e1 = Dereference(e->GetArrayItem(1));
    if (IsBoolean(e0) && IsBoolean(e1)) {
      extend[0] = e0->BoolValue();
      extend[1] = e1->BoolValue();
    }
  }
  float domain[2] = {0, 1};
  // The result can be ignored: unless the entry holds exactly two numbers, the default 0 to 1
  // stays in place.
  ReadNumberArray(Shading, "Domain", domain, 2);

  TShadingColor colors(TShadingColor::MakeFunctions(Shading->FindValueByKeyName("Function", true)), space, domain[0],
                       domain[1], FGraphicsConfiguration.FillColor.Alpha);
  TShadingDraw draw{be, Shading, Walk.CTM, colors, bounds, extend[0], extend[1]};
  if (type == 2)
    DrawAxialShading(draw);
  else
    DrawRadialShading(draw);
}

}  // namespace vx
