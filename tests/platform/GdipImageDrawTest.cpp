#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>

#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/ImageSource.h"
#include "tests/platform/GdipProbe.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;
using vxtest::kBlack;
using vxtest::kBlue;
using vxtest::kGreen;
using vxtest::kNone;
using vxtest::kRed;
using vxtest::kWhite;
using vxtest::Near;
using vxtest::Probe;

namespace {

using GdipImage = vxtest::GdipCanvasTest;

// A bitmap of straight ARGB colours, row by row.
std::unique_ptr<Bitmap> MakeImage(int w, int h, std::initializer_list<ARGB> px, PixelFormat f = PixelFormat32bppARGB) {
  auto b = std::make_unique<Bitmap>(w, h, f);
  int i = 0;
  for (ARGB c : px) {
    b->SetPixel(i % w, i / w, Color(c));
    ++i;
  }
  return b;
}

ColorMatrix Identity() {
  ColorMatrix m{};
  for (int i = 0; i < 5; ++i) m.m[i][i] = 1;
  return m;
}

}  // namespace

TEST_F(GdipImage, LinearGradientColoursAtQuarterHalfAndThreeQuarters) {
  Make(100, 2);
  LinearGradientBrush ramp(PointF(0, 0), PointF(100, 0), Color(kBlack), Color(kWhite));
  ASSERT_EQ(ramp.GetLastStatus(), Ok);
  ASSERT_EQ(g->FillRectangle(&ramp, 0, 0, 100, 2), Ok);
  // Sampled at pixel centres: t = 0.255, 0.505, 0.755.
  EXPECT_TRUE(Near(Probe(*bmp, 25, 1), 0xFF414141, 2));
  EXPECT_TRUE(Near(Probe(*bmp, 50, 1), 0xFF818181, 2));
  EXPECT_TRUE(Near(Probe(*bmp, 75, 1), 0xFFC0C0C0, 2));

  Make(100, 2);
  LinearGradientBrush preset(PointF(0, 0), PointF(100, 0), Color(kBlack), Color(kBlack));
  const Color colors[3] = {Color(kRed), Color(kGreen), Color(kBlue)};
  const float positions[3] = {0, 0.5f, 1};
  ASSERT_EQ(preset.SetInterpolationColors(colors, positions, 3), Ok);
  ASSERT_EQ(g->FillRectangle(&preset, 0, 0, 100, 2), Ok);
  EXPECT_TRUE(Near(Probe(*bmp, 25, 0), 0xFF7D8200, 3));
  EXPECT_TRUE(Near(Probe(*bmp, 75, 0), 0xFF007D82, 3));

  // The brush transform moves the ramp: translated by 50, x = 75 sits a quarter along.
  Make(100, 2);
  ramp.TranslateTransform(50, 0);
  ramp.ScaleTransform(0.5f, 1);  // prepended: the ramp is 50 long
  ASSERT_EQ(g->FillRectangle(&ramp, 0, 0, 100, 2), Ok);
  EXPECT_TRUE(Near(Probe(*bmp, 62, 0), 0xFF414141, 3));

  const float badStart[2] = {0.1f, 1}, badOrder[3] = {0, 0.7f, 0.5f};
  EXPECT_EQ(preset.SetInterpolationColors(colors, badStart, 2), InvalidParameter);
  EXPECT_EQ(preset.SetInterpolationColors(colors, badOrder, 3), InvalidParameter);
  EXPECT_EQ(preset.SetInterpolationColors(colors, positions, 1), InvalidParameter);
  LinearGradientBrush degenerate(PointF(3, 3), PointF(3, 3), Color(kBlack), Color(kWhite));
  EXPECT_EQ(degenerate.GetLastStatus(), OutOfMemory);
  EXPECT_NE(g->FillRectangle(&degenerate, 0, 0, 10, 2), Ok);
}

