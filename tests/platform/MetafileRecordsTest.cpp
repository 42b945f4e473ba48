// Drawing on a metafile keeps records beside the recording; the saved file carries them as EMF
// and EMF+ drawing records, or the page as one bitmap once the records were given up.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "platform/GdipSession.h"
#include "platform/gdiplus/Graphics.h"
#include "platform/gdiplus/Metafile.h"
#include "platform/gdiplus/MetafileSave.h"

namespace vx::gdip {
namespace {

constexpr uint32_t kEmrFillPath = 62, kEmrStrokePath = 64, kEmrSelectClipPath = 67, kEmrGdiComment = 70,
                   kEmrStretchDIBits = 81, kEmrAlphaBlend = 114, kEmrSetWorldTransform = 35;
constexpr uint16_t kPlusFillPath = 0x4014, kPlusDrawPath = 0x4015, kPlusDrawImage = 0x401A,
                   kPlusSetClipPath = 0x4033, kPlusObject = 0x4008;

// The EMF record types of a file and the EMF+ record types inside its comments.
struct FileKinds {
  std::set<uint32_t> emf;
  std::set<uint16_t> plus;
};

FileKinds KindsOf(const std::string& file) {
  FileKinds k;
  size_t pos = 0;
  while (pos + 8 <= file.size()) {
    uint32_t type, size;
    std::memcpy(&type, file.data() + pos, 4);
    std::memcpy(&size, file.data() + pos + 4, 4);
    EXPECT_GE(size, 8u);
    EXPECT_LE(pos + size, file.size());
    if (size < 8 || pos + size > file.size()) break;
    k.emf.insert(type);
    if (type == kEmrGdiComment && size >= 16 && file.compare(pos + 12, 4, "EMF+") == 0) {
      uint32_t count;
      std::memcpy(&count, file.data() + pos + 8, 4);
      for (size_t p = pos + 16; p + 12 <= pos + 12 + count;) {
        uint16_t ptype;
        uint32_t psize;
        std::memcpy(&ptype, file.data() + p, 2);
        std::memcpy(&psize, file.data() + p + 4, 4);
        if (psize < 12) break;
        k.plus.insert(ptype);
        p += psize;
      }
    }
    pos += size;
  }
  EXPECT_EQ(pos, file.size());
  return k;
}

// A bitmap record's place, as "patch X,Y WxH".
std::string Place(const MetafileOp& op) {
  if (op.kind != MetafileOp::Patch) return "not a patch";
  return "patch " + std::to_string(op.x) + "," + std::to_string(op.y) + " " + std::to_string(op.w) + "x" +
         std::to_string(op.h);
}

class MetafileRecordsTest : public vxtest::GdipTest {
 protected:
  // A 40 x 30 page: an opaque fill, a stroke, a translucent fill, a dashed stroke, a gradient
  // and an image, the last two under a clip.
  static void DrawPage(Metafile& mf) {
    Graphics g(&mf);
    ASSERT_EQ(g.GetLastStatus(), Ok);
    SolidBrush red{Color(0xFFFF0000)};
    ASSERT_EQ(g.FillRectangle(&red, 2, 2, 10, 10), Ok);
    GraphicsPath line;
    line.AddLine(PointF(2, 20), PointF(30, 20));
    Pen pen(Color(0xFF000000), 2);
    pen.SetLineCap(LineCapRound, LineCapRound, DashCapFlat);
    ASSERT_EQ(g.DrawPath(&pen, &line), Ok);
    SolidBrush glass{Color(0x800000FF)};
    ASSERT_EQ(g.FillRectangle(&glass, 20, 2, 10, 10), Ok);
    const float dashes[] = {2, 2};
    Pen dashed(Color(0xFF00FF00), 1);
    dashed.SetDashPattern(dashes, 2);
    ASSERT_EQ(g.DrawPath(&dashed, &line), Ok);
    ASSERT_EQ(g.SetClip(RectF(0, 0, 20, 30)), Ok);
    LinearGradientBrush ramp(PointF(0, 0), PointF(40, 0), Color(0xFF000000), Color(0xFFFFFFFF));
    ASSERT_EQ(g.FillRectangle(&ramp, 0, 24, 40, 4), Ok);
    Bitmap image(2, 2, PixelFormat32bppARGB);
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x) image.SetPixel(x, y, Color(0xFF808080));
    ASSERT_EQ(g.DrawImage(&image, RectF(14, 14, 4, 4), 0, 0, 2, 2, UnitPixel), Ok);
  }
};

TEST_F(MetafileRecordsTest, PathsWherePathsServeAndBitmapsOfTheirOwnAreaElsewhere) {
  Metafile mf(GetDC(nullptr), RectF(0, 0, 40, 30), MetafileFrameUnitPixel, EmfTypeEmfPlusDual);
  DrawPage(mf);
  const MetafileRecords& r = mf.Records();
  ASSERT_TRUE(r.Complete());
  ASSERT_EQ(r.Ops().size(), 6u);
  const MetafileOp& fill = r.Ops()[0];
  EXPECT_EQ(fill.kind, MetafileOp::Fill);
  EXPECT_EQ(fill.argb, 0xFFFF0000u);
  EXPECT_DOUBLE_EQ(fill.path.bounds.x0, 2);
  EXPECT_DOUBLE_EQ(fill.path.bounds.x1, 12);
  EXPECT_EQ(fill.clip, nullptr);
  const MetafileOp& stroke = r.Ops()[1];
  EXPECT_EQ(stroke.kind, MetafileOp::Stroke);
  EXPECT_DOUBLE_EQ(stroke.width, 2);
  EXPECT_EQ(stroke.cap, LineCapRound);
  // The translucent square: a bitmap of just its pixels, premultiplied.
  const MetafileOp& glass = r.Ops()[2];
  EXPECT_EQ(Place(glass), "patch 20,2 10x10");
  uint32_t px;
  std::memcpy(&px, glass.pixels.data(), 4);
  EXPECT_EQ(px >> 24, 0x80u);
  EXPECT_NEAR(double(px & 0xFF), 0x80, 1);
  EXPECT_EQ(r.Ops()[3].kind, MetafileOp::Patch);  // dashes
  // Under the clip: the gradient's bitmap stops at the clip's edge.
  const MetafileOp& ramp = r.Ops()[4];
  EXPECT_EQ(Place(ramp), "patch 0,24 20x4");
  EXPECT_NE(ramp.clip, nullptr);
  EXPECT_EQ(Place(r.Ops()[5]), "patch 14,14 4x4");
}

TEST_F(MetafileRecordsTest, EachTypeWritesItsDrawingRecords) {
  const struct {
    EmfType type;
    bool emf, plus;
  } cases[] = {{EmfTypeEmfOnly, true, false}, {EmfTypeEmfPlusOnly, false, true}, {EmfTypeEmfPlusDual, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.type));
    Metafile mf(GetDC(nullptr), RectF(0, 0, 40, 30), MetafileFrameUnitPixel, c.type);
    DrawPage(mf);
    codecs::MemorySink sink;
    ASSERT_EQ(SaveMetafileToSink(mf, sink), Ok);
    const FileKinds k = KindsOf(sink.bytes);
    for (uint32_t t : {kEmrSetWorldTransform, kEmrFillPath, kEmrStrokePath, kEmrSelectClipPath, kEmrAlphaBlend})
      EXPECT_EQ(k.emf.count(t), c.emf ? 1u : 0u) << t;
    EXPECT_EQ(k.emf.count(kEmrStretchDIBits), 0u);
    for (uint16_t t : {kPlusObject, kPlusFillPath, kPlusDrawPath, kPlusDrawImage, kPlusSetClipPath})
      EXPECT_EQ(k.plus.count(t), c.plus ? 1u : 0u) << t;
  }
}

