// Batches of small solid polygons (mesh pieces): filled straight into the pixels or through one
// picture under other clips, they must match cairo's fill of each polygon on its own, and a
// mesh of pieces sharing edges must leave no pixel unpainted without antialiasing.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "platform/gdiplus/GdiPlus.h"
#include "tests/platform/GdipSession.h"

using namespace vx::gdip;

namespace {

using PieceFill = vxtest::GdipTest;

constexpr int kSide = 48;

// A warped 6 x 6 grid of quads over most of the target, each in its own colour, plus one
// bow-tie (a twisted piece) on top.
struct Mesh {
  std::vector<PointF> points;
  std::vector<Graphics::SolidPolygon> pieces;
};

Mesh WarpedGrid() {
  Mesh m;
  auto at = [](int i, int j) {
    const float x = 4 + i * 6.7f + 1.3f * std::sin(j * 1.7f), y = 3 + j * 6.9f + 1.1f * std::cos(i * 2.3f);
    return PointF(x, y);
  };
  for (int i = 0; i < 6; ++i)
    for (int j = 0; j < 6; ++j) {
      const int32_t first = int32_t(m.points.size());
      m.points.insert(m.points.end(), {at(i, j), at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)});
      const ARGB argb = Color::MakeARGB(i == 2 ? 128 : 255, uint8_t(40 * i), uint8_t(40 * j), uint8_t(200 - 20 * i));
      m.pieces.push_back({argb, first, 4});
    }
  const int32_t first = int32_t(m.points.size());
  m.points.insert(m.points.end(), {PointF(10.2f, 30.4f), PointF(30.7f, 40.1f), PointF(30.3f, 28.6f), PointF(9.6f, 41.3f)});
  m.pieces.push_back({0xff20c040u, first, 4});
  return m;
}

enum class ClipKind { None, Box, Disc };

void Prepare(Graphics& g, ClipKind clip, bool antialiased) {
  ASSERT_EQ(g.SetSmoothingMode(antialiased ? SmoothingModeAntiAlias : SmoothingModeNone), Ok);
  if (clip == ClipKind::Box) {
    ASSERT_EQ(g.SetClip(RectF(6, 5, 30, 33)), Ok);
  }
  if (clip == ClipKind::Disc) {
    GraphicsPath disc;
    disc.AddEllipse(3.5f, 2.5f, 40.0f, 38.0f);
    ASSERT_EQ(g.SetClip(&disc), Ok);
  }
}

std::vector<Color> Render(const Mesh& m, ClipKind clip, bool antialiased, bool batched) {
  Bitmap bmp(kSide, kSide, PixelFormat32bppARGB);
  {
    Graphics g(&bmp);
    SolidBrush white(Color(255, 255, 255, 255));
    g.FillRectangle(&white, RectF(0, 0, kSide, kSide));
    Prepare(g, clip, antialiased);
    if (batched) {
      EXPECT_EQ(g.FillSolidPolygons(m.points.data(), m.pieces.data(), m.pieces.size()), Ok);
    } else {
      for (const Graphics::SolidPolygon& p : m.pieces) {
        SolidBrush b{Color(p.argb)};
        EXPECT_EQ(g.FillPolygon(&b, m.points.data() + p.first, p.count), Ok);
      }
    }
  }
  std::vector<Color> px(size_t(kSide) * kSide);
  for (int y = 0; y < kSide; ++y)
    for (int x = 0; x < kSide; ++x) bmp.GetPixel(x, y, &px[size_t(y) * kSide + size_t(x)]);
  return px;
}

int Channel(ARGB v, int shift) { return int((v >> shift) & 0xff); }

TEST_F(PieceFill, BatchMatchesEachPieceFilledAlone) {
  const Mesh m = WarpedGrid();
  struct Case {
    const char* name;
    ClipKind clip;
    bool antialiased;
    size_t off;  // pixels allowed to differ by more than 8 levels from cairo's own fills
  };
  // Without antialiasing both sample pixel centres (a centre on an edge may go either way); with
  // it the rims of pieces differ a little in coverage.
  const Case cases[] = {
      {"no clip, hard edges", ClipKind::None, false, 4},  {"box clip, hard edges", ClipKind::Box, false, 4},
      {"disc clip, hard edges", ClipKind::Disc, false, 4}, {"no clip, antialiased", ClipKind::None, true, 46},
      {"disc clip, antialiased", ClipKind::Disc, true, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<Color> got = Render(m, c.clip, c.antialiased, true), want = Render(m, c.clip, c.antialiased, false);
    size_t far = 0;
    for (size_t i = 0; i < got.size(); ++i) {
      int d = 0;
      for (int shift : {0, 8, 16, 24}) d = std::max(d, std::abs(Channel(got[i].GetValue(), shift) - Channel(want[i].GetValue(), shift)));
      far += d > 8;
    }
    EXPECT_LE(far, c.off);
  }
}

TEST_F(PieceFill, SharedEdgesLeaveNoGapWithoutAntialiasing) {
  // Thin slivers meeting at one point: no pixel's coverage reaches half in any of them.
  Mesh m;
  for (int k = 0; k < 12; ++k) {
    const float a0 = k * 0.5236f, a1 = (k + 1) * 0.5236f;
    const int32_t first = int32_t(m.points.size());
    m.points.insert(m.points.end(), {PointF(24.3f, 23.8f), PointF(24.3f + 20 * std::cos(a0), 23.8f + 20 * std::sin(a0)),
                                     PointF(24.3f + 20 * std::cos(a1), 23.8f + 20 * std::sin(a1))});
    m.pieces.push_back({0xff000000u, first, 3});
  }
  const std::vector<Color> px = Render(m, ClipKind::None, false, true);
  for (int y = 14; y < 34; ++y)
    for (int x = 14; x < 34; ++x) EXPECT_EQ(px[size_t(y) * kSide + size_t(x)].GetValue(), 0xff000000u) << x << ", " << y;
}

TEST_F(PieceFill, OddPiecesDrawNothingOrFail) {
  std::vector<PointF> pts = {PointF(1, 1), PointF(NAN, 5), PointF(9, 9), PointF(1, 1), PointF(2e30f, 4), PointF(3, -2e30f)};
  const Graphics::SolidPolygon pieces[] = {{0xff000000u, 0, 3}, {0xff000000u, 3, 2}, {0xff000000u, 3, 3}};
  Bitmap bmp(kSide, kSide, PixelFormat32bppARGB);
  Graphics g(&bmp);
  EXPECT_EQ(g.FillSolidPolygons(pts.data(), pieces, 3), Ok);
  EXPECT_EQ(g.FillSolidPolygons(nullptr, pieces, 1), InvalidParameter);
  const Graphics::SolidPolygon tooLong[] = {{0xff000000u, 0, 40}};
  std::vector<PointF> many(40, PointF(3, 3));
  EXPECT_EQ(g.FillSolidPolygons(many.data(), tooLong, 1), InvalidParameter);
}

}  // namespace
