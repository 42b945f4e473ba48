// The codec cores on plain buffers, checked against libpng, libjpeg and libtiff directly.
#include <gtest/gtest.h>

#include <tiffio.h>

#include <cstring>
#include <vector>

#include "platform/CodecReference.h"
#include "platform/gdiplus/codecs/BmpEncoder.h"
#include "platform/gdiplus/codecs/CmykPixels.h"
#include "platform/gdiplus/codecs/JpegDecoder.h"
#include "platform/gdiplus/codecs/JpegEncoder.h"
#include "platform/gdiplus/codecs/PngEncoder.h"
#include "platform/gdiplus/codecs/TiffDecoder.h"
#include "platform/gdiplus/codecs/TiffEncoder.h"

namespace vx::gdip::codecs {
namespace {

using test::RefImage;

uint32_t U32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | uint8_t(s[at + i]);
  return v;
}
uint16_t U16(const std::string& s, size_t at) { return uint16_t(uint8_t(s[at]) | uint8_t(s[at + 1]) << 8); }

// A small image in a GDI+-like buffer: rows 4-byte aligned, stride padding filled with junk
// so that encoders copying padding show up.
struct Buffer {
  std::vector<uint8_t> bytes;
  std::vector<uint32_t> palette;
  ImageView view;

  Buffer(int w, int h, ViewFormat f) {
    view.width = w;
    view.height = h;
    view.format = f;
    view.stride = (ptrdiff_t(w) * BitsPerPixel(f) + 31) / 32 * 4;
    bytes.assign(size_t(view.stride) * h, 0xA5);
    view.scan0 = bytes.data();
  }
  uint8_t* Row(int y) { return bytes.data() + view.stride * y; }
  void SetPalette(std::vector<uint32_t> p) {
    palette = std::move(p);
    view.palette = palette.data();
    view.paletteCount = uint32_t(palette.size());
  }
  // B, G, R (and A) of pixel (x, y) for 24/32 bpp buffers.
  void Put(int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) {
    const int n = BitsPerPixel(view.format) / 8;
    uint8_t* p = Row(y) + x * n;
    p[0] = b;
    p[1] = g;
    p[2] = r;
    if (n == 4) p[3] = a;
  }
};

// A 4x3 BGR24 image, every pixel distinct.
Buffer ColourBuffer(ViewFormat f = ViewFormat::BGR24) {
  Buffer b(4, 3, f);
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) b.Put(x, y, uint8_t(40 * x + 10), uint8_t(70 * y + 5), uint8_t(x * y * 20), uint8_t(60 * x + 15));
  return b;
}

// A 10x2 1 bpp image: row 0 alternating bits starting with 1, row 1 all 0 except x = 9.
Buffer BilevelBuffer(uint32_t c0, uint32_t c1) {
  Buffer b(10, 2, ViewFormat::Indexed1);
  b.Row(0)[0] = 0xAA;
  b.Row(0)[1] = 0x80;
  b.Row(1)[0] = 0x00;
  b.Row(1)[1] = 0x40;
  b.SetPalette({c0, c1});
  return b;
}

int IndexAt(const Buffer& b, int x, int y) {
  const uint8_t* row = b.bytes.data() + b.view.stride * y;
  return (row[x >> 3] >> (7 - (x & 7))) & 1;
}

class FailingSink : public ByteSink {
 public:
  explicit FailingSink(size_t allow) : allow_(allow) {}
  bool Write(const void*, size_t size) override {
    if (size > allow_) return false;
    allow_ -= size;
    return true;
  }

 private:
  size_t allow_;
};

// --- BMP ---

