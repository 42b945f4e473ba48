// The encoder list and saving bitmaps, read back by libpng, libjpeg and libtiff directly.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/CodecReference.h"
#include "platform/GdipSession.h"
#include "platform/com/ComStreams.h"
#include "platform/gdiplus/codecs/ImageDecode.h"
#include "platform/gdiplus/codecs/ImageSave.h"

namespace vx::gdip {
namespace {

using test::RefImage;

class ImageSaveTest : public vxtest::GdipTest {};

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Encode(Bitmap& b, const CLSID& clsid) {
  codecs::MemorySink sink;
  EXPECT_EQ(SaveImageToSink(&b, sink, &clsid, nullptr), Ok);
  return sink.bytes;
}

// A 5x3 bitmap of `format` whose pixels are set through SetPixel from a fixed pattern.
ARGB PatternColour(int x, int y) {
  return Color::MakeARGB(uint8_t(255 - 40 * y), uint8_t(50 * x), uint8_t(80 * y + 10), uint8_t(200 - 30 * x));
}

TEST(ImageEncoders, ListInOrderWithTheirIdsAndMimeTypes) {
  uint32_t n = 0, size = 0;
  ASSERT_EQ(GetImageEncodersSize(&n, &size), Ok);
  ASSERT_EQ(n, 5u);
  ASSERT_GT(size, n * sizeof(ImageCodecInfo));
  std::vector<uint8_t> buf(size);
  auto* info = reinterpret_cast<ImageCodecInfo*>(buf.data());
  EXPECT_EQ(GetImageEncoders(n, size - 1, info), InvalidParameter);
  ASSERT_EQ(GetImageEncoders(n, size, info), Ok);
  const std::u16string mimes[] = {u"image/bmp", u"image/jpeg", u"image/gif", u"image/tiff", u"image/png"};
  const CLSID ids[] = {EncoderClsidBMP, EncoderClsidJPEG, EncoderClsidGIF, EncoderClsidTIFF, EncoderClsidPNG};
  const GUID formats[] = {ImageFormatBMP, ImageFormatJPEG, ImageFormatGIF, ImageFormatTIFF, ImageFormatPNG};
  for (uint32_t i = 0; i < n; ++i) {
    EXPECT_EQ(std::u16string(info[i].MimeType), mimes[i]);
    EXPECT_TRUE(info[i].Clsid == ids[i]);
    EXPECT_TRUE(info[i].FormatID == formats[i]);
    EXPECT_TRUE(info[i].Flags & ImageCodecFlagsEncoder);
    ASSERT_EQ(info[i].SigCount, 1u);
    // Every string and signature lies inside the caller's buffer.
    for (const void* p : {static_cast<const void*>(info[i].MimeType), static_cast<const void*>(info[i].CodecName),
                          static_cast<const void*>(info[i].SigPattern),
                          static_cast<const void*>(info[i].SigMask + info[i].SigSize - 1)}) {
      EXPECT_GE(static_cast<const uint8_t*>(p), buf.data());
      EXPECT_LT(static_cast<const uint8_t*>(p), buf.data() + size);
    }
  }
  EXPECT_EQ(info[4].SigPattern[1], 'P');
  EXPECT_EQ(info[2].SigPattern[0], 'G');
  // The encoder class IDs as published: {557CF406-1A04-11D3-9A73-0000F81EF32E} for PNG.
  EXPECT_EQ(EncoderClsidPNG.Data1, 0x557CF406u);
  EXPECT_EQ(EncoderClsidPNG.Data4[7], 0x2E);
  EXPECT_EQ(ImageFormatJPEG.Data1, 0xB96B3CAEu);
}

TEST(ImageEncoders, LookupByMimeTypeIgnoresCaseAndByFormatMapsMemoryBmp) {
  CLSID c{};
  EXPECT_TRUE(FindEncoderByMimeType(u"IMAGE/PNG", &c));
  EXPECT_TRUE(c == EncoderClsidPNG);
  EXPECT_TRUE(FindEncoderByMimeType(u"Image/Bmp", &c));
  EXPECT_TRUE(c == EncoderClsidBMP);
  EXPECT_TRUE(FindEncoderByMimeType(u"image/jpeg", &c));
  EXPECT_TRUE(c == EncoderClsidJPEG);
  EXPECT_TRUE(FindEncoderByMimeType(u"image/gif", &c));
  EXPECT_TRUE(c == EncoderClsidGIF);
  EXPECT_FALSE(FindEncoderByMimeType(u"image/webp", &c));
  EXPECT_FALSE(FindEncoderByMimeType(u"image/pn", &c));
  EXPECT_FALSE(FindEncoderByMimeType(u"", &c));
  EXPECT_TRUE(FindEncoderByFormat(ImageFormatMemoryBMP, &c));
  EXPECT_TRUE(c == EncoderClsidBMP);
  EXPECT_TRUE(FindEncoderByFormat(ImageFormatTIFF, &c));
  EXPECT_TRUE(c == EncoderClsidTIFF);
  EXPECT_FALSE(FindEncoderByFormat(ImageFormatEMF, &c));
  EXPECT_FALSE(FindEncoderByFormat(GUID_NULL, &c));
}

TEST_F(ImageSaveTest, EveryPixelFormatSavesAsPngWithItsPixels) {
  for (PixelFormat f : {PixelFormat1bppIndexed, PixelFormat4bppIndexed, PixelFormat8bppIndexed,
                        PixelFormat24bppRGB, PixelFormat32bppARGB, PixelFormat32bppPARGB}) {
    Bitmap b(5, 3, f);
    ASSERT_TRUE(b.IsValid());
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) ASSERT_EQ(b.SetPixel(x, y, Color(PatternColour(x, y))), Ok);
    RefImage r = test::ReadPngReference(Encode(b, EncoderClsidPNG));
    ASSERT_EQ(r.error, "") << f;
    ASSERT_EQ(r.width, 5);
    ASSERT_EQ(r.height, 3);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) {
        Color want;
        ASSERT_EQ(b.GetPixel(x, y, &want), Ok);
        // PARGB keeps premultiplied values, so reading back straight colours may round by 1-2.
        const int tol = f == PixelFormat32bppPARGB ? 2 : 0;
        EXPECT_NEAR(r.At(x, y, 0), want.GetR(), tol) << std::hex << f << " " << x << "," << y;
        EXPECT_NEAR(r.At(x, y, 1), want.GetG(), tol);
        EXPECT_NEAR(r.At(x, y, 2), want.GetB(), tol);
        EXPECT_EQ(r.At(x, y, 3), want.GetA());
      }
  }
}

