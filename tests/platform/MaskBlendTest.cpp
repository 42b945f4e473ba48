// Coverage masks painted in a solid colour, and images drawn at whole pixels: the direct blend
// into the pixels must give exactly what cairo gives, under every clip and on every 32-bit and
// 24-bit target.
#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/MaskBlend.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;

namespace {

using MaskBlend = vxtest::GdipTest;

constexpr int kSide = 40;

// Masks with their bytes.
struct OwnedMask {
  std::vector<uint8_t> bytes;
  CoverageMask mask;
};

OwnedMask Rendered(const GraphicsPath& path, bool antialias) {
  CoverageMaskRenderer renderer;
  CoverageMask scratch;
  OwnedMask m;
  if (!renderer.Render(path, antialias, 256, &scratch)) return m;
  m.bytes.resize(scratch.PackedBytes());
  m.mask = scratch.PackInto(m.bytes.data());
  return m;
}

// An anti-aliased disc (every coverage level on its rim) and a hard-edged square.
std::vector<OwnedMask> Masks() {
  std::vector<OwnedMask> v;
  GraphicsPath disc(FillModeWinding);
  disc.AddEllipse(0.3f, 0.1f, 13.4f, 11.7f);
  v.push_back(Rendered(disc, true));
  GraphicsPath square(FillModeWinding);
  square.AddRectangle(RectF(0, 0, 6, 5));
  v.push_back(Rendered(square, false));
  return v;
}

// A background of varied colours, translucent or opaque.
void Paint(Bitmap& b, bool translucent) {
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      const uint8_t a = translucent ? uint8_t(40 + 5 * ((x + y) % 43)) : 255;
      b.SetPixel(x, y, Color(a, uint8_t(x * 6), uint8_t(y * 6), uint8_t((x * y) & 0xff)));
    }
}

struct Clip {
  const char* name;
  // Slanted: a quadrilateral whose corners (x0, y0), (x1, y0), (x1, y1), (x0, y1) move by `slant`;
  // Closed: the same with a fifth corner back on the first.
  enum Kind { None, Box, Triangle, Slanted, Closed } kind;
  float x0, y0, x1, y1;
  float slant = 0;
};

struct Case {
  Clip clip;
  uint32_t argb;
  PixelFormat format;
};

std::vector<PointF> Corners(const Clip& c) {
  if (c.kind == Clip::Triangle) return {{c.x0, c.y0}, {c.x1, c.y0}, {c.x0, c.y1}};
  if (c.kind == Clip::Closed) return {{c.x0, c.y0}, {c.x1, c.y0}, {c.x1, c.y1}, {c.x0, c.y1}, {c.x0, c.y0}};
  return {{c.x0, c.y0}, {c.x1, c.y0 + c.slant}, {c.x1 + c.slant, c.y1}, {c.x0 - c.slant, c.y1 - c.slant}};
}

void ClipContext(cairo_t* cr, const Clip& clip) {
  cairo_set_antialias(cr, CAIRO_ANTIALIAS_NONE);
  if (clip.kind == Clip::Box) {
    cairo_rectangle(cr, clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0);
    cairo_clip(cr);
  } else if (clip.kind != Clip::None) {
    const std::vector<PointF> corners = Corners(clip);
    cairo_move_to(cr, corners[0].X, corners[0].Y);
    for (size_t i = 1; i < corners.size(); ++i) cairo_line_to(cr, corners[i].X, corners[i].Y);
    cairo_close_path(cr);
    cairo_clip(cr);
  }
}