// A raster detour (read the backdrop through a DC, composite, write the block back) lands as a
// bitmap record at the block's place, after the records drawn before it.
TEST_F(MetafileRecordsTest, ABlockWrittenThroughTheDeviceContextIsABitmapRecord) {
  Metafile mf(GetDC(nullptr), RectF(0, 0, 40, 30), MetafileFrameUnitPixel, EmfTypeEmfOnly);
  Bitmap src(4, 3, PixelFormat32bppPARGB);
  {
    Graphics gs(&src);
    gs.Clear(Color(0xFF00FF00));
  }
  {
    Graphics g(&mf);
    SolidBrush red{Color(0xFFFF0000)};
    ASSERT_EQ(g.FillRectangle(&red, 0, 0, 10, 10), Ok);
    HDC mdc = CreateDCForMetafile(&mf);
    HDC sdc = CreateDCForBitmap(&src);
    EXPECT_TRUE(BitBlt(mdc, 5, 6, 4, 3, sdc, 0, 0, SRCCOPY));
    DeleteDC(mdc);
    DeleteDC(sdc);
  }
  const MetafileRecords& r = mf.Records();
  ASSERT_EQ(r.Ops().size(), 2u);
  EXPECT_EQ(r.Ops()[0].kind, MetafileOp::Fill);
  const MetafileOp& block = r.Ops()[1];
  EXPECT_EQ(Place(block), "patch 5,6 4x3");
  codecs::MemorySink sink;
  ASSERT_EQ(SaveMetafileToSink(mf, sink), Ok);
  EXPECT_EQ(KindsOf(sink.bytes).emf.count(kEmrAlphaBlend), 1u);
}

TEST_F(MetafileRecordsTest, RecordsGivenUpLeaveThePageAsOneBitmap) {
  Metafile mf(GetDC(nullptr), RectF(0, 0, 40, 30), MetafileFrameUnitPixel, EmfTypeEmfPlusDual);
  mf.Records().Overflow();
  DrawPage(mf);
  EXPECT_TRUE(mf.Records().Ops().empty());
  codecs::MemorySink sink;
  ASSERT_EQ(SaveMetafileToSink(mf, sink), Ok);
  const FileKinds k = KindsOf(sink.bytes);
  EXPECT_EQ(k.emf.count(kEmrStretchDIBits), 1u);
  EXPECT_EQ(k.emf.count(kEmrFillPath), 0u);
  EXPECT_EQ(k.plus.count(kPlusDrawImage), 1u);
  EXPECT_EQ(k.plus.count(kPlusFillPath), 0u);
}

}  // namespace
}  // namespace vx::gdip