TEST_F(ImageSaveTest, PremultipliedPixelsAreSavedStraight) {
  Bitmap b(1, 1, PixelFormat32bppPARGB);
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeWrite, PixelFormat32bppPARGB, &d), Ok);
  uint8_t* p = static_cast<uint8_t*>(d.Scan0);
  p[0] = 20, p[1] = 40, p[2] = 64, p[3] = 128;  // B, G, R premultiplied by 128/255
  b.UnlockBits(&d);
  RefImage r = test::ReadPngReference(Encode(b, EncoderClsidPNG));
  ASSERT_EQ(r.error, "");
  EXPECT_NEAR(r.At(0, 0, 0), 128, 1);
  EXPECT_NEAR(r.At(0, 0, 1), 80, 1);
  EXPECT_NEAR(r.At(0, 0, 2), 40, 1);
  EXPECT_EQ(r.At(0, 0, 3), 128);
}

TEST_F(ImageSaveTest, BmpKeepsTheBitmapsDepthAndResolution) {
  struct Case { PixelFormat format; uint16_t bits; uint32_t colours; };
  for (const Case& c : {Case{PixelFormat1bppIndexed, 1, 2}, Case{PixelFormat8bppIndexed, 8, 256},
                        Case{PixelFormat24bppRGB, 24, 0}, Case{PixelFormat32bppARGB, 32, 0},
                        Case{PixelFormat32bppPARGB, 32, 0}}) {
    Bitmap b(3, 2, c.format);
    ASSERT_EQ(b.SetResolution(72, 144), Ok);
    b.SetPixel(2, 0, Color(0xFFFFFFFF));
    const std::string f = Encode(b, EncoderClsidBMP);
    ASSERT_GE(f.size(), 54u);
    auto u32 = [&f](size_t at) { return uint32_t(uint8_t(f[at])) | uint32_t(uint8_t(f[at + 1])) << 8 |
                                        uint32_t(uint8_t(f[at + 2])) << 16 | uint32_t(uint8_t(f[at + 3])) << 24; };
    EXPECT_EQ(f.substr(0, 2), "BM");
    EXPECT_EQ(u32(2), f.size());
    EXPECT_EQ(u32(18), 3u);
    EXPECT_EQ(u32(22), 2u);  // positive height: bottom-up
    EXPECT_EQ(uint8_t(f[28]), c.bits);
    EXPECT_EQ(u32(38), 2835u);  // 72 dpi in pixels per metre
    EXPECT_EQ(u32(42), 5669u);
    EXPECT_EQ(u32(46), c.colours);
    const uint32_t row = (3 * c.bits + 31) / 32 * 4;
    EXPECT_EQ(f.size(), 54 + 4 * c.colours + 2 * row);
    // Top image row (with the white pixel) is the last file row.
    const size_t top = 54 + 4 * c.colours + row;
    if (c.bits == 1) {
      EXPECT_EQ(uint8_t(f[top]) & 0xE0, 0x20);
    } else if (c.bits >= 24) {
      EXPECT_EQ(uint8_t(f[top + 2 * c.bits / 8]), 0xFF);
    }
  }
}

