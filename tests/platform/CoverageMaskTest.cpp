// Glyph masks rendered one after another in one scratch surface: each mask holds its own path's
// coverage only, whatever was rendered before it.
#include <gtest/gtest.h>

#include <cairo.h>

#include <vector>

#include "platform/gdiplus/CoverageMask.h"

using namespace vx::gdip;

namespace {

// The packed bytes of a mask.
std::vector<uint8_t> Packed(const CoverageMask& m) {
  std::vector<uint8_t> bytes(m.PackedBytes());
  m.PackInto(bytes.data());
  return bytes;
}

// What cairo paints of `path` alone on a fresh A8 surface the mask's size.
std::vector<uint8_t> Fresh(const GraphicsPath& path, bool antialias, const CoverageMask& m) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, m.Width(), m.Height());
  cairo_t* cr = cairo_create(s);
  cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_set_fill_rule(cr, path.GetFillMode() == FillModeWinding ? CAIRO_FILL_RULE_WINDING : CAIRO_FILL_RULE_EVEN_ODD);
  cairo_translate(cr, -m.Left(), -m.Top());
  const std::vector<PointF>& pts = path.Points();
  const std::vector<uint8_t>& types = path.Types();
  for (size_t i = 0; i < pts.size(); ++i) {
    if ((types[i] & PathPointTypePathTypeMask) == PathPointTypeStart) cairo_move_to(cr, pts[i].X, pts[i].Y);
    else cairo_line_to(cr, pts[i].X, pts[i].Y);
    if (types[i] & PathPointTypeCloseSubpath) cairo_close_path(cr);
  }
  cairo_fill(cr);
  cairo_destroy(cr);
  cairo_surface_flush(s);
  CoverageMask view(cairo_image_surface_get_data(s), m.Left(), m.Top(), m.Width(), m.Height(),
                    cairo_image_surface_get_stride(s));
  std::vector<uint8_t> bytes = Packed(view);
  cairo_surface_destroy(s);
  return bytes;
}

GraphicsPath Polygon(std::vector<PointF> corners, FillMode mode = FillModeWinding) {
  GraphicsPath p(mode);
  p.AddPolygon(corners.data(), int32_t(corners.size()));
  return p;
}

TEST(CoverageMaskRenderer, EachMaskHoldsItsOwnPathOnly) {
  struct Case {
    const char* what;
    GraphicsPath path;
    bool antialias;
  };
  std::vector<Case> cases;
  // Large first, so that what follows lands on pixels it covered.
  cases.push_back({"large square", Polygon({{0, 0}, {250, 0}, {250, 250}, {0, 250}}), true});
  cases.push_back({"small triangle", Polygon({{0.3f, 0.2f}, {7.6f, 1.1f}, {2.4f, 9.8f}}), true});
  cases.push_back({"hard-edged sliver", Polygon({{-3.5f, -2.25f}, {40.2f, -1.75f}, {40.2f, 0.5f}}), false});
  cases.push_back({"wide and flat", Polygon({{0, 0}, {255, 0}, {255, 3}, {0, 3}}), true});
  cases.push_back({"even-odd star", Polygon({{5, 0}, {8, 10}, {0, 3.5f}, {10, 3.5f}, {2, 10}}, FillModeAlternate), true});
  cases.push_back({"tall and narrow", Polygon({{100, -120}, {101.5f, -120}, {101.5f, 130}, {100, 130}}), true});
  CoverageMaskRenderer renderer;
  for (int pass = 0; pass < 2; ++pass)
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      CoverageMask m;
      ASSERT_TRUE(renderer.Render(c.path, c.antialias, 256, &m));
      EXPECT_EQ(m.Stride() % 4, 0);
      EXPECT_EQ(Packed(m), Fresh(c.path, c.antialias, m));
    }
}

TEST(CoverageMaskRenderer, RefusesWhatItCannotHold) {
  CoverageMaskRenderer renderer;
  CoverageMask m;
  EXPECT_FALSE(renderer.Render(Polygon({{0, 0}, {257, 0}, {257, 5}}), true, 256, &m));
  EXPECT_FALSE(renderer.Render(GraphicsPath(FillModeWinding), true, 256, &m));
  EXPECT_FALSE(renderer.Render(Polygon({{0, 0}, {1e30f, 0}, {5, 5}}), true, 256, &m));
  // Still renders after refusing.
  ASSERT_TRUE(renderer.Render(Polygon({{0, 0}, {4, 0}, {4, 4}, {0, 4}}), false, 256, &m));
  EXPECT_EQ(m.Width(), 6);
  EXPECT_EQ(m.Data()[2 * m.Stride() + 2], 255);
}

}  // namespace