TEST(BmpEncoder, Writes24BitBottomUpWithExactHeaders) {
  Buffer b = ColourBuffer();
  b.view.dpiX = 96;
  b.view.dpiY = 300;
  MemorySink sink;
  ASSERT_TRUE(EncodeBmp(b.view, sink).ok());
  const std::string& f = sink.bytes;
  const uint32_t rowSize = 12;  // 4 pixels × 3 bytes, already aligned
  ASSERT_EQ(f.size(), 54u + rowSize * 3);
  EXPECT_EQ(f.substr(0, 2), "BM");
  EXPECT_EQ(U32(f, 2), f.size());
  EXPECT_EQ(U32(f, 6), 0u);
  EXPECT_EQ(U32(f, 10), 54u);
  EXPECT_EQ(U32(f, 14), 40u);
  EXPECT_EQ(U32(f, 18), 4u);
  EXPECT_EQ(U32(f, 22), 3u);
  EXPECT_EQ(U16(f, 26), 1);
  EXPECT_EQ(U16(f, 28), 24);
  EXPECT_EQ(U32(f, 30), 0u);
  EXPECT_EQ(U32(f, 34), rowSize * 3);
  EXPECT_EQ(U32(f, 38), 3780u);   // 96 dpi
  EXPECT_EQ(U32(f, 42), 11811u);  // 300 dpi
  EXPECT_EQ(U32(f, 46), 0u);
  // The last image row comes first.
  for (int y = 0; y < 3; ++y)
    EXPECT_EQ(f.substr(54 + rowSize * (2 - y), rowSize),
              std::string(reinterpret_cast<const char*>(b.Row(y)), rowSize))
        << "row " << y;
}

TEST(BmpEncoder, RowsArePaddedWithZerosNotStridePadding) {
  Buffer b(3, 2, ViewFormat::BGR24);  // 9 bytes of pixels, stride 12 with junk padding
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 3; ++x) b.Put(x, y, 1, 2, 3);
  MemorySink sink;
  ASSERT_TRUE(EncodeBmp(b.view, sink).ok());
  ASSERT_EQ(sink.bytes.size(), 54u + 24);
  for (int y = 0; y < 2; ++y)
    EXPECT_EQ(sink.bytes.substr(54 + 12 * y + 9, 3), std::string(3, '\0'));
}

TEST(BmpEncoder, IndexedImagesCarryTheirPalette) {
  Buffer b = BilevelBuffer(0xFF102030, 0xFFF0E0D0);
  MemorySink sink;
  ASSERT_TRUE(EncodeBmp(b.view, sink).ok());
  const std::string& f = sink.bytes;
  EXPECT_EQ(U16(f, 28), 1);
  EXPECT_EQ(U32(f, 46), 2u);       // colours used
  EXPECT_EQ(U32(f, 10), 54u + 8);  // pixels after the palette
  EXPECT_EQ(f.substr(54, 8), std::string("\x30\x20\x10\x00\xD0\xE0\xF0\x00", 8));
  // Bottom-up: file row 0 is image row 1.
  EXPECT_EQ(uint8_t(f[62]), 0x00);
  EXPECT_EQ(uint8_t(f[63]), 0x40);
  EXPECT_EQ(uint8_t(f[66]), 0xAA);
  EXPECT_EQ(uint8_t(f[67]), 0x80);
  EXPECT_EQ(f.size(), 62u + 8);
}

TEST(BmpEncoder, EightBitWithShortPaletteWritesWhatItHas) {
  Buffer b(2, 1, ViewFormat::Indexed8);
  b.Row(0)[0] = 0;
  b.Row(0)[1] = 2;
  b.SetPalette({0xFF000000, 0xFF808080, 0xFFFFFFFF});
  MemorySink sink;
  ASSERT_TRUE(EncodeBmp(b.view, sink).ok());
  EXPECT_EQ(U32(sink.bytes, 46), 3u);
  EXPECT_EQ(U32(sink.bytes, 10), 54u + 12);
}

TEST(BmpEncoder, FailedWriteIsReported) {
  Buffer b = ColourBuffer();
  FailingSink sink(60);
  EXPECT_EQ(EncodeBmp(b.view, sink).kind, CodecResult::WriteFailed);
}

// --- PNG ---