TEST_F(GdipImage, TextureBrushRepeatsWithItsTranslation) {
  Make(16, 16);
  auto tile = std::make_unique<Bitmap>(4, 4, PixelFormat32bppPARGB);
  {
    Graphics tg(tile.get());
    tg.Clear(Color(kBlue));
  }
  tile->SetPixel(0, 0, Color(kRed));
  TextureBrush brush(tile.get(), WrapModeTile);
  ASSERT_EQ(brush.GetLastStatus(), Ok);
  tile.reset();  // the brush holds its own copy
  ASSERT_EQ(brush.TranslateTransform(1, 2), Ok);
  ASSERT_EQ(g->FillRectangle(&brush, 0, 0, 16, 16), Ok);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x)
      ASSERT_EQ(Probe(*bmp, x, y), (x % 4 == 1 && y % 4 == 2) ? kRed : kBlue) << x << "," << y;

  // Under a world scale the tile grows with it.
  Make(16, 16);
  g->ScaleTransform(2, 2);
  ASSERT_EQ(g->FillRectangle(&brush, 0, 0, 8, 8), Ok);
  EXPECT_EQ(Probe(*bmp, 2, 4), kRed);
  EXPECT_EQ(Probe(*bmp, 3, 5), kRed);
  EXPECT_EQ(Probe(*bmp, 4, 4), kBlue);
  EXPECT_EQ(Probe(*bmp, 10, 12), kRed);
}

TEST_F(GdipImage, ImageOntoARotatedParallelogramNearestAndBilinear) {
  auto img = MakeImage(2, 2, {kRed, kGreen, kBlue, kWhite});
  // A quarter turn: the image's x axis runs down, its y axis to the left.
  const PointF pts[3] = {PointF(20, 0), PointF(20, 20), PointF(0, 0)};

  Make(20, 20);
  ASSERT_EQ(g->DrawImage(img.get(), pts, 3, 0, 0, 2, 2, UnitPixel), Ok);
  EXPECT_EQ(Probe(*bmp, 15, 5), kRed);
  EXPECT_EQ(Probe(*bmp, 15, 15), kGreen);
  EXPECT_EQ(Probe(*bmp, 5, 5), kBlue);
  EXPECT_EQ(Probe(*bmp, 5, 15), kWhite);
  EXPECT_EQ(Probe(*bmp, 10, 9), kRed);  // crisp edges
  EXPECT_EQ(Probe(*bmp, 10, 10), kGreen);
  EXPECT_EQ(Probe(*bmp, 9, 10), kWhite);

  Make(20, 20);
  g->SetInterpolationMode(InterpolationModeBilinear);
  ASSERT_EQ(g->DrawImage(img.get(), pts, 3, 0, 0, 2, 2, UnitPixel), Ok);
  // Pixel (10, 10) samples image point (1.05, 0.95): 45/55 across, 55/45 down.
  const double wr = 0.45 * 0.55, wg = 0.55 * 0.55, wb = 0.45 * 0.45, ww = 0.55 * 0.45;
  auto ch = [](double v) { return uint32_t(std::lround(v * 255)); };
  const ARGB mix = 0xFF000000 | (ch(wr + ww) << 16) | (ch(wg + ww) << 8) | ch(wb + ww);
  EXPECT_TRUE(Near(Probe(*bmp, 10, 10), mix, 3));
  EXPECT_EQ(Probe(*bmp, 17, 2), kRed);  // far from the other pixels, and edges padded

  // A sheared parallelogram: outside it nothing is drawn.
  Make(20, 20);
  const PointF shear[3] = {PointF(0, 0), PointF(20, 0), PointF(10, 20)};
  ASSERT_EQ(g->DrawImage(img.get(), shear, 3, 0, 0, 2, 2, UnitPixel), Ok);
  EXPECT_EQ(Probe(*bmp, 4, 2), kRed);
  EXPECT_EQ(Probe(*bmp, 16, 17), kBlue);
  EXPECT_EQ(Probe(*bmp, 19, 17), kWhite);
  EXPECT_EQ(Probe(*bmp, 2, 17), kNone);

  // Degenerate parallelograms draw nothing and are no error.
  Make(20, 20);
  const PointF flat[3] = {PointF(0, 0), PointF(20, 0), PointF(10, 0)};
  EXPECT_EQ(g->DrawImage(img.get(), flat, 3, 0, 0, 2, 2, UnitPixel), Ok);
  EXPECT_EQ(g->DrawImage(img.get(), pts, 4, 0, 0, 2, 2, UnitPixel), NotImplemented);
  EXPECT_EQ(g->DrawImage(img.get(), pts, 3, 0, 0, 2, 2, UnitInch), NotImplemented);
}

