// Drawing targets (bitmaps through a copy, device contexts) and the small value objects.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdiplus/GdiPlus.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;
using vxtest::kBlue;
using vxtest::kGreen;
using vxtest::kNone;
using vxtest::kRed;
using vxtest::kWhite;
using vxtest::Probe;

namespace {
class GdipTargets : public vxtest::GdipTest {};
}  // namespace

TEST_F(GdipTargets, TwentyFourBitTargetWritesBackOnLockAndKeepsDirectWrites) {
  Bitmap b(8, 4, PixelFormat24bppRGB);
  Graphics g(&b);
  ASSERT_EQ(g.GetLastStatus(), Ok);
  SolidBrush red{Color(kRed)}, blue{Color(kBlue)};
  ASSERT_EQ(g.FillRectangle(&red, 0, 0, 2, 4), Ok);
  EXPECT_EQ(b.Bits()[2], 0);  // still in the drawing copy

  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &d), Ok);
  auto* row = static_cast<uint8_t*>(d.Scan0);
  EXPECT_EQ(row[2], 255);  // written back before the lock
  EXPECT_EQ(row[3 * 3 + 2], 0);
  ASSERT_EQ(b.UnlockBits(&d), Ok);
  row[5 * 3 + 1] = 200;  // a direct write after the lock

  ASSERT_EQ(g.FillRectangle(&blue, 6, 0, 2, 4), Ok);
  ASSERT_EQ(g.Flush(), Ok);
  EXPECT_EQ(row[5 * 3 + 1], 200);  // the copy was reloaded, not written over the direct write
  EXPECT_EQ(row[6 * 3 + 0], 255);
  EXPECT_EQ(Probe(b, 0, 3), kRed);
}

TEST_F(GdipTargets, ArgbTargetKeepsUntouchedPixelsExact) {
  Bitmap b(4, 1, PixelFormat32bppARGB);
  ASSERT_EQ(b.SetPixel(0, 0, Color(1, 200, 100, 50)), Ok);  // premultiplying would lose it
  ASSERT_EQ(b.SetPixel(1, 0, Color(128, 10, 20, 30)), Ok);
  {
    Graphics g(&b);
    SolidBrush red{Color(kRed)};
    g.FillRectangle(&red, 3, 0, 1, 1);
  }
  EXPECT_EQ(Probe(b, 0, 0), Color::MakeARGB(1, 200, 100, 50));
  EXPECT_EQ(Probe(b, 1, 0), Color::MakeARGB(128, 10, 20, 30));
  EXPECT_EQ(Probe(b, 3, 0), kRed);
}

TEST_F(GdipTargets, BitmapDrawnWhileItsGraphicsIsOpenShowsTheDrawing) {
  Bitmap src(2, 2, PixelFormat24bppRGB);
  Graphics gs(&src);
  gs.Clear(Color(kGreen));
  Bitmap dst(2, 2, PixelFormat32bppPARGB);
  Graphics gd(&dst);
  ASSERT_EQ(gd.DrawImage(&src, RectF(0, 0, 2, 2), 0, 0, 2, 2, UnitPixel), Ok);
  EXPECT_EQ(Probe(dst, 1, 1), kGreen);
}

TEST_F(GdipTargets, BufferDeviceContextsAndBitBlt) {
  std::vector<uint32_t> host(8 * 4, 0);
  HDC dc = CreateDCForBuffer(host.data(), 8, 4, 32);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(CreateDCForBuffer(host.data(), 8, 4, 30), nullptr);  // stride not a multiple of 4
  {
    Graphics g(dc);
    ASSERT_EQ(g.GetLastStatus(), Ok);
    SolidBrush red{Color(kRed)};
    ASSERT_EQ(g.FillRectangle(&red, 0, 0, 2, 4), Ok);
  }
  EXPECT_EQ(host[0], kRed);
  EXPECT_EQ(host[2], 0u);

  // A backdrop copy: from the host's pixels into a 24 bpp bitmap through its graphics' DC.
  Bitmap backdrop(4, 4, PixelFormat24bppRGB);
  Graphics g(&backdrop);
  g.Clear(Color(kWhite));
  HDC target = g.GetHDC();
  ASSERT_NE(target, nullptr);
  SolidBrush blue{Color(kBlue)};
  EXPECT_EQ(g.FillRectangle(&blue, 0, 0, 1, 1), ObjectBusy);
  EXPECT_TRUE(BitBlt(target, 1, 1, 3, 3, dc, 0, 0, SRCCOPY));  // cut to the bitmap
  EXPECT_FALSE(BitBlt(target, 0, 0, 1, 1, dc, 0, 0, 0x00EE0086));
  ASSERT_EQ(g.ReleaseHDC(target), Ok);
  ASSERT_EQ(g.FillRectangle(&blue, 3, 3, 1, 1), Ok);
  ASSERT_EQ(g.Flush(), Ok);
  EXPECT_EQ(Probe(backdrop, 0, 0), kWhite);
  EXPECT_EQ(Probe(backdrop, 1, 1), kRed);
  EXPECT_EQ(Probe(backdrop, 2, 3), kRed);
  EXPECT_EQ(Probe(backdrop, 3, 1), vxtest::kBlack);  // the host's unpainted pixels are transparent black
  EXPECT_EQ(Probe(backdrop, 3, 3), kBlue);            // drawn after the copy

  // And back: a bitmap DC as source, negative offsets cut.
  HDC bdc = CreateDCForBitmap(&backdrop);
  g.Flush();
  EXPECT_TRUE(BitBlt(dc, -1, -1, 8, 8, bdc, 0, 0, SRCCOPY));
  EXPECT_EQ(host[0], kRed);              // backdrop (1, 1)
  EXPECT_EQ(host[2], vxtest::kBlack);    // backdrop (3, 1)
  EXPECT_EQ(host[2 * 8 + 2], kBlue);     // backdrop (3, 3)
  EXPECT_EQ(host[3], 0u);                // beyond the copied block
  EXPECT_TRUE(DeleteDC(bdc));
  EXPECT_TRUE(DeleteDC(dc));
  EXPECT_FALSE(DeleteDC(nullptr));
  // Freed or foreign handles are refused, not followed.
  EXPECT_FALSE(DeleteDC(dc));
  EXPECT_FALSE(BitBlt(dc, 0, 0, 1, 1, dc, 0, 0, SRCCOPY));
  EXPECT_FALSE(Graphics(dc).IsValid());
  DeviceContext fake;
  EXPECT_FALSE(DeleteDC(&fake));
  EXPECT_EQ(Graphics(&fake).GetLastStatus(), InvalidParameter);
}