TEST(PngEncoder, ColourAndAlphaRoundTripThroughLibpng) {
  for (ViewFormat f : {ViewFormat::BGR24, ViewFormat::BGRA32}) {
    Buffer b = ColourBuffer(f);
    MemorySink sink;
    ASSERT_TRUE(EncodePng(b.view, sink).ok());
    RefImage r = test::ReadPngReference(sink.bytes);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.width, 4);
    ASSERT_EQ(r.height, 3);
    const int n = BitsPerPixel(f) / 8;
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 4; ++x) {
        const uint8_t* p = b.Row(y) + x * n;
        EXPECT_EQ(r.At(x, y, 0), p[2]);
        EXPECT_EQ(r.At(x, y, 1), p[1]);
        EXPECT_EQ(r.At(x, y, 2), p[0]);
        EXPECT_EQ(r.At(x, y, 3), n == 4 ? p[3] : 255);
      }
  }
}

TEST(PngEncoder, IndexedImagesKeepIndexesAndTranslucentEntries) {
  Buffer b = BilevelBuffer(0x00FFFFFF, 0xFF2040C0);  // entry 0 transparent white
  MemorySink sink;
  ASSERT_TRUE(EncodePng(b.view, sink).ok());
  EXPECT_NE(sink.bytes.find("PLTE"), std::string::npos);
  EXPECT_NE(sink.bytes.find("tRNS"), std::string::npos);
  RefImage r = test::ReadPngReference(sink.bytes);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.width, 10);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 10; ++x) {
      const bool one = IndexAt(b, x, y) == 1;
      EXPECT_EQ(r.At(x, y, 3), one ? 255 : 0) << x << "," << y;
      EXPECT_EQ(r.At(x, y, 2), one ? 0xC0 : 0xFF);
    }
}

TEST(PngEncoder, FourBitNibblesHighFirst) {
  Buffer b(3, 1, ViewFormat::Indexed4);
  b.Row(0)[0] = 0x12;
  b.Row(0)[1] = 0x30;
  std::vector<uint32_t> pal(16, 0xFF000000);
  pal[1] = 0xFFFF0000;
  pal[2] = 0xFF00FF00;
  pal[3] = 0xFF0000FF;
  b.SetPalette(pal);
  MemorySink sink;
  ASSERT_TRUE(EncodePng(b.view, sink).ok());
  RefImage r = test::ReadPngReference(sink.bytes);
  ASSERT_EQ(r.width, 3);
  EXPECT_EQ(r.At(0, 0, 0), 255);
  EXPECT_EQ(r.At(1, 0, 1), 255);
  EXPECT_EQ(r.At(2, 0, 2), 255);
  EXPECT_EQ(sink.bytes.find("tRNS"), std::string::npos);
}

TEST(PngEncoder, ResolutionGoesIntoPhys) {
  Buffer b = ColourBuffer();
  b.view.dpiX = b.view.dpiY = 300;
  MemorySink sink;
  ASSERT_TRUE(EncodePng(b.view, sink).ok());
  const size_t at = sink.bytes.find("pHYs");
  ASSERT_NE(at, std::string::npos);
  const std::string v = sink.bytes.substr(at + 4, 9);
  EXPECT_EQ(v, std::string("\x00\x00\x2e\x23\x00\x00\x2e\x23\x01", 9));  // 11811 px/m
}

TEST(PngEncoder, FailedWriteIsReported) {
  Buffer b = ColourBuffer();
  FailingSink sink(10);
  EXPECT_EQ(EncodePng(b.view, sink).kind, CodecResult::WriteFailed);
}

// --- JPEG encoding ---