TEST_F(GdipImage, RectangleIntoRectangleWithSourceRectangles) {
  auto img = MakeImage(4, 4, {kRed, kRed, kRed, kRed, kRed, kRed, kRed, kRed,
                          kRed, kRed, kGreen, kBlue, kRed, kRed, kWhite, kBlack});
  Make(8, 8);
  ASSERT_EQ(g->DrawImage(img.get(), RectF(0, 0, 4, 4), 2, 2, 2, 2, UnitPixel), Ok);
  EXPECT_EQ(Probe(*bmp, 0, 0), kGreen);
  EXPECT_EQ(Probe(*bmp, 3, 0), kBlue);
  EXPECT_EQ(Probe(*bmp, 1, 3), kWhite);
  EXPECT_EQ(Probe(*bmp, 4, 4), kNone);

  Make(8, 8);
  ASSERT_EQ(g->DrawImage(img.get(), Rect(4, 4, 2, 2), 2, 2, 2, 2, UnitPixel), Ok);
  EXPECT_EQ(Probe(*bmp, 4, 4), kGreen);
  EXPECT_EQ(Probe(*bmp, 5, 5), kBlack);

  // A source rectangle larger than the bitmap draws the bitmap's part where it belongs.
  Make(8, 8);
  ASSERT_EQ(g->DrawImage(img.get(), RectF(0, 0, 8, 8), 0, 0, 8, 8, UnitPixel), Ok);
  EXPECT_EQ(Probe(*bmp, 3, 3), kBlack);
  EXPECT_EQ(Probe(*bmp, 4, 4), kNone);
  EXPECT_EQ(Probe(*bmp, 7, 0), kNone);
}

TEST_F(GdipImage, EverySourceFormatDrawsItsColours) {
  struct Case {
    PixelFormat f;
    ARGB a, b;  // what the two pixels show over white
  } cases[] = {
      {PixelFormat1bppIndexed, kBlack, kWhite},   {PixelFormat4bppIndexed, 0xFF800000, kBlue},
      {PixelFormat8bppIndexed, 0xFF800000, kBlue}, {PixelFormat24bppRGB, 0xFF102030, 0xFF405060},
      {PixelFormat32bppARGB, 0xFF102030, kWhite},  {PixelFormat32bppPARGB, 0xFF102030, kWhite},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.f);
    Bitmap src(2, 1, c.f);
    if (IsIndexedPixelFormat(c.f)) {
      // Index 1 and, in the second pixel, 12 (blue in the default 16-colour table) or 1.
      if (c.f == PixelFormat1bppIndexed) src.Bits()[0] = 0x40;
      if (c.f == PixelFormat4bppIndexed) src.Bits()[0] = 0x1C;
      if (c.f == PixelFormat8bppIndexed) {
        src.Bits()[0] = 1;
        src.Bits()[1] = 12;
      }
    } else {
      src.SetPixel(0, 0, Color(0xFF102030));
      src.SetPixel(1, 0, Color(c.f == PixelFormat24bppRGB ? 0xFF405060 : 0x00405060));
    }
    Make(2, 1);
    g->Clear(Color(kWhite));
    ASSERT_EQ(g->DrawImage(&src, RectF(0, 0, 2, 1), 0, 0, 2, 1, UnitPixel), Ok);
    EXPECT_EQ(Probe(*bmp, 0, 0), c.a);
    EXPECT_EQ(Probe(*bmp, 1, 0), c.b);
  }
}