TEST_F(GdipTargets, TheScreenDeviceContextHasNoPixels) {
  HDC screen = GetDC(nullptr);
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSX), 96);
  EXPECT_EQ(GetDeviceCaps(screen, LOGPIXELSY), 96);
  EXPECT_EQ(GetDeviceCaps(screen, HORZRES), kScreenWidth);
  EXPECT_FALSE(DeleteDC(screen));
  Graphics g(screen);
  ASSERT_EQ(g.GetLastStatus(), Ok);
  SolidBrush red{Color(kRed)};
  EXPECT_EQ(g.FillRectangle(&red, 0, 0, 10, 10), Ok);
  EXPECT_FALSE(g.IsVisible(PointF(1, 1)));
  Bitmap b(2, 2, PixelFormat24bppRGB);
  HDC bdc = CreateDCForBitmap(&b);
  EXPECT_FALSE(BitBlt(screen, 0, 0, 2, 2, bdc, 0, 0, SRCCOPY));
  EXPECT_FALSE(BitBlt(bdc, 0, 0, 2, 2, screen, 0, 0, SRCCOPY));
  DeleteDC(bdc);
  EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
}

TEST_F(GdipTargets, MetafileDeviceContextTakesABlockAndGivesItBack) {
  Metafile mf(nullptr, RectF(0, 0, 4, 4), MetafileFrameUnitPixel);
  Bitmap src(4, 4, PixelFormat24bppRGB);
  {
    Graphics gs(&src);
    gs.Clear(Color(kGreen));
  }
  HDC mdc = CreateDCForMetafile(&mf);
  HDC sdc = CreateDCForBitmap(&src);
  EXPECT_TRUE(BitBlt(mdc, 1, 1, 2, 2, sdc, 0, 0, SRCCOPY));
  Bitmap out(4, 4, PixelFormat32bppPARGB);
  HDC odc = CreateDCForBitmap(&out);
  EXPECT_TRUE(BitBlt(odc, 0, 0, 4, 4, mdc, 0, 0, SRCCOPY));
  EXPECT_EQ(Probe(out, 0, 0), kNone);
  EXPECT_EQ(Probe(out, 2, 2), kGreen);
  DeleteDC(mdc);
  DeleteDC(sdc);
  DeleteDC(odc);
}

