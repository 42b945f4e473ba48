#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "render/uGDIPDrawing.h"

using namespace vx;

namespace {

// Records every call as text, numbers written with the stream's classic formatting.
class RecordingCanvas : public TShapeCanvas {
 public:
  std::vector<std::string> calls;

  void BeginSubPath(float X, float Y) override { Log("BeginSubPath", {X, Y}); }
  void AddLineToPath(float X, float Y) override { Log("AddLineToPath", {X, Y}); }
  void AddQBezierToPath(float QX, float QY, float EndX, float EndY) override {
    Log("AddQBezierToPath", {QX, QY, EndX, EndY});
  }
  void AddBezierToPath(float AX, float AY, float BX, float BY, float EX, float EY) override {
    Log("AddBezierToPath", {AX, AY, BX, BY, EX, EY});
  }
  void ClosePath() override { Log("ClosePath", {}); }
  void ResetPath() override { Log("ResetPath", {}); }
  void FillPath() override { Log("FillPath", {}); }
  void StrokePath(float SX, float SY) override { Log("StrokePath", {SX, SY}); }

  void Log(const char* name, std::initializer_list<float> values) {
    std::ostringstream s;
    s << name;
    for (float v : values) s << ' ' << v;
    calls.push_back(s.str());
  }
};

struct ImageLog {
  std::vector<std::string> draws;
  bool freed = false;
};

class FakeImage : public TShapeImage {
 public:
  explicit FakeImage(ImageLog& log) : log_(log) {}
  ~FakeImage() override { log_.freed = true; }
  TLumarexStatus DrawImage(TShapeCanvas& Canvas, const TPDFMatrix& M, bool ForceHQ, float DPI,
                           uint8_t Alpha) override {
    std::ostringstream s;
    s << "DrawImage " << M.a << ' ' << M.b << ' ' << M.c << ' ' << M.d << ' ' << M.e << ' ' << M.f
      << " hq=" << ForceHQ << " dpi=" << DPI << " alpha=" << int(Alpha);
    log_.draws.push_back(s.str());
    static_cast<RecordingCanvas&>(Canvas).Log("image", {});
    return TLumarexStatus::lxOK;
  }

 private:
  ImageLog& log_;
};

void ExpectRect(const TRectF& r, float l, float t, float rr, float b) {
  EXPECT_EQ(r.Left, l);
  EXPECT_EQ(r.Top, t);
  EXPECT_EQ(r.Right, rr);
  EXPECT_EQ(r.Bottom, b);
}

struct BoundsCase {
  const char* name;
  std::function<void(TGenericShape&)> build;
  TRectF bounds;
};

class ShapeBounds : public ::testing::TestWithParam<BoundsCase> {};

TEST_P(ShapeBounds, UnionOfCommandsWithBounds) {
  TGenericShape shape;
  GetParam().build(shape);
  const TRectF& e = GetParam().bounds;
  ExpectRect(shape.Bounds(), e.Left, e.Top, e.Right, e.Bottom);
}

const BoundsCase kBoundsCases[] = {
    {"empty", [](TGenericShape&) {}, {0, 0, 0, 0}},
    {"one_move_excludes_origin", [](TGenericShape& s) { s.AddMoveToPath(5, 5); }, {5, 5, 5, 5}},
    {"operations_have_none",
     [](TGenericShape& s) {
       s.BeginPath();
       s.ClosePath();
       s.FillPath();
     },
     {0, 0, 0, 0}},
    {"quadratic_control_points", [](TGenericShape& s) { s.AddQBezierToPath(10, 0, 0, 10); }, {0, 0, 10, 10}},
    {"cubic_widened_by_end", [](TGenericShape& s) { s.AddBezierToPath(0, 0, 10, -5, -3, 4); }, {-3, -5, 10, 4}},
    {"union_in_both_directions",
     [](TGenericShape& s) {
       s.BeginPath();
       s.AddMoveToPath(5, 5);
       s.AddLineToPath(6, 8);
       s.AddLineToPath(-1, 7);
       s.ClosePath();
     },
     {-1, 5, 6, 8}},
};

INSTANTIATE_TEST_SUITE_P(GenericShape, ShapeBounds, ::testing::ValuesIn(kBoundsCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GenericShape, ReplayTransformsEveryPointAndKeepsTheOrder) {
  TGenericShape shape;
  shape.BeginPath();
  shape.AddMoveToPath(1, 1);
  shape.AddLineToPath(2, 3);
  shape.AddQBezierToPath(4, 5, 6, 7);
  shape.AddBezierToPath(1, 0, 0, 1, -1, -2);
  shape.ClosePath();
  RecordingCanvas canvas;
  shape.Draw(canvas, MakeMatrix(2, 0, 0, 2, 100, 50));
  const std::vector<std::string> scaled = {
      "ResetPath",
      "BeginSubPath 102 52",
      "AddLineToPath 104 56",
      "AddQBezierToPath 108 60 112 64",
      "AddBezierToPath 102 50 100 52 98 46",
      "ClosePath",
  };
  EXPECT_EQ(canvas.calls, scaled);
  // x' = a·x + c·y + e, y' = b·x + d·y + f
  canvas.calls.clear();
  TGenericShape turned;
  turned.AddMoveToPath(1, 2);
  turned.Draw(canvas, MakeMatrix(0, 1, -1, 0, 10, 0));
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"BeginSubPath 8 1"}));
  // Drawing leaves the commands as they were.
  canvas.calls.clear();
  shape.Draw(canvas, MakeMatrix(2, 0, 0, 2, 100, 50));
  EXPECT_EQ(canvas.calls, scaled);
}

