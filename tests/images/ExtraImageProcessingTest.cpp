// Bitmap and palette routines and the PBM page reader.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "images/uExtraImageProcessing.h"
#include "platform/GdipSession.h"

namespace vx {
namespace {

using gdip::Bitmap;
using gdip::BitmapData;
using gdip::Color;
using gdip::ColorPalette;

class ImageRoutinesTest : public vxtest::GdipTest {};

ColorPalette PaletteOf(const Bitmap& b) { return b.Palette(); }

// --- pure helpers ---

TEST(ImageRoutines, ComputeStrideAlignsKnownDepthsAndFallsBackToWidth) {
  struct Case { int32_t w, c, bpc; int64_t want; };
  for (const Case& k : {Case{33, 1, 1, 8}, Case{5, 3, 8, 16}, Case{2, 3, 16, 12}, Case{7, 1, 4, 7},
                        Case{1, 4, 8, 4}, Case{3, 3, 16, 20}, Case{1, 4, 16, 8}, Case{9, 1, 12, 9},
                        Case{INT32_MAX, 1, 64, (int64_t(INT32_MAX) * 64 + 31) / 32 * 4}})
    EXPECT_EQ(ComputeStride(k.w, k.c, k.bpc), k.want) << k.w << " " << k.c << " " << k.bpc;
}

TEST(ImageRoutines, CmykConversions) {
  struct Case { uint8_t c, m, y, k, r, g, b; };
  for (const Case& t : {Case{0, 0, 0, 0, 255, 255, 255}, Case{0, 0, 0, 255, 0, 0, 0},
                        Case{255, 0, 0, 0, 0, 255, 255}, Case{100, 0, 50, 100, 94, 155, 125},
                        Case{255, 255, 255, 255, 0, 0, 0}}) {
    uint8_t r, g, b;
    CMYKToRGB(t.c, t.m, t.y, t.k, r, g, b);
    EXPECT_EQ(r, t.r);
    EXPECT_EQ(g, t.g);
    EXPECT_EQ(b, t.b);
    const uint32_t packed = BytesToDWord(t.c, t.m, t.y, t.k);
    uint8_t r2, g2, b2;
    CMYKToRGBBytes(packed, r2, g2, b2);
    EXPECT_EQ(r2, t.r);
    EXPECT_EQ(b2, t.b);
    EXPECT_EQ(CMYKToARGB(packed), BytesToDWord(255, t.r, t.g, t.b));
  }
  // Cyan (the lowest byte) alone: TARGBColorByte (255, 0, 255, 255).
  EXPECT_EQ(CMYKToARGB(0x000000FF), 0xFFFF00FFu);
}

TEST(ImageRoutines, ByteOrderAndFloatHelpers) {
  const uint32_t argbBytes = BytesToDWord(255, 16, 32, 48);  // TARGBColorByte (255, 16, 32, 48)
  EXPECT_EQ(argbBytes, 0x302010FFu);
  EXPECT_EQ(ReverseDWordBytes(argbBytes), 0xFF102030u);
  EXPECT_EQ(ARGBColorByteToGdip(TARGBColorByte{255, 16, 32, 48}), 0xFF102030u);
  struct Case { float v; uint8_t want; };
  for (const Case& c : {Case{0.5f, 128}, Case{-1, 0}, Case{2, 255}, Case{0, 0}, Case{1, 255},
                        Case{std::numeric_limits<float>::quiet_NaN(), 0},
                        Case{std::numeric_limits<float>::infinity(), 255}, Case{0.1f, 26}})
    EXPECT_EQ(FloatToByte(c.v), c.want) << c.v;
  EXPECT_EQ(ClampUnit(std::nanf("")), 0.0f);
  EXPECT_EQ(ClampUnit(-0.5f), 0.0f);
  EXPECT_EQ(ClampUnit(0.25f), 0.25f);
  EXPECT_EQ(ClampUnit(7), 1.0f);
  const TRectF r = RectToRectF(TRect{-3, 4, 10, 20});
  EXPECT_EQ(r.Left, -3);
  EXPECT_EQ(r.Top, 4);
  EXPECT_EQ(r.Right, 10);
  EXPECT_EQ(r.Bottom, 20);
}

// --- pixel memory ---

TEST_F(ImageRoutinesTest, BitmapBitsAreTheBitmapsOwnMemory) {
  Bitmap b(10, 4, gdip::PixelFormat24bppRGB);
  uint8_t* bits = GetBitmapBits(&b);
  ASSERT_NE(bits, nullptr);
  EXPECT_EQ(GetBitmapStride(&b), 32);
  EXPECT_EQ(GetScanLinePtr(&b, 2), bits + 64);
  // Written after the lock is gone, and seen by the bitmap.
  uint8_t* row = GetScanLinePtr(&b, 3);
  row[3] = 0x11, row[4] = 0x22, row[5] = 0x33;
  Color c;
  ASSERT_EQ(b.GetPixel(1, 3, &c), gdip::Ok);
  EXPECT_EQ(c.GetValue(), 0xFF332211u);
  EXPECT_EQ(GetBitmapBits(&b), bits);
}

TEST_F(ImageRoutinesTest, PixelMemoryOfUnusableBitmapsIsNull) {
  Bitmap empty(0, 3, gdip::PixelFormat8bppIndexed);
  EXPECT_EQ(GetBitmapBits(&empty), nullptr);
  EXPECT_EQ(GetBitmapStride(&empty), 0);
  EXPECT_EQ(GetBitmapBits(nullptr), nullptr);
  Bitmap b(4, 4, gdip::PixelFormat8bppIndexed);
  EXPECT_EQ(GetScanLinePtr(&b, 4), nullptr);
  EXPECT_EQ(GetScanLinePtr(&b, -1), nullptr);
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, gdip::ImageLockModeRead, gdip::PixelFormat8bppIndexed, &d), gdip::Ok);
  EXPECT_EQ(GetBitmapBits(&b), nullptr);  // a lock is already held
  b.UnlockBits(&d);
  EXPECT_NE(GetBitmapBits(&b), nullptr);
}