TEST_F(ImageSaveTest, JpegAndTiffReadBackWithTheirPixels) {
  Bitmap b(16, 16, PixelFormat24bppRGB);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) b.SetPixel(x, y, x < 8 ? Color(200, 40, 40) : Color(30, 60, 220));
  b.SetResolution(300, 300);
  RefImage j = test::ReadJpegReference(Encode(b, EncoderClsidJPEG));
  ASSERT_EQ(j.error, "");
  ASSERT_EQ(j.width, 16);
  ASSERT_EQ(j.channels, 3);
  EXPECT_EQ(j.dpiX, 300);
  EXPECT_NEAR(j.At(2, 5, 0), 200, 16);
  EXPECT_NEAR(j.At(2, 5, 2), 40, 16);
  EXPECT_NEAR(j.At(13, 5, 2), 220, 16);
  RefImage t = test::ReadTiffReference(Encode(b, EncoderClsidTIFF));
  ASSERT_EQ(t.error, "");
  ASSERT_EQ(t.width, 16);
  EXPECT_EQ(t.dpiX, 300);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) {
      Color c;
      b.GetPixel(x, y, &c);
      ASSERT_EQ(t.At(x, y, 0), c.GetR());
      ASSERT_EQ(t.At(x, y, 1), c.GetG());
      ASSERT_EQ(t.At(x, y, 2), c.GetB());
    }
}