// The pixel pointer of a lock stays valid after the unlock (the bitmap builders keep writing
// through it): a converted source must not hide what was written there after a draw.
TEST_F(GdipImage, WritesThroughAKeptPixelPointerShowInTheNextDraw) {
  for (PixelFormat f : {PixelFormat24bppRGB, PixelFormat32bppARGB, PixelFormat8bppIndexed}) {
    SCOPED_TRACE(f);
    Bitmap src(1, 1, f);
    BitmapData data{};
    ASSERT_EQ(src.LockBits(nullptr, ImageLockModeRead, f, &data), Ok);
    ASSERT_EQ(src.UnlockBits(&data), Ok);
    auto* p = static_cast<uint8_t*>(data.Scan0);
    const size_t bytes = f == PixelFormat8bppIndexed ? 1 : f == PixelFormat24bppRGB ? 3 : 4;
    Make(1, 1);
    ASSERT_EQ(g->DrawImage(&src, RectF(0, 0, 1, 1), 0, 0, 1, 1, UnitPixel), Ok);
    EXPECT_EQ(Probe(*bmp, 0, 0), f == PixelFormat32bppARGB ? kNone : kBlack);
    // White: index 15 of the default 256-colour table, or B, G, R (and A) all 255.
    std::memset(p, f == PixelFormat8bppIndexed ? 15 : 0xFF, bytes);
    ASSERT_EQ(g->DrawImage(&src, RectF(0, 0, 1, 1), 0, 0, 1, 1, UnitPixel), Ok);
    EXPECT_EQ(Probe(*bmp, 0, 0), kWhite);
  }
}

// A large 24 bpp bitmap, once drawn, is held only as its drawing copy, which holds every pixel:
// any later use of its pixels (a draw, a lock in either format, a pixel read, their address)
// finds them exact, and the copy is not dropped as a spare one. A bitmap whose pixel pointer
// was handed out keeps its own memory.
TEST_F(GdipImage, LargeOpaqueBitmapsAreHeldOnceAsTheirDrawingCopy) {
  constexpr int32_t kW = 700, kH = 600;  // 1.2 MiB at 24 bpp
  auto colour = [](int32_t x, int32_t y) {
    return ARGB(0xFF000000u | (uint32_t(y) & 0xFF) << 16 | (uint32_t(x * 7 + y) & 0xFF) << 8 | (uint32_t(x ^ y) & 0xFF));
  };
  enum class Use { Draw, LockOwn, LockArgb, GetPixel, Bits, Release, Exposed };
  for (const Use use : {Use::Draw, Use::LockOwn, Use::LockArgb, Use::GetPixel, Use::Bits, Use::Release, Use::Exposed}) {
    SCOPED_TRACE(int(use));
    Bitmap src(kW, kH, PixelFormat24bppRGB);
    {
      BitmapData d;  // written through a converted buffer: no pointer into the pixels is handed out
      ASSERT_EQ(src.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppARGB, &d), Ok);
      for (int32_t y = 0; y < kH; ++y)
        for (int32_t x = 0; x < kW; ++x) {
          const ARGB c = colour(x, y);
          std::memcpy(static_cast<uint8_t*>(d.Scan0) + int64_t(y) * d.Stride + 4 * x, &c, 4);
        }
      ASSERT_EQ(src.UnlockBits(&d), Ok);
    }
    if (use == Use::Exposed) {
      BitmapData d;
      ASSERT_EQ(src.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &d), Ok);
      ASSERT_EQ(src.UnlockBits(&d), Ok);
    }
    Make(kW, kH);
    ASSERT_EQ(g->DrawImage(&src, RectF(0, 0, kW, kH), 0, 0, kW, kH, UnitPixel), Ok);
    EXPECT_EQ(Probe(*bmp, 5, 9), colour(5, 9));
    ASSERT_EQ(src.PixelsInCache(), use != Use::Exposed);
    ARGB got = 0;
    const int32_t x = kW - 1, y = kH - 1;
    switch (use) {
      case Use::Draw:
        Make(kW, kH);
        ASSERT_EQ(g->DrawImage(&src, RectF(0, 0, kW, kH), 0, 0, kW, kH, UnitPixel), Ok);
        EXPECT_TRUE(src.PixelsInCache()) << "drawn again from the copy alone";
        got = Probe(*bmp, x, y);
        break;
      case Use::LockOwn:
      case Use::LockArgb: {
        BitmapData d;
        const PixelFormat f = use == Use::LockOwn ? PixelFormat24bppRGB : PixelFormat32bppARGB;
        ASSERT_EQ(src.LockBits(nullptr, ImageLockModeRead, f, &d), Ok);
        const uint8_t* p = static_cast<const uint8_t*>(d.Scan0) + int64_t(y) * d.Stride + x * (f == PixelFormat24bppRGB ? 3 : 4);
        got = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        ASSERT_EQ(src.UnlockBits(&d), Ok);
        break;
      }
      case Use::GetPixel:
      case Use::Release:
      case Use::Exposed: {
        if (use == Use::Release) {
          ReleaseImageSource(&src);
          EXPECT_TRUE(src.PixelsInCache());
        }
        Color c;
        ASSERT_EQ(src.GetPixel(x, y, &c), Ok);
        got = c.GetValue();
        break;
      }
      case Use::Bits: {
        const uint8_t* p = src.Bits() + int64_t(y) * src.Stride() + 3 * x;
        got = 0xFF000000u | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
        break;
      }
    }
    EXPECT_EQ(got, colour(x, y));
    if (use != Use::Draw && use != Use::Release) {
      EXPECT_FALSE(src.PixelsInCache());
    }
  }
}