// What cairo paints for the same call, on premultiplied pixels `px`.
void Reference(std::vector<uint32_t>& px, const Clip& clip, uint32_t argb, const std::vector<MaskPlacement>& run) {
  cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(px.data()),
                                                           CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
  cairo_t* cr = cairo_create(s);
  ClipContext(cr, clip);
  cairo_set_source_rgba(cr, ((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
                        (argb >> 24) / 255.0);
  for (const MaskPlacement& m : run) {
    cairo_surface_t* mask = m.mask->NewSurface();
    cairo_mask_surface(cr, mask, m.x + m.mask->Left(), m.y + m.mask->Top());
    cairo_surface_destroy(mask);
  }
  cairo_destroy(cr);
  cairo_surface_destroy(s);
}

void SetClip(Graphics& g, const Clip& clip) {
  if (clip.kind == Clip::Box) {
    ASSERT_EQ(g.SetClip(RectF(clip.x0, clip.y0, clip.x1 - clip.x0, clip.y1 - clip.y0)), Ok);
  } else if (clip.kind != Clip::None) {
    const std::vector<PointF> corners = Corners(clip);
    GraphicsPath p;
    p.AddPolygon(corners.data(), int32_t(corners.size()));
    ASSERT_EQ(g.SetClip(&p), Ok);
  }
}

// The pixels as premultiplied ARGB: PARGB as stored, the other formats through their colours.
std::vector<uint32_t> Premultiplied(Bitmap& b) {
  std::vector<uint32_t> px(size_t(kSide) * kSide);
  if (b.GetPixelFormat() == PixelFormat32bppPARGB) {
    for (int y = 0; y < kSide; ++y)
      std::memcpy(px.data() + size_t(y) * kSide, b.Bits() + size_t(y) * size_t(b.Stride()), kSide * 4);
    return px;
  }
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) {
      Color c;
      b.GetPixel(x, y, &c);
      px[size_t(y) * kSide + size_t(x)] = PremultipliedSolid(c.GetValue());
    }
  return px;
}

void ExpectPixels(const std::vector<uint32_t>& got, const std::vector<uint32_t>& want) {
  size_t wrong = 0, first = 0;
  for (size_t i = got.size(); i-- > 0;)
    if (got[i] != want[i]) ++wrong, first = i;
  EXPECT_EQ(wrong, 0u) << "first at (" << std::dec << first % kSide << ", " << first / kSide << "): " << std::hex
                       << got[first] << " instead of " << want[first];
}

TEST_F(MaskBlend, GlyphRunsMatchCairoUnderEveryClipAndFormat) {
  const Clip clips[] = {
      {"none", Clip::None, 0, 0, 0, 0},
      {"whole pixels", Clip::Box, 5, 4, 30, 33},
      {"fractional edges", Clip::Box, 5.3f, 4.7f, 29.6f, 20.2f},
      {"edges on pixel centres", Clip::Box, 6.5f, 3.5f, 27.5f, 25.5f},
      {"reaching past the target", Clip::Box, -10, -3, 60, 70},
      {"empty", Clip::Box, 10, 10, 10, 30},
      {"triangle", Clip::Triangle, 2, 2, 38, 36},
      // A rectangle through a transform's rounding; then edges close to pixel centres, and a
      // real slant, which cairo clips.
      {"rounding slant", Clip::Slanted, 5.25f, 4, 30, 33.75f, 3e-5f},
      {"rounding slant on centres", Clip::Slanted, 6.5f, 3.5f, 27.5f, 25.5f, 3e-5f},
      {"slant", Clip::Slanted, 5.25f, 4, 30, 33.75f, 0.3f},
      {"four lines back to the start", Clip::Closed, 5.3f, 4.7f, 29.6f, 20.2f},
  };
  const uint32_t colours[] = {0xff000000u, 0xff3366ccu, 0x80ff8040u, 0x01ffffffu, 0xc0102030u, 0x00ffffffu};
  std::vector<Case> cases;
  for (const Clip& c : clips)
    for (uint32_t argb : colours) cases.push_back({c, argb, PixelFormat32bppPARGB});
  for (PixelFormat f : {PixelFormat32bppARGB, PixelFormat24bppRGB})
    for (const Clip& c : clips) cases.push_back({c, 0xff3366ccu, f}), cases.push_back({c, 0x80ff8040u, f});

  const auto masks = Masks();
  ASSERT_TRUE(masks[0].mask.Data() && masks[1].mask.Data());
  // Overlapping glyphs, and glyphs cut by each edge of the target.
  const std::vector<MaskPlacement> run = {{&masks[0].mask, 8, 9},   {&masks[0].mask, 12, 11}, {&masks[1].mask, 20, 20},
                                          {&masks[0].mask, -6, 30}, {&masks[0].mask, 33, -4}, {&masks[1].mask, 37, 38},
                                          {&masks[1].mask, 90, 5},  {&masks[0].mask, 5, -50}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.clip.name << " colour " << std::hex << c.argb << " format " << c.format);
    // Opaque backgrounds on the formats that convert, so that their round trip is exact.
    const bool translucent = c.format == PixelFormat32bppPARGB;
    Bitmap bmp(kSide, kSide, c.format);
    Paint(bmp, translucent);
    std::vector<uint32_t> want = Premultiplied(bmp);
    Reference(want, c.clip, c.argb, run);
    {
      Graphics g(&bmp);
      ASSERT_EQ(g.GetLastStatus(), Ok);
      SetClip(g, c.clip);
      SolidBrush brush{Color(c.argb)};
      ASSERT_EQ(g.FillMasks(&brush, run.data(), run.size()), Ok);
    }
    ExpectPixels(Premultiplied(bmp), want);
  }
}