TEST_F(ImageSaveTest, FailuresGiveStatuses) {
  Bitmap b(2, 2, PixelFormat24bppRGB);
  codecs::MemorySink sink;
  const CLSID icon{0x557CF407, 0x1A04, 0x11D3, {0x9A, 0x73, 0x00, 0x00, 0xF8, 0x1E, 0xF3, 0x2E}};
  EXPECT_EQ(SaveImageToSink(&b, sink, &icon, nullptr), FileNotFound);
  EXPECT_EQ(SaveImageToSink(&b, sink, nullptr, nullptr), InvalidParameter);
  EXPECT_EQ(SaveImageToSink(nullptr, sink, &EncoderClsidPNG, nullptr), InvalidParameter);
  Bitmap bad(0, 5, PixelFormat24bppRGB);
  EXPECT_EQ(SaveImageToSink(&bad, sink, &EncoderClsidPNG, nullptr), InvalidParameter);
  BitmapData d;
  ASSERT_EQ(b.LockBits(nullptr, ImageLockModeRead, PixelFormat24bppRGB, &d), Ok);
  EXPECT_EQ(SaveImageToSink(&b, sink, &EncoderClsidPNG, nullptr), WrongState);
  b.UnlockBits(&d);
  EXPECT_TRUE(sink.bytes.empty());
  EXPECT_EQ(SaveImageToFile(&b, u"/nonexistent-dir/x.png", &EncoderClsidPNG, nullptr), Win32Error);
}

TEST_F(ImageSaveTest, SavesToAFileByUtf16Name) {
  char name[] = "/tmp/vx-save-XXXXXX";
  const int fd = mkstemp(name);
  ASSERT_GE(fd, 0);
  close(fd);
  std::u16string path;
  for (const char* p = name; *p; ++p) path += char16_t(*p);
  Bitmap b(4, 4, PixelFormat32bppARGB);
  b.SetPixel(1, 1, Color(0x80FF0000));
  ASSERT_EQ(SaveImageToFile(&b, path.c_str(), &EncoderClsidPNG, nullptr), Ok);
  RefImage r = test::ReadPngReference(ReadFile(name));
  EXPECT_EQ(r.error, "");
  EXPECT_EQ(r.width, 4);
  EXPECT_EQ(r.At(1, 1, 3), 0x80);
  EXPECT_EQ(r.At(1, 1, 0), 0xFF);
  // An unknown encoder leaves the existing file alone.
  const CLSID none{};
  EXPECT_EQ(SaveImageToFile(&b, path.c_str(), &none, nullptr), FileNotFound);
  EXPECT_FALSE(ReadFile(name).empty());
  std::remove(name);
}

TEST_F(ImageSaveTest, SavesIntoAStreamAndDecodesBackFromIt) {
  IStream* stream = com::CreateMemoryIStream(std::string("xy"));
  ASSERT_NE(stream, nullptr);
  ASSERT_EQ(stream->Seek(2, VXL_STREAM_SEEK_SET, nullptr), VXL_S_OK);  // after what is there
  Bitmap b(9, 5, PixelFormat1bppIndexed);
  b.SetPixel(3, 2, Color(0xFFFFFFFF));
  ASSERT_EQ(SaveImageToStream(&b, stream, &EncoderClsidTIFF, nullptr), Ok);
  ASSERT_EQ(stream->Seek(0, VXL_STREAM_SEEK_SET, nullptr), VXL_S_OK);
  char head[2];
  ULONG got = 0;
  stream->Read(head, 2, &got);
  EXPECT_EQ(std::string(head, 2), "xy");
  std::unique_ptr<Bitmap> back;
  ASSERT_EQ(CreateBitmapFromStream(stream, back), Ok);
  EXPECT_EQ(back->GetPixelFormat(), PixelFormat1bppIndexed);
  EXPECT_EQ(back->GetWidth(), 9u);
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) {
      Color c;
      back->GetPixel(x, y, &c);
      EXPECT_EQ(c.GetValue(), x == 3 && y == 2 ? 0xFFFFFFFFu : 0xFF000000u) << x << "," << y;
    }
  EXPECT_EQ(SaveImageToStream(&b, nullptr, &EncoderClsidPNG, nullptr), InvalidParameter);
  EXPECT_EQ(CreateBitmapFromStream(nullptr, back), InvalidParameter);
  stream->Release();
}

}  // namespace
}  // namespace vx::gdip