TEST(JpegEncoder, FlatColoursReadBackWithinTolerance) {
  // Two 8x8 blocks side by side: red and blue; plus an 8 bpp palette image.
  Buffer b(16, 8, ViewFormat::BGRA32);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) x < 8 ? b.Put(x, y, 220, 30, 30, 0) : b.Put(x, y, 20, 40, 200, 0);
  b.view.dpiX = b.view.dpiY = 150;
  MemorySink sink;
  ASSERT_TRUE(EncodeJpeg(b.view, 90, sink).ok());
  RefImage r = test::ReadJpegReference(sink.bytes);
  ASSERT_EQ(r.error, "");
  ASSERT_EQ(r.width, 16);
  ASSERT_EQ(r.height, 8);
  ASSERT_EQ(r.channels, 3);
  EXPECT_EQ(r.dpiX, 150);
  for (int x : {1, 3, 12, 14}) {
    const bool red = x < 8;
    EXPECT_NEAR(r.At(x, 4, 0), red ? 220 : 20, 12);
    EXPECT_NEAR(r.At(x, 4, 1), red ? 30 : 40, 12);
    EXPECT_NEAR(r.At(x, 4, 2), red ? 30 : 200, 12);
  }
}

TEST(JpegEncoder, IndexedImagesAreExpandedThroughThePalette) {
  Buffer b(8, 8, ViewFormat::Indexed8);
  for (int y = 0; y < 8; ++y) std::memset(b.Row(y), 1, 8);
  b.SetPalette({0xFF000000, 0xFF30A060});
  MemorySink sink;
  ASSERT_TRUE(EncodeJpeg(b.view, 95, sink).ok());
  RefImage r = test::ReadJpegReference(sink.bytes);
  ASSERT_EQ(r.error, "");
  EXPECT_NEAR(r.At(3, 3, 0), 0x30, 6);
  EXPECT_NEAR(r.At(3, 3, 1), 0xA0, 6);
  EXPECT_NEAR(r.At(3, 3, 2), 0x60, 6);
}

TEST(JpegEncoder, FailedWriteIsReportedNotFatal) {
  Buffer b = ColourBuffer();
  FailingSink sink(0);
  EXPECT_EQ(EncodeJpeg(b.view, 75, sink).kind, CodecResult::WriteFailed);
}

// --- TIFF encoding ---

TEST(TiffEncoder, EveryLayoutReadsBackThroughLibtiff) {
  struct Case {
    Buffer buffer;
    uint16_t photometric;
  };
  std::vector<Case> cases;
  cases.push_back({ColourBuffer(ViewFormat::BGR24), PHOTOMETRIC_RGB});
  cases.push_back({ColourBuffer(ViewFormat::BGRA32), PHOTOMETRIC_RGB});
  cases.push_back({BilevelBuffer(0xFF000000, 0xFFFFFFFF), PHOTOMETRIC_MINISBLACK});
  cases.push_back({BilevelBuffer(0xFFFFFFFF, 0xFF000000), PHOTOMETRIC_MINISWHITE});
  cases.push_back({BilevelBuffer(0xFFFF0000, 0xFF0000FF), PHOTOMETRIC_PALETTE});
  for (Case& c : cases) {
    Buffer& b = c.buffer;
    b.view.dpiX = b.view.dpiY = 200;
    MemorySink sink;
    ASSERT_TRUE(EncodeTiff(b.view, sink).ok());
    RefImage r = test::ReadTiffReference(sink.bytes);
    ASSERT_EQ(r.error, "");
    ASSERT_EQ(r.width, b.view.width);
    ASSERT_EQ(r.height, b.view.height);
    EXPECT_EQ(r.dpiX, 200);
    TiffDecoder d(reinterpret_cast<const uint8_t*>(sink.bytes.data()), sink.bytes.size());
    TiffHeader h;
    ASSERT_TRUE(d.ReadHeader(h).ok());
    EXPECT_EQ(h.photometric, c.photometric);
    for (int y = 0; y < b.view.height; ++y)
      for (int x = 0; x < b.view.width; ++x) {
        uint8_t rgba[4];
        if (b.view.format == ViewFormat::Indexed1) {
          const uint32_t e = b.palette[IndexAt(b, x, y)];
          rgba[0] = uint8_t(e >> 16), rgba[1] = uint8_t(e >> 8), rgba[2] = uint8_t(e), rgba[3] = 255;
        } else {
          const int n = BitsPerPixel(b.view.format) / 8;
          const uint8_t* p = b.Row(y) + x * n;
          const uint8_t a = n == 4 ? p[3] : 255;
          // libtiff's RGBA reader premultiplies unassociated alpha.
          auto pre = [a](uint8_t v) { return uint8_t((v * a + 127) / 255); };
          rgba[0] = pre(p[2]), rgba[1] = pre(p[1]), rgba[2] = pre(p[0]), rgba[3] = a;
        }
        for (int k = 0; k < 4; ++k) EXPECT_NEAR(r.At(x, y, k), rgba[k], 1) << x << "," << y;
      }
  }
}

