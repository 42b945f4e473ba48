#include "render/TilePainting.h"

#include <algorithm>
#include <cmath>

#include "render/TileSampling.h"
#include "render/uGDIPDrawing.h"

namespace vx {
namespace {

constexpr int32_t kInterpolationNearestNeighbor = 5;
// Fills are sampled or composed in bands of about this many pixels.
constexpr int64_t kBandPixels = int64_t(1) << 16;

gdip::Matrix ToGPMatrix(const TPDFMatrix& M) { return gdip::Matrix(M.a, M.b, M.c, M.d, M.e, M.f); }

// Tile pixels map onto device pixels one to one (up to a flip).
bool MeetsDeviceGrid(const TPDFMatrix& TileToDevice) {
  auto unit = [](float v) { return std::abs(std::abs(v) - 1.0f) < 1e-3f; };
  auto zero = [](float v) { return std::abs(v) < 1e-3f; };
  const TPDFMatrix& t = TileToDevice;
  return (unit(t.a) && unit(t.d) && zero(t.b) && zero(t.c)) || (unit(t.b) && unit(t.c) && zero(t.a) && zero(t.d));
}

bool FillWithBrush(TGDIPRendering& BE, gdip::Image& Image, const TPDFMatrix& ImageToWorld, const TGPGraphicsPath& Path,
                   int32_t Interpolation) {
  gdip::TextureBrush brush(&Image, gdip::WrapModeTile);
  const gdip::Matrix place = ToGPMatrix(ImageToWorld);
  if (brush.GetLastStatus() != gdip::Ok || brush.SetTransform(&place) != gdip::Ok) return false;
  BE.SetInterpolationMode(Interpolation);
  BE.FillPath(brush, Path);
  BE.SetInterpolationMode(gdip::InterpolationModeDefault);
  return true;
}

}  // namespace

gdip::Rect PaintedArea(TGDIPRendering& BE, const TGPGraphicsPath& Path, double Reach) {
  const TPDFMatrix Device = BE.GetTransformationMatrix();
  gdip::RectF path;
  const gdip::Matrix toDevice = ToGPMatrix(Device);
  if (Path.GetBounds(&path, &toDevice) != gdip::Ok) return {};
  double l = path.X - Reach, t = path.Y - Reach, r = double(path.X) + path.Width + Reach,
         b = double(path.Y) + path.Height + Reach;
  TRectF clip;
  if (BE.GetCurrentClipRect(clip)) {
    double cl = 1e300, ct = 1e300, cr = -1e300, cb = -1e300;
    for (const TPointF& corner : {TPointF{clip.Left, clip.Top}, TPointF{clip.Right, clip.Top},
                                  TPointF{clip.Left, clip.Bottom}, TPointF{clip.Right, clip.Bottom}}) {
      const TPointF p = TransformPoint(Device, corner);
      cl = std::min(cl, double(p.X));
      cr = std::max(cr, double(p.X));
      ct = std::min(ct, double(p.Y));
      cb = std::max(cb, double(p.Y));
    }
    l = std::max(l, cl);
    t = std::max(t, ct);
    r = std::min(r, cr);
    b = std::min(b, cb);
  }
  if (!(r > l) || !(b > t) || !std::isfinite(r - l) || !std::isfinite(b - t)) return {};
  constexpr double kMax = 1 << 24;
  const double x0 = std::floor(std::max(-kMax, l)), y0 = std::floor(std::max(-kMax, t));
  const double x1 = std::ceil(std::min(kMax, r)), y1 = std::ceil(std::min(kMax, b));
  return gdip::Rect(int32_t(x0), int32_t(y0), int32_t(x1 - x0), int32_t(y1 - y0));
}

bool InvertMatrix(const TPDFMatrix& M, TPDFMatrix& Result) {
  const double det = double(M.a) * M.d - double(M.b) * M.c;
  if (det == 0 || !std::isfinite(det)) return false;
  const double a = M.d / det, b = -M.b / det, c = -M.c / det, d = M.a / det;
  Result = MakeMatrix(float(a), float(b), float(c), float(d), float(-(M.e * a + M.f * c)), float(-(M.e * b + M.f * d)));
  return true;
}

namespace {

// Draws the device pixels of Area through Path as a clip (the painting operator restores the
// clip), in bands of rows that Fill writes into one small bitmap that stays in cache.
template <typename TFill>
bool DrawBands(TGDIPRendering& BE, const TGPGraphicsPath& Path, const gdip::Rect& Area, TFill Fill) {
  const int32_t rows = int32_t(std::clamp<int64_t>(kBandPixels / Area.Width, 1, Area.Height));
  gdip::Bitmap band(Area.Width, rows, gdip::PixelFormat32bppPARGB);
  if (band.GetLastStatus() != gdip::Ok || band.GetWidth() != uint32_t(Area.Width)) return false;
  const TGPRegion region(&Path);
  BE.SetClippingRegion(region, gdip::CombineModeIntersect);
  const float x = float(Area.X), w = float(Area.Width);
  for (int32_t top = 0; top < Area.Height; top += rows) {
    const gdip::Rect part(Area.X, Area.Y + top, Area.Width, std::min(rows, Area.Height - top));
    if (!Fill(part, band)) continue;
    const float y = float(part.Y), h = float(part.Height);
    BE.DrawGPBitmapNoScale(&band, TRectF{x, y, x + w, y + h}, TRectF{0, 0, w, h}, kInterpolationNearestNeighbor);
  }
  return true;
}

}  // namespace

bool FillWithTile(TGDIPRendering& BE, const TTile& Tile, const TGPGraphicsPath& Path) {
  if (!Tile.Bitmap) return false;
  if (Tile.Copied) {
    const gdip::Rect area = PaintedArea(BE, Path);
    if (area.Width <= 0 || area.Height <= 0) return true;
    if (int64_t(area.Width) * area.Height > kMaxComposedPixels) return false;
    return DrawBands(BE, Path, area, [&](const gdip::Rect& Part, gdip::Bitmap& Band) {
      return ComposeCopies(*Tile.Bitmap, Tile.Copies, Part, Band);
    });
  }
  const TPDFMatrix device = BE.GetTransformationMatrix();
  const TPDFMatrix tileToDevice = MultiplyMatrix(Tile.TileToWorld, device);
  if (MeetsDeviceGrid(tileToDevice))
    return FillWithBrush(BE, *Tile.Bitmap, Tile.TileToWorld, Path, kInterpolationNearestNeighbor);
  // A scaled lattice, or a turned one of tiny cells: the drawing layer would resample the tile at
  // every pixel of every fill; sampling the painted area once and filling pixel for pixel is far
  // cheaper.
  const gdip::Rect area = PaintedArea(BE, Path);
  if (area.Width <= 0 || area.Height <= 0) return true;
  TPDFMatrix deviceToTile;
  if (int64_t(area.Width) * area.Height <= kMaxComposedPixels && InvertMatrix(tileToDevice, deviceToTile) &&
      DrawBands(BE, Path, area, [&](const gdip::Rect& Part, gdip::Bitmap& Band) {
        return SampleTileRows(*Tile.Bitmap, deviceToTile, Part, Band);
      }))
    return true;
  return FillWithBrush(BE, *Tile.Bitmap, Tile.TileToWorld, Path, gdip::InterpolationModeBilinear);
}

void AddDeviceArea(TGDIPRendering& BE, const gdip::Rect& Area, const TPDFMatrix& WorldFromDevice) {
  const float x0 = float(Area.X), y0 = float(Area.Y), x1 = x0 + float(Area.Width), y1 = y0 + float(Area.Height);
  const TPointF corners[] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  for (int32_t i = 0; i < 4; ++i) {
    const TPointF p = TransformPoint(WorldFromDevice, corners[i]);
    if (i == 0)
      BE.BeginSubPath(p.X, p.Y);
    else
      BE.AddLineToPath(p.X, p.Y);
  }
  BE.ClosePath();
}

void StrokeWithDeviceImage(TGDIPRendering& BE, gdip::Bitmap& Bitmap, const gdip::Rect& Area,
                           const TPDFMatrix& PenMatrix) {
  TPDFMatrix worldFromDevice;
  if (!InvertMatrix(BE.GetTransformationMatrix(), worldFromDevice)) return;
  gdip::TextureBrush brush(&Bitmap, gdip::WrapModeClamp);
  const gdip::Matrix place =
      ToGPMatrix(MultiplyMatrix(MakeMatrix(1, 0, 0, 1, float(Area.X), float(Area.Y)), worldFromDevice));
  if (brush.GetLastStatus() != gdip::Ok || brush.SetTransform(&place) != gdip::Ok) return;
  BE.SetInterpolationMode(kInterpolationNearestNeighbor);
  BE.SetStrokeBrush(&brush);
  BE.StrokePath(PenMatrix);
  BE.SetStrokeBrush(nullptr);
  BE.SetInterpolationMode(gdip::InterpolationModeDefault);
}

bool StrokeWithTile(TGDIPRendering& BE, const TTile& Tile, const TPDFMatrix& PenMatrix, double Reach) {
  if (!Tile.Bitmap) return false;
  if (Tile.Copied) {
    const gdip::Rect area = PaintedArea(BE, BE.CurrentPath(), Reach);
    if (area.Width <= 0 || area.Height <= 0) return true;
    if (int64_t(area.Width) * area.Height > kMaxComposedPixels) return false;
    gdip::Bitmap pixels(area.Width, area.Height, gdip::PixelFormat32bppPARGB);
    if (pixels.GetLastStatus() == gdip::Ok && pixels.GetWidth() == uint32_t(area.Width) &&
        ComposeCopies(*Tile.Bitmap, Tile.Copies, area, pixels))
      StrokeWithDeviceImage(BE, pixels, area, PenMatrix);
    return true;
  }
  const TPDFMatrix tileToDevice = MultiplyMatrix(Tile.TileToWorld, BE.GetTransformationMatrix());
  const bool aligned = MeetsDeviceGrid(tileToDevice);
  TPDFMatrix deviceToTile;
  if (!aligned && InvertMatrix(tileToDevice, deviceToTile)) {
    const gdip::Rect area = PaintedArea(BE, BE.CurrentPath(), Reach);
    if (area.Width <= 0 || area.Height <= 0) return true;
    if (int64_t(area.Width) * area.Height <= kMaxComposedPixels) {
      if (std::unique_ptr<gdip::Bitmap> sampled = SampleTileArea(*Tile.Bitmap, deviceToTile, area)) {
        StrokeWithDeviceImage(BE, *sampled, area, PenMatrix);
        return true;
      }
    }
  }
  gdip::TextureBrush brush(Tile.Bitmap.get(), gdip::WrapModeTile);
  const gdip::Matrix place = ToGPMatrix(Tile.TileToWorld);
  if (brush.GetLastStatus() != gdip::Ok || brush.SetTransform(&place) != gdip::Ok) return false;
  BE.SetInterpolationMode(aligned ? kInterpolationNearestNeighbor : gdip::InterpolationModeBilinear);
  BE.SetStrokeBrush(&brush);
  BE.StrokePath(PenMatrix);
  BE.SetStrokeBrush(nullptr);
  BE.SetInterpolationMode(gdip::InterpolationModeDefault);
  return true;
}

}  // namespace vx