// --- palettes ---

TEST_F(ImageRoutinesTest, BlackWhiteAndGrayPalettes) {
  Bitmap b(3, 3, gdip::PixelFormat1bppIndexed);
  ColorPalette p = PaletteOf(b);
  p.Flags = gdip::PaletteFlagsHalftone;
  b.SetPalette(&p);
  SetBlackWhitePalette(&b, false);
  p = PaletteOf(b);
  EXPECT_EQ(p.Count, 2u);
  EXPECT_EQ(p.Entries[0], 0xFFFFFFFFu);
  EXPECT_EQ(p.Entries[1], 0xFF000000u);
  EXPECT_EQ(p.Flags, uint32_t(gdip::PaletteFlagsHalftone));  // unchanged
  SetBlackWhitePalette(&b, true);
  EXPECT_EQ(PaletteOf(b).Entries[0], 0xFF000000u);
  EXPECT_EQ(PaletteOf(b).Entries[1], 0xFFFFFFFFu);

  std::unique_ptr<Bitmap> g = Create8BppGrayBitmap(5, 2);
  ASSERT_TRUE(g->IsValid());
  EXPECT_EQ(g->GetPixelFormat(), gdip::PixelFormat8bppIndexed);
  p = PaletteOf(*g);
  EXPECT_EQ(p.Count, 256u);
  EXPECT_EQ(p.Flags, uint32_t(gdip::PaletteFlagsGrayScale));
  EXPECT_EQ(p.Entries[0], 0xFF000000u);
  EXPECT_EQ(p.Entries[128], 0xFF808080u);
  EXPECT_EQ(p.Entries[255], 0xFFFFFFFFu);
  EXPECT_FALSE(Create8BppGrayBitmap(0, 2)->IsValid());
}