// --- JPEG decoding ---

struct JpegInput {
  test::RefJpegKind kind;
  int comps;
};

std::vector<uint8_t> TwoBlockPixels(int comps, const uint8_t* left, const uint8_t* right) {
  std::vector<uint8_t> px(16 * 8 * comps);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x)
      std::memcpy(&px[(y * 16 + x) * comps], x < 8 ? left : right, comps);
  return px;
}

JpegHeader Header(const std::string& file, JpegDecoder& d) {
  JpegHeader h;
  EXPECT_TRUE(d.ReadHeader(h).ok());
  (void)file;
  return h;
}

TEST(JpegDecoder, GrayAndColourDecodeToExpectedPixels) {
  const uint8_t g1[] = {40}, g2[] = {210};
  const uint8_t c1[] = {200, 50, 30}, c2[] = {10, 120, 240};
  const std::string gray = test::MakeJpegReference(test::RefJpegKind::Gray, 16, 8, TwoBlockPixels(1, g1, g2));
  const std::string rgb = test::MakeJpegReference(test::RefJpegKind::RGB, 16, 8, TwoBlockPixels(3, c1, c2));
  {
    JpegDecoder d(reinterpret_cast<const uint8_t*>(gray.data()), gray.size());
    JpegHeader h = Header(gray, d);
    EXPECT_EQ(h.color, JpegColor::Gray);
    EXPECT_EQ(h.components, 1);
    std::vector<uint8_t> out(16 * 8);
    ASSERT_TRUE(d.Decode(JpegOutput::Gray8, out.data(), 16).ok());
    EXPECT_NEAR(out[3 * 16 + 2], 40, 2);
    EXPECT_NEAR(out[3 * 16 + 13], 210, 2);
  }
  {
    JpegDecoder d(reinterpret_cast<const uint8_t*>(gray.data()), gray.size());
    Header(gray, d);
    std::vector<uint8_t> out(48 * 8);
    ASSERT_TRUE(d.Decode(JpegOutput::BGR24, out.data(), 48).ok());
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(out[2 * 48 + 13 * 3 + k], 210, 2);
  }
  {
    JpegDecoder d(reinterpret_cast<const uint8_t*>(rgb.data()), rgb.size());
    JpegHeader h = Header(rgb, d);
    EXPECT_EQ(h.color, JpegColor::YCbCr);
    EXPECT_EQ(h.width, 16);
    EXPECT_EQ(h.height, 8);
    std::vector<uint8_t> out(48 * 8 + 4);
    ASSERT_TRUE(d.Decode(JpegOutput::BGR24, out.data(), 48).ok());
    const uint8_t* l = &out[5 * 48 + 2 * 3];
    const uint8_t* r = &out[5 * 48 + 12 * 3];
    EXPECT_NEAR(l[2], 200, 3); EXPECT_NEAR(l[1], 50, 3); EXPECT_NEAR(l[0], 30, 3);
    EXPECT_NEAR(r[2], 10, 3);  EXPECT_NEAR(r[1], 120, 3); EXPECT_NEAR(r[0], 240, 3);
    EXPECT_EQ(d.Warnings(), 0);
  }
}

