#include "render/TileCopies.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vx {
namespace {

// S over D for premultiplied ARGB.
inline uint32_t Over(uint32_t S, uint32_t D) {
  const uint32_t keep = 255 - (S >> 24);
  uint32_t rb = (D & 0xff00ff) * keep + 0x800080;
  rb = ((rb + ((rb >> 8) & 0xff00ff)) >> 8) & 0xff00ff;
  uint32_t ag = ((D >> 8) & 0xff00ff) * keep + 0x800080;
  ag = (ag + ((ag >> 8) & 0xff00ff)) & 0xff00ff00;
  return S + (rb | ag);
}

// The i for which Low < C + i * S < High, as [First, Last]; empty when First > Last.
void StepRange(double C, double S, double Low, double High, double& First, double& Last) {
  if (std::abs(S) < 1e-9) {
    if (!(C > Low && C < High)) First = 1, Last = 0;
    return;
  }
  double a = (Low - C) / S, b = (High - C) / S;
  if (a > b) std::swap(a, b);
  First = std::max(First, std::floor(a));
  Last = std::min(Last, std::ceil(b));
}

}  // namespace

bool ComposeCopies(gdip::Bitmap& Cell, const TTileCopies& L, const gdip::Rect& Area, gdip::Bitmap& Out) {
  const int32_t cw = int32_t(Cell.GetWidth()), ch = int32_t(Cell.GetHeight());
  if (cw < 1 || ch < 1 || Area.Width < 1 || Area.Height < 1 || int64_t(Out.GetWidth()) < Area.Width ||
      int64_t(Out.GetHeight()) < Area.Height)
    return false;
  const double det = L.Step1X * L.Step2Y - L.Step1Y * L.Step2X;
  if (!std::isfinite(det) || std::abs(det) < 1e-6) return false;
  // The copies whose bitmap can meet the area: top-left corners within it grown by the bitmap's
  // size and a pixel of rounding. j over the lattice box of that region, i exactly for each j.
  const double x0 = double(Area.X) - cw - 1 - double(L.Left) - L.OriginX;
  const double x1 = double(Area.X) + Area.Width + 1 - double(L.Left) - L.OriginX;
  const double y0 = double(Area.Y) - ch - 1 - double(L.Top) - L.OriginY;
  const double y1 = double(Area.Y) + Area.Height + 1 - double(L.Top) - L.OriginY;
  double jMin = 1e300, jMax = -1e300;
  for (const double x : {x0, x1})
    for (const double y : {y0, y1}) {
      const double j = (L.Step1X * y - L.Step1Y * x) / det;
      jMin = std::min(jMin, j);
      jMax = std::max(jMax, j);
    }
  jMin = std::floor(jMin);
  jMax = std::ceil(jMax);
  if (!(jMax - jMin < double(kMaxTileCopies))) return false;

  gdip::BitmapData src, dst;
  const gdip::Rect all(0, 0, cw, ch), part(0, 0, Area.Width, Area.Height);
  if (Cell.LockBits(&all, gdip::ImageLockModeRead, gdip::PixelFormat32bppPARGB, &src) != gdip::Ok) return false;
  if (Out.LockBits(&part, gdip::ImageLockModeWrite, gdip::PixelFormat32bppPARGB, &dst) != gdip::Ok) {
    Cell.UnlockBits(&src);
    return false;
  }
  for (int32_t y = 0; y < Area.Height; ++y)
    std::memset(static_cast<uint8_t*>(dst.Scan0) + ptrdiff_t(y) * dst.Stride, 0, size_t(Area.Width) * 4);
  int64_t visited = 0;
  bool ok = true;
  for (double j = jMin; j <= jMax && ok; ++j) {
    double iFirst = -1e300, iLast = 1e300;
    StepRange(j * L.Step2X, L.Step1X, x0, x1, iFirst, iLast);
    StepRange(j * L.Step2Y, L.Step1Y, y0, y1, iFirst, iLast);
    if (iFirst > iLast) continue;
    if (iLast - iFirst > double(kMaxTileCopies) || (visited += int64_t(iLast - iFirst) + 1) > kMaxTileCopies) {
      ok = false;
      break;
    }
    for (double i = iFirst; i <= iLast; ++i) {
      // The copy's top-left corner relative to the area.
      const int64_t px = int64_t(std::floor(L.OriginX + i * L.Step1X + j * L.Step2X)) + L.Left - Area.X;
      const int64_t py = int64_t(std::floor(L.OriginY + i * L.Step1Y + j * L.Step2Y)) + L.Top - Area.Y;
      const int64_t left = std::max<int64_t>(0, px), right = std::min<int64_t>(Area.Width, px + cw);
      const int64_t top = std::max<int64_t>(0, py), bottom = std::min<int64_t>(Area.Height, py + ch);
      for (int64_t y = top; y < bottom; ++y) {
        const uint32_t* s = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(src.Scan0) +
                                                              ptrdiff_t(y - py) * src.Stride);
        uint32_t* d = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(dst.Scan0) + ptrdiff_t(y) * dst.Stride);
        for (int64_t x = left; x < right; ++x) {
          const uint32_t c = s[x - px];
          const uint32_t a = c >> 24;
          if (a == 255)
            d[x] = c;
          else if (c != 0)
            d[x] = Over(c, d[x]);
        }
      }
    }
  }
  Out.UnlockBits(&dst);
  Cell.UnlockBits(&src);
  return ok;
}

}  // namespace vx