TEST_F(ImageRoutinesTest, ColourPalettesFromTriplesArePaddedWithBlack) {
  Bitmap b(2, 2, gdip::PixelFormat8bppIndexed);
  Set2ColorPalette(&b, std::string("\x10\x20\x30\x40", 4));
  ColorPalette p = PaletteOf(b);
  EXPECT_EQ(p.Count, 2u);
  EXPECT_EQ(p.Flags, uint32_t(gdip::PaletteFlagsHalftone));
  EXPECT_EQ(p.Entries[0], 0xFF102030u);
  EXPECT_EQ(p.Entries[1], 0xFF400000u);
  Set16ColorPalette(&b, std::string(48 + 9, '\x7F'));  // extra bytes ignored
  p = PaletteOf(b);
  EXPECT_EQ(p.Count, 16u);
  EXPECT_EQ(p.Entries[15], 0xFF7F7F7Fu);
  Set256ColorPalette(&b, "abc");
  p = PaletteOf(b);
  EXPECT_EQ(p.Count, 256u);
  EXPECT_EQ(p.Entries[0], 0xFF616263u);
  EXPECT_EQ(p.Entries[1], 0xFF000000u);
  EXPECT_EQ(p.Entries[255], 0xFF000000u);
}

TEST_F(ImageRoutinesTest, StencilPaletteDependsOnEntryOne) {
  const TARGBColorByte fill{200, 10, 20, 30};
  Bitmap b(8, 1, gdip::PixelFormat1bppIndexed);  // default: black, white
  SetStencilPalette(&b, fill);
  ColorPalette p = PaletteOf(b);
  EXPECT_EQ(p.Flags, uint32_t(gdip::PaletteFlagsHasAlpha));
  EXPECT_EQ(p.Entries[0], 0xC80A141Eu);
  EXPECT_EQ(p.Entries[1], 0x00FFFFFFu);
  Bitmap w(8, 1, gdip::PixelFormat1bppIndexed);
  SetBlackWhitePalette(&w, false);  // white, black
  SetStencilPalette(&w, fill);
  p = PaletteOf(w);
  EXPECT_EQ(p.Entries[0], 0x00FFFFFFu);
  EXPECT_EQ(p.Entries[1], 0xC80A141Eu);
}

TEST(ImageRoutines, CmykPaletteToRgb) {
  AnsiString out = "junk";
  CMYKPaletteToRGBPalette(std::string("\x00\x00\x00\x00\xFF\x00\x00\x00\x01", 9), false, out);
  EXPECT_EQ(out, std::string("\xFF\xFF\xFF\x00\xFF\xFF", 6));
  CMYKPaletteToRGBPalette(std::string("\xFF\xFF\xFF\x00", 4), true, out);  // inverted: C 0 M 0 Y 0 K 255
  EXPECT_EQ(out, std::string(3, '\0'));
  CMYKPaletteToRGBPalette("abc", false, out);
  EXPECT_EQ(out, "");
}

// --- conversions ---

TEST_F(ImageRoutinesTest, ConvertTo24BppKeepsTheColours) {
  auto b = std::make_unique<Bitmap>(9, 2, gdip::PixelFormat1bppIndexed);
  Set2ColorPalette(b.get(), std::string("\x11\x22\x33\xAA\xBB\xCC", 6));
  GetScanLinePtr(b.get(), 1)[1] = 0x80;  // pixel (8, 1) is index 1
  ConvertTo24Bpp(b);
  ASSERT_TRUE(b->IsValid());
  EXPECT_EQ(b->GetPixelFormat(), gdip::PixelFormat24bppRGB);
  EXPECT_EQ(b->GetWidth(), 9u);
  Color c;
  b->GetPixel(8, 1, &c);
  EXPECT_EQ(c.GetValue(), 0xFFAABBCCu);
  b->GetPixel(7, 1, &c);
  EXPECT_EQ(c.GetValue(), 0xFF112233u);

  auto a = std::make_unique<Bitmap>(2, 1, gdip::PixelFormat32bppARGB);
  a->SetPixel(1, 0, Color(0x80102030));
  ConvertTo24Bpp(a);
  a->GetPixel(1, 0, &c);
  EXPECT_EQ(c.GetValue(), 0xFF102030u);  // alpha dropped
  std::unique_ptr<Bitmap> none;
  ConvertTo24Bpp(none);
  EXPECT_FALSE(none);
}

