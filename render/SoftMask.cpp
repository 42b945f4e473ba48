// Soft masks of the graphics state: the mask group drawn once for the whole canvas in the space
// the mask was set in, over its backdrop colour. /TR is not applied (as mutool draws them).
#include "render/SoftMask.h"

#include <algorithm>
#include <cmath>

#include "core/PDFDocument.h"
#include "platform/gdiplus/GdiPlus.h"
#include "render/uGDIPDrawing.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

uint8_t ByteOf(float V) { return uint8_t(std::lround(std::clamp(V, 0.0f, 1.0f) * 255.0f)); }

// The backdrop colour /BC (in the mask group's colour space, by its number of components) as
// R, G, B; black when absent.
void GroundOf(TPDFDictionary* Mask, uint8_t Ground[3]) {
  Ground[0] = Ground[1] = Ground[2] = 0;
  TPDFArray* bc = AsArray(Mask->FindValueByKeyName("BC", true));
  if (!bc) return;
  float v[4] = {0, 0, 0, 0};
  const int32_t n = bc->ItemCount();
  for (int32_t i = 0; i < std::min(n, 4); ++i) {
    TPDFObject* item = Dereference(bc->GetArrayItem(i));
    v[i] = IsNumeric(item) ? std::clamp(item->NumValue(), 0.0f, 1.0f) : 0.0f;
  }
  float rgb[3];
  if (n == 1) {
    rgb[0] = rgb[1] = rgb[2] = v[0];
  } else if (n == 4) {
    for (int i = 0; i < 3; ++i) rgb[i] = (1 - v[i]) * (1 - v[3]);
  } else {
    std::copy(v, v + 3, rgb);
  }
  for (int i = 0; i < 3; ++i) Ground[i] = ByteOf(rgb[i]);
}

void FillPlane(const TPixelPlane& P, uint8_t Value) {
  for (int32_t y = 0; y < P.Height; ++y) {
    uint8_t* row = P.Row(y);
    for (int32_t x = 0; x < P.Width; ++x, row += 4) row[0] = row[1] = row[2] = Value, row[3] = 255;
  }
}

}  // namespace

TSoftMaskImage::TSoftMaskImage() = default;
TSoftMaskImage::~TSoftMaskImage() = default;

std::shared_ptr<const TSoftMaskImage> TPostScriptRasterizer::SoftMaskImage(TContentWalk& Walk, TPDFDictionary* Mask,
                                                                         const TPDFMatrix& MaskCTM) {
  // A mask without a group to draw masks nothing (as mutool reads it).
  TPDFStream* group = Mask ? AsStream(Mask->FindValueByKeyName("G", true)) : nullptr;
  if (!group || !group->Dictionary() || !FGDIPRendering) return nullptr;
  const TPDFMatrix device = FGDIPRendering->GetTransformationMatrix();
  const int32_t w = std::max(FCanvasWidth, 0), h = std::max(FCanvasHeight, 0);
  if (const auto& c = FSoftMaskCache;
      c && c->Dict == Mask && c->MaskCTM == MaskCTM && c->Device == device && c->Width == w && c->Height == h)
    return c;
  if (w == 0 || h == 0) return nullptr;
  const int64_t bytes = int64_t(w) * h * 4;
  if (FGroupBytes + bytes > MaxGroupBytes) {
    ShowError("Transparency groups beyond the memory bound: group skipped");
    return nullptr;
  }
  auto image = std::make_shared<TSoftMaskImage>();
  image->Dict = Mask;
  image->MaskCTM = MaskCTM;
  image->Device = device;
  image->Width = w;
  image->Height = h;
  image->Bitmap = std::make_unique<gdip::Bitmap>(w, h, gdip::PixelFormat32bppPARGB);
  if (!image->Bitmap->IsValid()) return nullptr;
  image->Plane = TPixelPlane{image->Bitmap->Bits(), image->Bitmap->Stride(), w, h};

  TPDFObject* s = Mask->FindValueByKeyName("S", true);
  const bool alpha = IsName(s) && s->StrValue() == "Alpha";
  uint8_t ground[3] = {0, 0, 0};
  if (!alpha) GroundOf(Mask, ground);
  // Outside the mask group's box the mask is its backdrop.
  FillPlane(image->Plane, uint8_t((ground[0] + ground[1] + ground[2]) / 3));

  TPDFMatrix groupCTM = MaskCTM;
  TPDFMatrix m;
  if (ArrayToMatrix(group->Dictionary()->FindValueByKeyName("Matrix", true), m))
    groupCTM = MultiplyMatrix(m, MaskCTM);
  gdip::Rect area;
  FGroupBytes += bytes;
  std::unique_ptr<gdip::Bitmap> drawn;
  if (GroupArea(groupCTM, group->Dictionary(), area, false)) {
    TFlagScope plain(FKnockout, false);
    drawn = RenderLayer(area, false, false, [&] {
      // The mask's content starts without transparency of its own.
      PushGraphicsConfiguration(Walk);
      TGraphicsConfiguration& gc = FGraphicsConfiguration;
      gc.SMask = nullptr;
      gc.BlendMode = "Normal";
      gc.FillColor.Alpha = 255;
      gc.StrokeColor.Alpha = 255;
      ClipToBBox(group->Dictionary(), groupCTM);
      ProcessPDFObject(group, groupCTM, false, Walk.Type3CharProcsStream);
      PopGraphicsConfiguration(Walk);
    });
  }
  FGroupBytes -= bytes;
  if (drawn) {
    const TPixelPlane source{drawn->Bits(), drawn->Stride(), area.Width, area.Height};
    const TPixelPlane dest = image->View(area.X, area.Y, area.Width, area.Height);
    if (alpha)
      BuildPaintMask(source, dest);
    else
      BuildLuminosityMask(source, dest, ground);
  }
  FSoftMaskCache = image;
  return image;
}

}  // namespace vx