TEST_F(MaskBlend, RectangularClipsAreToldApart) {
  // Which clips take the direct blend (the comparison above holds for both answers).
  struct Row {
    Clip clip;
    bool box;
    PixelBox pixels;
  } rows[] = {
      {{"whole pixels", Clip::Box, 5, 4, 30, 33}, true, {5, 4, 30, 33}},
      {{"halves round down", Clip::Box, 6.5f, 3.5f, 27.5f, 25.5f}, true, {6, 3, 27, 25}},
      {{"fractions", Clip::Box, 5.3f, 4.7f, 29.6f, 20.2f}, true, {5, 5, 30, 20}},
      {{"rounding slant", Clip::Slanted, 5.25f, 4, 30, 33.75f, 3e-5f}, true, {5, 4, 30, 34}},
      {{"rounding slant on centres", Clip::Slanted, 6.5f, 3.5f, 27.5f, 25.5f, 3e-5f}, false, {}},
      {{"slant", Clip::Slanted, 5.25f, 4, 30, 33.75f, 0.3f}, false, {}},
      {{"four lines back to the start", Clip::Closed, 5.3f, 4.7f, 29.6f, 20.2f}, true, {5, 5, 30, 20}},
      {{"four lines to a pixel centre", Clip::Closed, 6.5f, 3.5f, 27.5f, 25.5f}, false, {}},
      {{"triangle", Clip::Triangle, 2, 2, 38, 36}, false, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.clip.name);
    GraphicsPath p;
    if (r.clip.kind == Clip::Box) {
      p.AddRectangle(RectF(r.clip.x0, r.clip.y0, r.clip.x1 - r.clip.x0, r.clip.y1 - r.clip.y0));
    } else {
      const std::vector<PointF> corners = Corners(r.clip);
      p.AddPolygon(corners.data(), int32_t(corners.size()));
    }
    DevicePath dp;
    ASSERT_EQ(ToDevicePath(p, Affine::Identity(), 0, &dp), Ok);
    PixelBox box;
    ASSERT_EQ(ClipPixelBox(dp, &box), r.box);
    if (r.box) {
      EXPECT_EQ(box.x0, r.pixels.x0);
      EXPECT_EQ(box.y0, r.pixels.y0);
      EXPECT_EQ(box.x1, r.pixels.x1);
      EXPECT_EQ(box.y1, r.pixels.y1);
    }
  }
}

// One image drawn at whole pixels: its upper-left corner on the target, and the part of the image
// drawn (which may reach past the image).
struct ImagePlacement {
  int x, y;
  int sx, sy, sw, sh;
};