TEST(GenericShape, PaintingOperations) {
  TGenericShape shape;
  shape.FillPath();
  shape.StrokePath();
  shape.StrokeAndFillPath();
  RecordingCanvas canvas;
  shape.Draw(canvas, IdentityMatrix);
  EXPECT_EQ(canvas.calls, (std::vector<std::string>{"FillPath", "ResetPath", "StrokePath 1 1", "ResetPath",
                                                     "StrokePath 1 1", "FillPath", "ResetPath"}));
}

TEST(GenericShape, EmptyShapeDrawsNothing) {
  TGenericShape shape;
  RecordingCanvas canvas;
  shape.Draw(canvas, MakeMatrix(3, 0, 0, 3, 1, 1));
  EXPECT_TRUE(canvas.calls.empty());
}

TEST(GenericShape, InlineImageDrawsThroughItsPlacementAndDiesWithTheShape) {
  ImageLog log;
  {
    TGenericShape shape;
    // A glyph surface of 750 units placed over the box from x = -100.
    TPDFMatrix place = MakeMatrix(750, 0, 0, 750, -100, 0);
    shape.AddInlineImageToPath(std::make_unique<FakeImage>(log), place);
    place.e = 0;  // the shape keeps its own copy
    ExpectRect(shape.Bounds(), -100, 0, 650, 750);
    RecordingCanvas canvas;
    shape.Draw(canvas, MakeMatrix(0.01f, 0, 0, 0.01f, 10, 20));
    EXPECT_EQ(canvas.calls, (std::vector<std::string>{"image"}));
    ASSERT_EQ(log.draws.size(), 1u);
    EXPECT_EQ(log.draws[0], "DrawImage 7.5 0 0 7.5 9 20 hq=1 dpi=0 alpha=255");
    EXPECT_FALSE(log.freed);
  }
  EXPECT_TRUE(log.freed);
}

TEST(GenericShape, RotatedImageBoundsCoverAllCorners) {
  ImageLog log;
  TGenericShape shape;
  shape.AddInlineImageToPath(std::make_unique<FakeImage>(log), MakeMatrix(0, 10, -10, 0, 0, 0));
  ExpectRect(shape.Bounds(), -10, 0, 0, 10);
}

TEST(Polygon, NeverTheSamePointTwiceInARow) {
  TPolygon p;
  EXPECT_EQ(p.Count(), 0);
  EXPECT_EQ(p.Points(), nullptr);
  for (TGPPointF q : {TGPPointF(1, 1), TGPPointF(1, 1), TGPPointF(2, 2), TGPPointF(1, 1)}) p.Add(q);
  ASSERT_EQ(p.Count(), 3);
  EXPECT_EQ(p.Points()[2].X, 1.0f);
  const TGPPointF more[] = {TGPPointF(1, 1), TGPPointF(0.0f, 1), TGPPointF(-0.0f, 1), TGPPointF(1, 0)};
  p.AddPoints(more);
  EXPECT_EQ(p.Count(), 5);  // -0 equals 0
  p.Clear();
  EXPECT_EQ(p.Count(), 0);
  p.Add(TGPPointF(1, 0));  // a cleared list has no last point
  EXPECT_EQ(p.Count(), 1);
}

}  // namespace