TEST_F(GdipImage, ColourKeyLeavesKeyedPixelsUntouched) {
  auto img = MakeImage(2, 1, {0xFFC80A0A, 0xFF0A0AC8});
  ImageAttributes attrs;
  ASSERT_EQ(attrs.SetColorKey(Color(150, 0, 0), Color(255, 50, 50), ColorAdjustTypeBitmap), Ok);
  Make(20, 10);
  g->Clear(Color(kGreen));
  ASSERT_EQ(g->DrawImage(img.get(), RectF(0, 0, 20, 10), 0, 0, 2, 1, UnitPixel, &attrs), Ok);
  EXPECT_EQ(Probe(*bmp, 5, 5), kGreen);
  EXPECT_EQ(Probe(*bmp, 9, 0), kGreen);
  EXPECT_EQ(Probe(*bmp, 15, 5), 0xFF0A0AC8u);

  // Key and constant alpha together: both apply.
  ColorMatrix half = Identity();
  half.m[3][3] = 0.5f;
  ASSERT_EQ(attrs.SetColorMatrix(&half, ColorMatrixFlagsDefault, ColorAdjustTypeBitmap), Ok);
  Make(20, 10);
  g->Clear(Color(kGreen));
  ASSERT_EQ(g->DrawImage(img.get(), RectF(0, 0, 20, 10), 0, 0, 2, 1, UnitPixel, &attrs), Ok);
  EXPECT_EQ(Probe(*bmp, 5, 5), kGreen);
  EXPECT_TRUE(Near(Probe(*bmp, 15, 5), 0xFF058564, 2));

  // Keys for other kinds of drawing do not touch bitmaps.
  ImageAttributes penKey;
  penKey.SetColorKey(Color(0, 0, 0), Color(255, 255, 255), ColorAdjustTypePen);
  Make(20, 10);
  ASSERT_EQ(g->DrawImage(img.get(), RectF(0, 0, 20, 10), 0, 0, 2, 1, UnitPixel, &penKey), Ok);
  EXPECT_EQ(Probe(*bmp, 5, 5), 0xFFC80A0Au);
}