TEST_F(MaskBlend, ImagesAtWholePixelsMatchCairoUnderEveryClipAndFormat) {
  // Every kind of premultiplied pixel: empty, opaque, translucent, and colour without alpha
  // (which cairo adds).
  constexpr int kW = 13, kH = 11;
  Bitmap image(kW, kH, PixelFormat32bppPARGB);
  ASSERT_EQ(image.GetLastStatus(), Ok);
  std::vector<uint32_t> pixels(size_t(kW) * kH);
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) {
      const uint32_t a = (x * 37 + y * 91) % 7 == 0 ? 0 : (x + y) % 5 == 0 ? 255 : uint32_t((x * 29 + y * 53) % 256);
      const uint32_t c = a == 0 && x % 3 == 0 ? 250 : a;
      uint32_t& p = pixels[size_t(y) * kW + size_t(x)];
      p = (a << 24) | (uint32_t(c * x / kW) << 16) | (uint32_t(c * y / kH) << 8) | uint32_t(c / 2);
      std::memcpy(image.Bits() + size_t(y) * size_t(image.Stride()) + size_t(x) * 4, &p, 4);
    }
  const Clip clips[] = {
      {"none", Clip::None, 0, 0, 0, 0},
      {"whole pixels", Clip::Box, 5, 4, 30, 33},
      {"fractional edges", Clip::Box, 5.3f, 4.7f, 29.6f, 20.2f},
      {"four lines back to the start", Clip::Closed, 5.3f, 4.7f, 29.6f, 20.2f},
      {"triangle", Clip::Triangle, 2, 2, 38, 36},
      {"slant", Clip::Slanted, 5.25f, 4, 30, 33.75f, 0.3f},
  };
  // Overlapping images, images cut by each edge of the target, a part of the image, and a part
  // reaching past it.
  const std::vector<ImagePlacement> run = {{3, 4, 0, 0, kW, kH},   {9, 8, 0, 0, kW, kH},   {-5, 30, 0, 0, kW, kH},
                                           {33, -4, 0, 0, kW, kH}, {20, 20, 2, 3, 7, 5},   {24, 12, 6, 4, 12, 12},
                                           {90, 5, 0, 0, kW, kH}};
  for (PixelFormat format : {PixelFormat32bppPARGB, PixelFormat32bppARGB, PixelFormat24bppRGB})
    for (const Clip& clip : clips) {
      SCOPED_TRACE(testing::Message() << clip.name << " format " << format);
      Bitmap bmp(kSide, kSide, format);
      Paint(bmp, format == PixelFormat32bppPARGB);
      std::vector<uint32_t> want = Premultiplied(bmp);
      {
        cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(want.data()),
                                                                 CAIRO_FORMAT_ARGB32, kSide, kSide, kSide * 4);
        cairo_surface_t* src = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(pixels.data()),
                                                                   CAIRO_FORMAT_ARGB32, kW, kH, kW * 4);
        cairo_t* cr = cairo_create(s);
        ClipContext(cr, clip);
        for (const ImagePlacement& p : run) {
          cairo_save(cr);
          cairo_rectangle(cr, p.x, p.y, p.sw, p.sh);
          cairo_clip(cr);
          cairo_set_source_surface(cr, src, p.x - p.sx, p.y - p.sy);
          cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
          cairo_paint(cr);
          cairo_restore(cr);
        }
        cairo_destroy(cr);
        cairo_surface_destroy(src);
        cairo_surface_destroy(s);
      }
      {
        Graphics g(&bmp);
        ASSERT_EQ(g.GetLastStatus(), Ok);
        g.SetInterpolationMode(InterpolationModeNearestNeighbor);
        g.SetPixelOffsetMode(PixelOffsetModeHalf);
        SetClip(g, clip);
        for (const ImagePlacement& p : run)
          ASSERT_EQ(g.DrawImage(&image, RectF(float(p.x), float(p.y), float(p.sw), float(p.sh)), float(p.sx),
                                float(p.sy), float(p.sw), float(p.sh), UnitPixel),
                    Ok);
      }
      ExpectPixels(Premultiplied(bmp), want);
    }
}

TEST_F(MaskBlend, CairoPremultipliesColoursAsWeDo) {
  // Every alpha with channels at the ends and the middle of their range.
  for (uint32_t a = 0; a < 256; ++a)
    for (uint32_t c : {0u, 1u, 127u, 128u, 254u, 255u}) {
      const uint32_t argb = (a << 24) | (c << 16) | ((255 - c) << 8) | (c ^ 0x5a);
      uint32_t px = 0;
      cairo_surface_t* s = cairo_image_surface_create_for_data(reinterpret_cast<unsigned char*>(&px),
                                                               CAIRO_FORMAT_ARGB32, 1, 1, 4);
      cairo_t* cr = cairo_create(s);
      cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
      cairo_set_source_rgba(cr, ((argb >> 16) & 0xff) / 255.0, ((argb >> 8) & 0xff) / 255.0, (argb & 0xff) / 255.0,
                            a / 255.0);
      cairo_paint(cr);
      cairo_destroy(cr);
      cairo_surface_destroy(s);
      ASSERT_EQ(PremultipliedSolid(argb), px) << std::hex << argb;
    }
}

}  // namespace