TEST_F(ImageRoutinesTest, Convert24BppTo8BppTakesTheBlueByte) {
  auto b = std::make_unique<Bitmap>(3, 2, gdip::PixelFormat24bppRGB);
  b->SetPixel(0, 0, Color(1, 2, 3));
  b->SetPixel(2, 1, Color(200, 100, 77));
  Convert24BppTo8Bpp(b);
  EXPECT_EQ(b->GetPixelFormat(), gdip::PixelFormat8bppIndexed);
  EXPECT_EQ(GetScanLinePtr(b.get(), 0)[0], 3);
  EXPECT_EQ(GetScanLinePtr(b.get(), 1)[2], 77);
  EXPECT_EQ(GetScanLinePtr(b.get(), 1)[1], 0);

  // A 1 bpp mask: the index is the blue byte of the palette colour.
  auto m = std::make_unique<Bitmap>(2, 1, gdip::PixelFormat1bppIndexed);
  Set2ColorPalette(m.get(), std::string("\x00\x00\x05\x00\x00\xFA", 6));
  GetScanLinePtr(m.get(), 0)[0] = 0x40;
  Convert24BppTo8Bpp(m);
  EXPECT_EQ(GetScanLinePtr(m.get(), 0)[0], 5);
  EXPECT_EQ(GetScanLinePtr(m.get(), 0)[1], 0xFA);
}

// --- PBM ---

std::unique_ptr<Bitmap> LoadPbm(const std::string& data, bool reverse) {
  TReadOnlyMemoryStream s(data);
  TPBMGraphic pbm;
  return pbm.LoadBWPBMFromStream(s, reverse);
}

int IndexAt(Bitmap& b, int x, int y) { return (GetScanLinePtr(&b, y)[x / 8] >> (7 - x % 8)) & 1; }

void ExpectThrowsMessage(const std::string& data, const std::string& message) {
  try {
    LoadPbm(data, false);
    ADD_FAILURE() << "no exception for " << data.size() << " bytes";
  } catch (const Exception& e) {
    EXPECT_EQ(std::string(e.what()), message);
  }
}

TEST_F(ImageRoutinesTest, PbmRowsAreInvertedUnlessReverse) {
  const std::string data = std::string("P4\n8 2\n") + '\xFF' + '\x00';
  for (bool reverse : {false, true}) {
    std::unique_ptr<Bitmap> b = LoadPbm(data, reverse);
    ASSERT_TRUE(b->IsValid());
    EXPECT_EQ(b->GetPixelFormat(), gdip::PixelFormat1bppIndexed);
    EXPECT_EQ(b->GetWidth(), 8u);
    EXPECT_EQ(b->GetHeight(), 2u);
    EXPECT_EQ(PaletteOf(*b).Entries[0], 0xFF000000u);
    EXPECT_EQ(PaletteOf(*b).Entries[1], 0xFFFFFFFFu);
    Color top, bottom;
    b->GetPixel(3, 0, &top);
    b->GetPixel(3, 1, &bottom);
    EXPECT_EQ(top.GetValue(), reverse ? 0xFFFFFFFFu : 0xFF000000u);
    EXPECT_EQ(bottom.GetValue(), reverse ? 0xFF000000u : 0xFFFFFFFFu);
  }
}