TEST(JpegDecoder, CmykAndYcckAreConvertedAndAvailableRaw) {
  // Ink values; Adobe files store them inverted.
  const uint8_t ink1[] = {0, 255, 255, 0}, ink2[] = {30, 60, 90, 40};
  uint8_t st1[4], st2[4];
  for (int i = 0; i < 4; ++i) st1[i] = uint8_t(255 - ink1[i]), st2[i] = uint8_t(255 - ink2[i]);
  for (test::RefJpegKind kind : {test::RefJpegKind::CMYK, test::RefJpegKind::YCCK}) {
    const std::string f = test::MakeJpegReference(kind, 16, 8, TwoBlockPixels(4, st1, st2));
    ASSERT_FALSE(f.empty());
    JpegDecoder d(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    JpegHeader h = Header(f, d);
    EXPECT_EQ(h.color, kind == test::RefJpegKind::CMYK ? JpegColor::CMYK : JpegColor::YCCK);
    EXPECT_TRUE(h.adobe);
    std::vector<uint8_t> out(48 * 8);
    ASSERT_TRUE(d.Decode(JpegOutput::BGR24, out.data(), 48).ok());
    uint8_t r, g, b;
    CmykToRgb(ink2[0], ink2[1], ink2[2], ink2[3], r, g, b);
    const uint8_t* p = &out[4 * 48 + 12 * 3];
    EXPECT_NEAR(p[2], r, 3);
    EXPECT_NEAR(p[1], g, 3);
    EXPECT_NEAR(p[0], b, 3);
    p = &out[4 * 48 + 3 * 3];  // pure red ink mix: C 0, M 255, Y 255 → red
    EXPECT_NEAR(p[2], 255, 3);
    EXPECT_NEAR(p[1], 0, 3);
    EXPECT_NEAR(p[0], 0, 3);

    JpegDecoder raw(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    Header(f, raw);
    std::vector<uint8_t> cmyk(64 * 8);
    ASSERT_TRUE(raw.Decode(JpegOutput::CMYK32, cmyk.data(), 64).ok());
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(cmyk[2 * 64 + 12 * 4 + i], st2[i], 3);
  }
}

TEST(JpegDecoder, ConversionsThatDoNotFitAreRefused) {
  const uint8_t ink[] = {0, 0, 0, 0};
  const std::string f = test::MakeJpegReference(test::RefJpegKind::CMYK, 8, 8, std::vector<uint8_t>(256, ink[0]));
  JpegDecoder d(reinterpret_cast<const uint8_t*>(f.data()), f.size());
  Header(f, d);
  std::vector<uint8_t> out(64);
  EXPECT_EQ(d.Decode(JpegOutput::Gray8, out.data(), 8).kind, CodecResult::Unsupported);

  const std::string g = test::MakeJpegReference(test::RefJpegKind::Gray, 8, 8, std::vector<uint8_t>(64, 9));
  JpegDecoder e(reinterpret_cast<const uint8_t*>(g.data()), g.size());
  Header(g, e);
  EXPECT_EQ(e.Decode(JpegOutput::CMYK32, out.data(), 8).kind, CodecResult::Unsupported);
}

TEST(JpegDecoder, DensityGivesTheResolution) {
  struct Case { int unit, x, y; float dpiX, dpiY; };
  for (const Case& c : {Case{1, 300, 150, 300, 150}, Case{2, 100, 50, 254, 127}, Case{0, 1, 1, 0, 0}}) {
    const std::string f = test::MakeJpegReference(test::RefJpegKind::Gray, 8, 8, std::vector<uint8_t>(64, 1), 90, c.unit, c.x, c.y);
    JpegDecoder d(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    JpegHeader h = Header(f, d);
    EXPECT_TRUE(h.jfif);
    EXPECT_FLOAT_EQ(h.DpiX(), c.dpiX) << c.unit;
    EXPECT_FLOAT_EQ(h.DpiY(), c.dpiY) << c.unit;
  }
}

TEST(JpegDecoder, BrokenDataGivesAStatusNotAnExit) {
  const std::string good = test::MakeJpegReference(test::RefJpegKind::RGB, 16, 8, std::vector<uint8_t>(16 * 8 * 3, 77));
  const std::vector<std::string> broken = {
      "",
      "not a jpeg at all",
      std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10),  // header cut short
      good.substr(0, 20),
  };
  for (const std::string& f : broken) {
    JpegDecoder d(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    JpegHeader h;
    const CodecResult r = d.ReadHeader(h);
    EXPECT_FALSE(r.ok()) << f.size();
    std::vector<uint8_t> out(48 * 8);
    EXPECT_FALSE(d.Decode(JpegOutput::BGR24, out.data(), 48).ok());
  }
  // A frame with a zero width.
  std::string zero = good;
  const size_t sof = zero.find("\xFF\xC0");
  ASSERT_NE(sof, std::string::npos);
  zero[sof + 7] = zero[sof + 8] = 0;
  JpegDecoder d(reinterpret_cast<const uint8_t*>(zero.data()), zero.size());
  JpegHeader h;
  EXPECT_FALSE(d.ReadHeader(h).ok());
}

TEST(JpegDecoder, TruncatedScanStillGivesRowsWithAWarning) {
  std::vector<uint8_t> px(64 * 64 * 3);
  for (size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7);
  const std::string f = test::MakeJpegReference(test::RefJpegKind::RGB, 64, 64, px, 90);
  const std::string cut = f.substr(0, f.size() / 2);
  JpegDecoder d(reinterpret_cast<const uint8_t*>(cut.data()), cut.size());
  JpegHeader h;
  ASSERT_TRUE(d.ReadHeader(h).ok());
  std::vector<uint8_t> out(64 * 3 * 64);
  EXPECT_TRUE(d.Decode(JpegOutput::BGR24, out.data(), 64 * 3).ok());
  EXPECT_GT(d.Warnings(), 0);
}

// --- TIFF decoding ---

TEST(TiffDecoder, CcittG3AndG4DecodeToTheBits) {
  const int w = 37, h = 21;
  const std::vector<uint8_t> rows = test::BilevelPattern(w, h);
  for (int comp : {COMPRESSION_CCITTFAX3, COMPRESSION_CCITTFAX4}) {
    const std::string f = test::MakeBilevelTiffReference(w, h, rows, comp, 204);
    ASSERT_FALSE(f.empty());
    TiffDecoder d(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    TiffHeader th;
    ASSERT_TRUE(d.ReadHeader(th).ok());
    EXPECT_EQ(th.width, w);
    EXPECT_EQ(th.height, h);
    EXPECT_TRUE(th.Bilevel());
    EXPECT_EQ(th.compression, comp);
    EXPECT_EQ(th.photometric, PHOTOMETRIC_MINISWHITE);
    EXPECT_FLOAT_EQ(th.dpiX, 204);
    const int stride = 8;  // 4-byte aligned ⌈37/8⌉
    std::vector<uint8_t> out(size_t(stride) * h, 0);
    ASSERT_TRUE(d.DecodeBilevel(out.data(), stride).ok());
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        ASSERT_EQ(test::BitAt(out.data(), stride, x, y), test::BitAt(rows.data(), 5, x, y))
            << comp << " at " << x << "," << y;
  }
}

void PutTag(std::string& d, uint16_t tag, uint16_t type, uint32_t value) {
  auto put16 = [&](uint16_t v) { d += char(v & 0xFF); d += char(v >> 8); };
  auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) d += char((v >> (8 * i)) & 0xFF); };
  put16(tag);
  put16(type);
  put32(1);
  if (type == 3) { put16(uint16_t(value)); put16(0); } else put32(value);
}

// The little TIFF the image decoder writes around raw CCITT data: data at 8, directory right
// after it (not padded to an even offset), LONG values for SHORT tags, no photometric tag.
std::string WrapCcitt(const std::string& data, int w, int h, uint16_t compression) {
  std::string f = "II*";
  f += '\0';
  const uint32_t ifd = uint32_t(8 + data.size());
  for (int i = 0; i < 4; ++i) f += char((ifd >> (8 * i)) & 0xFF);
  f += data;
  std::string dir;
  PutTag(dir, 256, 4, uint32_t(w));
  PutTag(dir, 257, 4, uint32_t(h));
  PutTag(dir, 258, 3, 1);
  PutTag(dir, 259, 3, compression);
  PutTag(dir, 266, 3, 1);
  PutTag(dir, 273, 4, 8);
  PutTag(dir, 274, 4, 1);
  PutTag(dir, 277, 4, 1);
  PutTag(dir, 278, 4, uint32_t(h));
  PutTag(dir, 279, 4, uint32_t(data.size()));
  PutTag(dir, 284, 4, 1);
  PutTag(dir, 296, 4, 2);
  PutTag(dir, 339, 4, 1);
  f += char(13);
  f += '\0';
  f += dir;
  f += std::string(4, '\0');
  return f;
}

TEST(TiffDecoder, HandBuiltCcittWrapperIsAccepted) {
  const int w = 45, h = 9;  // odd sizes so the raw data, and the directory offset, are odd
  const std::vector<uint8_t> rows = test::BilevelPattern(w, h);
  std::string raw = test::RawStripReference(test::MakeBilevelTiffReference(w, h, rows, COMPRESSION_CCITTFAX4));
  ASSERT_FALSE(raw.empty());
  if (raw.size() % 2 == 0) raw += '\0';  // trailing fill after the G4 data is harmless
  const std::string f = WrapCcitt(raw, w, h, 4);
  TiffDecoder d(reinterpret_cast<const uint8_t*>(f.data()), f.size());
  TiffHeader th;
  ASSERT_TRUE(d.ReadHeader(th).ok());
  EXPECT_EQ(th.width, w);
  EXPECT_EQ(th.height, h);
  EXPECT_TRUE(th.Bilevel());
  EXPECT_EQ(th.photometric, PHOTOMETRIC_MINISWHITE);
  std::vector<uint8_t> out(size_t(8) * h, 0);
  ASSERT_TRUE(d.DecodeBilevel(out.data(), 8).ok());
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      ASSERT_EQ(test::BitAt(out.data(), 8, x, y), test::BitAt(rows.data(), 6, x, y)) << x << "," << y;
}

TEST(TiffDecoder, GarbageAndTruncatedFilesFailCleanly) {
  const std::vector<uint8_t> rows = test::BilevelPattern(40, 30);
  const std::string good = test::MakeBilevelTiffReference(40, 30, rows, COMPRESSION_CCITTFAX4);
  for (const std::string& f : {std::string(), std::string("II*\0\xFF\xFF\xFF\x7F", 8),
                               std::string("garbage garbage"), good.substr(0, 12)}) {
    TiffDecoder d(reinterpret_cast<const uint8_t*>(f.data()), f.size());
    TiffHeader th;
    EXPECT_FALSE(d.ReadHeader(th).ok()) << f.size();
    std::vector<uint8_t> out(8 * 30);
    EXPECT_FALSE(d.DecodeBilevel(out.data(), 8).ok());
  }
}

TEST(TiffDecoder, ColourImagesComeOutAsPremultipliedBgra) {
  Buffer b = ColourBuffer(ViewFormat::BGRA32);
  MemorySink sink;
  ASSERT_TRUE(EncodeTiff(b.view, sink).ok());
  TiffDecoder d(reinterpret_cast<const uint8_t*>(sink.bytes.data()), sink.bytes.size());
  TiffHeader th;
  ASSERT_TRUE(d.ReadHeader(th).ok());
  EXPECT_FALSE(th.Bilevel());
  std::vector<uint8_t> out(16 * 3);
  EXPECT_FALSE(d.DecodePremultipliedBGRA(out.data(), 12).ok());  // stride must be 4·width
  ASSERT_TRUE(d.DecodePremultipliedBGRA(out.data(), 16).ok());
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x) {
      const uint8_t* p = b.Row(y) + 4 * x;
      const uint8_t* q = &out[y * 16 + 4 * x];
      EXPECT_EQ(q[3], p[3]);
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(q[k], (p[k] * p[3] + 127) / 255, 1);
    }
}

}  // namespace
}  // namespace vx::gdip::codecs