TEST(GdipPath, FiguresJoinCloseAndReset) {
  GraphicsPath p(FillModeWinding);
  p.AddLine(0, 0, 10, 0);
  p.AddLine(10, 5, 20, 5);  // joined by a line from (10, 0)
  ASSERT_EQ(p.GetPointCount(), 4);
  EXPECT_EQ(p.Types()[0], PathPointTypeStart);
  EXPECT_EQ(p.Types()[2], PathPointTypeLine);
  p.AddLine(20, 5, 30, 5);  // continues without a duplicate point
  EXPECT_EQ(p.GetPointCount(), 5);
  p.CloseFigure();
  p.AddBezier(0, 0, 1, 1, 2, 1, 3, 0);  // a new figure after a close
  EXPECT_EQ(p.Types()[5], PathPointTypeStart);
  EXPECT_EQ(p.Types()[4] & PathPointTypeCloseSubpath, PathPointTypeCloseSubpath);
  p.StartFigure();
  p.AddLine(5, 5, 6, 6);
  p.CloseAllFigures();
  EXPECT_EQ(p.Types()[8] & PathPointTypeCloseSubpath, PathPointTypeCloseSubpath);
  EXPECT_EQ(p.Types().back() & PathPointTypeCloseSubpath, PathPointTypeCloseSubpath);

  auto copy = p.Clone();
  EXPECT_EQ(copy->GetPointCount(), p.GetPointCount());
  EXPECT_EQ(copy->GetFillMode(), FillModeWinding);
  p.Reset();
  EXPECT_EQ(p.GetPointCount(), 0);
  EXPECT_EQ(p.GetFillMode(), FillModeAlternate);
  EXPECT_EQ(copy->GetPointCount(), 11);

  GraphicsPath e;
  e.AddEllipse(0, 0, 20, 10);
  EXPECT_EQ(e.GetPointCount(), 13);
  RectF b;
  e.GetBounds(&b);
  EXPECT_FLOAT_EQ(b.Width, 20);
  EXPECT_FLOAT_EQ(b.Height, 10);
  GraphicsPath r;
  r.AddRectangle(RectF(10, 10, -5, 0));  // kept: a stroke of it is a line
  EXPECT_EQ(r.GetPointCount(), 4);
  EXPECT_EQ(r.SetFillMode(FillMode(7)), InvalidParameter);
}

TEST(GdipMatrix, OrderRotationAndInversion) {
  Matrix m;
  m.Translate(10, 0);
  m.Scale(2, 2);                       // prepended: scale first
  PointF p(1, 1);
  m.TransformPoints(&p);
  EXPECT_FLOAT_EQ(p.X, 12);
  EXPECT_FLOAT_EQ(p.Y, 2);
  Matrix n;
  n.Translate(10, 0);
  n.Scale(2, 2, MatrixOrderAppend);    // appended: translate first
  p = PointF(1, 1);
  n.TransformPoints(&p);
  EXPECT_FLOAT_EQ(p.X, 22);
  Matrix r;
  r.Rotate(90);
  float e[6];
  r.GetElements(e);
  EXPECT_EQ(e[0], 0.0f);  // exact at quarter turns
  EXPECT_EQ(e[1], 1.0f);
  EXPECT_EQ(e[2], -1.0f);
  ASSERT_EQ(m.Invert(), Ok);
  p = PointF(12, 2);
  m.TransformPoints(&p);
  EXPECT_FLOAT_EQ(p.X, 1);
  Matrix singular(1, 2, 2, 4, 5, 6);
  EXPECT_FALSE(singular.IsInvertible());
  EXPECT_EQ(singular.Invert(), InvalidParameter);
  float after[6];
  singular.GetElements(after);
  EXPECT_EQ(after[1], 2.0f);  // unchanged
}

TEST(GdipRegion, InfiniteEmptyBoundsAndVisibility) {
  Region inf;
  EXPECT_TRUE(inf.IsInfinite());
  RectF b;
  inf.GetBounds(&b);
  EXPECT_EQ(b.X, -4194304.0f);
  EXPECT_EQ(b.Width, 8388608.0f);
  EXPECT_TRUE(inf.IsVisible(PointF(1e6f, -1e6f)));

  GraphicsPath tri;
  const PointF pts[3] = {PointF(0, 0), PointF(10, 0), PointF(0, 10)};
  tri.AddPolygon(pts, 3);
  Region r(&tri);
  EXPECT_FALSE(r.IsInfinite());
  EXPECT_TRUE(r.IsVisible(PointF(2, 2)));
  EXPECT_FALSE(r.IsVisible(PointF(8, 8)));
  ASSERT_EQ(r.Intersect(RectF(5, -5, 20, 20)), Ok);
  EXPECT_FALSE(r.IsVisible(PointF(2, 2)));
  EXPECT_TRUE(r.IsVisible(PointF(6, 1)));
  EXPECT_TRUE(r.IsVisible(RectF(5, 0, 1, 1)));
  EXPECT_FALSE(r.IsVisible(RectF(11, 0, 1, 1)));
  Rect ib;
  ASSERT_EQ(r.GetBounds(&ib), Ok);
  EXPECT_EQ(ib.X, 5);
  EXPECT_EQ(ib.Width, 5);
  EXPECT_EQ(ib.Height, 10);

  Region copy = r;  // a snapshot: later changes of `r` leave it alone
  r.MakeEmpty();
  EXPECT_TRUE(r.IsEmpty());
  EXPECT_FALSE(r.IsVisible(PointF(6, 1)));
  EXPECT_TRUE(copy.IsVisible(PointF(6, 1)));
  r.MakeInfinite();
  ASSERT_EQ(r.Intersect(&copy), Ok);
  EXPECT_TRUE(r.IsVisible(PointF(6, 1)));
  EXPECT_EQ(r.Exclude(&copy), NotImplemented);
}