TEST_F(ImageRoutinesTest, PbmHeaderVariants) {
  // Comments, CR LF line ends, a comment right after the magic ("P4#..."). One byte ends the
  // height, so the raster starts right after it.
  struct Case { std::string header; int w, h; };
  for (const Case& c : {Case{"P4\n# made by hand\n3 1\n", 3, 1}, Case{"P4\r\n3\r\n1\n", 3, 1},
                        Case{"P4#x\n  \t 3 1\n", 3, 1}, Case{"P4\n3 #a comment\n1\n", 3, 1}}) {
    std::unique_ptr<Bitmap> b = LoadPbm(c.header + '\xA0', false);
    ASSERT_TRUE(b->IsValid()) << c.header;
    EXPECT_EQ(b->GetWidth(), uint32_t(c.w));
    EXPECT_EQ(b->GetHeight(), uint32_t(c.h));
    EXPECT_EQ(IndexAt(*b, 0, 0), 0) << c.header;
    EXPECT_EQ(IndexAt(*b, 1, 0), 1);
    EXPECT_EQ(IndexAt(*b, 2, 0), 0);
  }
}

TEST_F(ImageRoutinesTest, PbmErrors) {
  ExpectThrowsMessage("P1\n8 2\n", "Not a valid bitonal PBM file.");
  ExpectThrowsMessage("P", "Not a valid bitonal PBM file.");
  ExpectThrowsMessage("", "Not a valid bitonal PBM file.");
  ExpectThrowsMessage("P4\n0 2\n", "Invalid width & height for PBM file.");
  ExpectThrowsMessage("P4\n8 0\n", "Invalid width & height for PBM file.");
  // The stream ends in the header: no hang, no endless line.
  ExpectThrowsMessage("P4\n", "Invalid width & height for PBM file.");
  ExpectThrowsMessage("P4\n12", "Invalid width & height for PBM file.");
  ExpectThrowsMessage("P4\n# only a comment", "Invalid width & height for PBM file.");
  ExpectThrowsMessage("P4\n  \n\n   ", "Invalid width & height for PBM file.");
}

TEST_F(ImageRoutinesTest, PbmHugeSizesFailWithoutAllocating) {
  // A digit run far beyond 32 bits clamps instead of overflowing; the bitmap layer refuses it.
  std::unique_ptr<Bitmap> b = LoadPbm("P4\n99999999999999999999 99999\n", false);
  ASSERT_TRUE(b);
  EXPECT_FALSE(b->IsValid());
  EXPECT_EQ(b->GetWidth(), 0u);
}

TEST_F(ImageRoutinesTest, PbmRasterCrossesTheReadAheadBufferAndTruncatedRowsAreWhite) {
  const int h = 700;  // 100 pixels: 13 bytes a row: 9100 raster bytes, more than two buffers
  std::string data = "P4\n100 700\n";
  for (int y = 0; y < h; ++y)
    for (int i = 0; i < 13; ++i) data += char((y * 13 + i) * 37 % 251);
  std::unique_ptr<Bitmap> b = LoadPbm(data, true);
  ASSERT_TRUE(b->IsValid());
  for (int y = 0; y < h; y += 7)
    for (int i = 0; i < 13; ++i)
      ASSERT_EQ(GetScanLinePtr(b.get(), y)[i], uint8_t((y * 13 + i) * 37 % 251)) << y << " " << i;

  // Cut in the middle of row 1: the rest reads as PBM white (index 1 once inverted).
  std::unique_ptr<Bitmap> t = LoadPbm(data.substr(0, 11 + 13 + 5), false);
  ASSERT_TRUE(t->IsValid());
  EXPECT_EQ(t->GetHeight(), uint32_t(h));
  EXPECT_EQ(GetScanLinePtr(t.get(), 1)[4], uint8_t(~data[11 + 13 + 4]));
  EXPECT_EQ(GetScanLinePtr(t.get(), 1)[5], 0xFF);
  EXPECT_EQ(GetScanLinePtr(t.get(), h - 1)[12], 0xFF);
}

}  // namespace
}  // namespace vx