TEST_F(GdipImage, ConstantAlphaBlendsByTheExpectedAmount) {
  auto black = MakeImage(1, 1, {kBlack});
  for (float a : {0.5f, 0.25f, 1.0f, 0.0f}) {
    SCOPED_TRACE(a);
    ColorMatrix m = Identity();
    m.m[3][3] = a;
    ImageAttributes attrs;
    attrs.SetColorMatrix(&m);
    Make(4, 4);
    g->Clear(Color(kWhite));
    ASSERT_EQ(g->DrawImage(black.get(), RectF(0, 0, 4, 4), 0, 0, 1, 1, UnitPixel, &attrs), Ok);
    const uint32_t v = uint32_t(std::lround(255 * (1 - a)));
    EXPECT_TRUE(Near(Probe(*bmp, 2, 2), 0xFF000000 | v << 16 | v << 8 | v, 1));
  }
  // A general colour matrix goes through the pixels: red and blue exchanged.
  ColorMatrix swap{};
  swap.m[0][2] = swap.m[1][1] = swap.m[2][0] = swap.m[3][3] = swap.m[4][4] = 1;
  ImageAttributes attrs;
  attrs.SetColorMatrix(&swap);
  auto red = MakeImage(1, 1, {kRed});
  Make(2, 2);
  ASSERT_EQ(g->DrawImage(red.get(), RectF(0, 0, 2, 2), 0, 0, 1, 1, UnitPixel, &attrs), Ok);
  EXPECT_EQ(Probe(*bmp, 1, 1), kBlue);
  ColorMatrix bad = Identity();
  bad.m[0][0] = NAN;
  EXPECT_EQ(attrs.SetColorMatrix(&bad), InvalidParameter);
}

TEST_F(GdipImage, InjectedOutOfMemoryComesBackAndBandsRedrawTheSame) {
  // A 3 x 6 image of distinct colours on a turned parallelogram.
  auto img = std::make_unique<Bitmap>(3, 6, PixelFormat32bppARGB);
  for (int y = 0; y < 6; ++y)
    for (int x = 0; x < 3; ++x) img->SetPixel(x, y, Color(255, uint8_t(40 * x + 10), uint8_t(40 * y + 5), 99));
  const double a = 30 * std::numbers::pi / 180;
  const PointF ul(20, 5), ur(float(20 + 30 * std::cos(a)), float(5 + 30 * std::sin(a))),
      ll(float(20 - 60 * std::sin(a)), float(5 + 60 * std::cos(a)));
  const PointF pts[3] = {ul, ur, ll};

  Make(64, 64);
  g->SetPixelOffsetMode(PixelOffsetModeNone);
  ASSERT_EQ(g->DrawImage(img.get(), pts, 3, 0, 0, 3, 6, UnitPixel), Ok);
  Bitmap reference(64, 64, PixelFormat32bppPARGB);
  {
    BitmapData d;
    bmp->LockBits(nullptr, ImageLockModeRead, PixelFormat32bppPARGB, &d);
    std::memcpy(reference.Bits(), d.Scan0, size_t(d.Stride) * 64);
    bmp->UnlockBits(&d);
  }

  Make(64, 64);
  g->SetPixelOffsetMode(PixelOffsetModeNone);
  InjectDrawFailures(1);
  EXPECT_EQ(g->DrawImage(img.get(), pts, 3, 0, 0, 3, 6, UnitPixel), OutOfMemory);
  EXPECT_EQ(g->GetLastStatus(), OutOfMemory);
  for (int y = 0; y < 64; y += 3)
    for (int x = 0; x < 64; x += 3) ASSERT_EQ(Probe(*bmp, x, y), kNone);
  // Three horizontal bands of the source, as the drawing back end retries.
  for (int k = 0; k < 3; ++k) {
    auto lerp = [&](const PointF& p, double t) {
      return PointF(float(p.X + t * (ll.X - ul.X)), float(p.Y + t * (ll.Y - ul.Y)));
    };
    const PointF band[3] = {lerp(ul, k / 3.0), lerp(ur, k / 3.0), lerp(ul, (k + 1) / 3.0)};
    ASSERT_EQ(g->DrawImage(img.get(), band, 3, 0, float(k * 6.0 / 3), 3, 2, UnitPixel), Ok);
  }
  int differ = 0;
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x)
      if (Probe(*bmp, x, y) != Probe(reference, x, y)) ++differ;
  EXPECT_LE(differ, 2);

  // Every kind of drawing call takes the injected failures, one each.
  SolidBrush red{Color(kRed)};
  GraphicsPath p;
  p.AddRectangle(RectF(0, 0, 2, 2));
  InjectDrawFailures(2);
  EXPECT_EQ(g->FillPath(&red, &p), OutOfMemory);
  EXPECT_EQ(g->FillRectangle(&red, 0, 0, 1, 1), OutOfMemory);
  EXPECT_EQ(g->FillRectangle(&red, 0, 0, 1, 1), Ok);
}

TEST_F(GdipImage, RecordedMetafileDrawsAsACrispImage) {
  Metafile mf(GetDC(nullptr), RectF(0, 0, 10, 10), MetafileFrameUnitPixel, EmfTypeEmfPlusDual);
  ASSERT_EQ(mf.GetLastStatus(), Ok);
  EXPECT_EQ(mf.GetWidth(), 10u);
  {
    Graphics rec(&mf);
    ASSERT_EQ(rec.GetLastStatus(), Ok);
    SolidBrush red{Color(kRed)};
    ASSERT_EQ(rec.FillRectangle(&red, 0, 0, 5, 10), Ok);
    Graphics second(&mf);
    EXPECT_EQ(second.GetLastStatus(), WrongState);
  }
  EXPECT_TRUE(mf.Recorded());
  Make(40, 40);
  ASSERT_EQ(g->DrawImage(&mf, RectF(0, 0, 40, 40), 0, 0, 10, 10, UnitPixel), Ok);
  EXPECT_EQ(Probe(*bmp, 19, 20), kRed);
  EXPECT_EQ(Probe(*bmp, 20, 20), kNone);
  EXPECT_EQ(Probe(*bmp, 0, 39), kRed);

  // Frames in other units convert at the reference resolution; offsets count from the frame.
  Metafile pts(nullptr, RectF(72, 0, 72, 36), MetafileFrameUnitPoint);
  EXPECT_EQ(pts.GetWidth(), 96u);
  EXPECT_EQ(pts.GetHeight(), 48u);
  {
    Graphics rec(&pts);
    SolidBrush blue{Color(kBlue)};
    rec.FillRectangle(&blue, 96, 0, 10, 10);  // the frame's top-left corner
  }
  Make(20, 20);
  ASSERT_EQ(g->DrawImage(&pts, RectF(0, 0, 96, 48), 0, 0, 96, 48, UnitPixel), Ok);
  EXPECT_EQ(Probe(*bmp, 5, 5), kBlue);
  EXPECT_EQ(Probe(*bmp, 15, 5), kNone);
}

TEST_F(GdipImage, BitmapsTooTallForCairoDrawInBands) {
  // 2 x 40000 pixels: a real bitmap, but taller than a cairo surface can be.
  Bitmap tall(2, 40000, PixelFormat24bppRGB);
  ASSERT_EQ(tall.GetLastStatus(), Ok);
  {
    BitmapData d;
    ASSERT_EQ(tall.LockBits(nullptr, ImageLockModeWrite, PixelFormat24bppRGB, &d), Ok);
    for (int y = 0; y < 40000; ++y) {
      uint8_t* row = static_cast<uint8_t*>(d.Scan0) + int64_t(y) * d.Stride;
      row[2] = row[5] = y < 20000 ? 255 : 0;  // red above, blue below
      row[0] = row[3] = y < 20000 ? 0 : 255;
    }
    tall.UnlockBits(&d);
  }
  Make(4, 30);
  const PointF whole[3] = {PointF(0, 0), PointF(4, 0), PointF(0, 30)};
  EXPECT_EQ(g->DrawImage(&tall, whole, 3, 0, 0, 2, 40000, UnitPixel), OutOfMemory);
  for (int k = 0; k < 3; ++k) {
    const PointF band[3] = {PointF(0, 10.0f * k), PointF(4, 10.0f * k), PointF(0, 10.0f * (k + 1))};
    ASSERT_EQ(g->DrawImage(&tall, band, 3, 0, 40000.0f * k / 3, 2, 40000.0f / 3, UnitPixel), Ok) << k;
  }
  EXPECT_EQ(Probe(*bmp, 1, 2), kRed);
  EXPECT_EQ(Probe(*bmp, 2, 14), kRed);
  EXPECT_EQ(Probe(*bmp, 2, 15), kBlue);
  EXPECT_EQ(Probe(*bmp, 3, 29), kBlue);
}
