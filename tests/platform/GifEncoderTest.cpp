// GIF files of the encoder, decoded by giflib's own tools (gif2rgb, giftext).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/GdipSession.h"
#include "platform/gdiplus/Bitmap.h"
#include "platform/gdiplus/codecs/GifEncoder.h"
#include "platform/gdiplus/codecs/ImageCodecs.h"
#include "platform/gdiplus/codecs/ImageSave.h"

namespace vx::gdip::codecs {
namespace {

bool HaveGiflibTools() { return std::system("gif2rgb -h >/dev/null 2>&1; command -v giftext >/dev/null") == 0; }

std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

std::string Run(const std::string& cmd) {
  std::string out;
  if (FILE* p = popen(cmd.c_str(), "r")) {
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    pclose(p);
  }
  return out;
}

// The GIF decoded by gif2rgb: packed RGB triples, top-down (empty when it failed).
struct Decoded {
  std::string rgb;
  std::string text;  // giftext's report
  uint32_t At(int32_t width, int32_t x, int32_t y) const {
    const size_t i = (size_t(y) * width + x) * 3;
    return uint32_t(uint8_t(rgb[i])) << 16 | uint32_t(uint8_t(rgb[i + 1])) << 8 | uint8_t(rgb[i + 2]);
  }
};

Decoded Decode(const std::string& gif) {
  const std::string base = testing::TempDir() + "vx_gif_" + std::to_string(getpid());
  { std::ofstream(base + ".gif", std::ios::binary) << gif; }
  Decoded d;
  const int rc = std::system(("gif2rgb -1 -o " + base + ".rgb " + base + ".gif 2>/dev/null").c_str());
  if (rc == 0) d.rgb = ReadAll(base + ".rgb");
  d.text = Run("giftext " + base + ".gif 2>&1");
  std::remove((base + ".gif").c_str());
  std::remove((base + ".rgb").c_str());
  return d;
}

std::string Encode(const ImageView& v) {
  MemorySink sink;
  EXPECT_TRUE(EncodeGif(v, sink).ok());
  return sink.bytes;
}

class GifEncoderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveGiflibTools()) GTEST_SKIP() << "giflib-tools (gif2rgb, giftext) not installed";
  }
};

TEST_F(GifEncoderTest, IndexedViewsKeepTheirPaletteAndIndexes) {
  std::mt19937 rng(7);
  for (ViewFormat f : {ViewFormat::Indexed1, ViewFormat::Indexed4, ViewFormat::Indexed8}) {
    const int bpp = BitsPerPixel(f);
    SCOPED_TRACE(bpp);
    const int32_t w = 37, h = 23;  // rows that end inside a byte
    std::vector<uint32_t> palette(size_t(1) << bpp);
    for (size_t i = 0; i < palette.size(); ++i) palette[i] = 0xFF000000u | (uint32_t(rng()) & 0xFFFFFFu);
    const ptrdiff_t stride = (w * bpp + 31) / 32 * 4;
    std::vector<uint8_t> data(size_t(stride) * h, 0);
    std::vector<int> indexes;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x) {
        const int v = int(rng() % palette.size());
        indexes.push_back(v);
        const int bit = x * bpp;
        data[size_t(y) * stride + (bit >> 3)] |= uint8_t(v << (8 - bpp - (bit & 7)));
      }
    ImageView v;
    v.width = w;
    v.height = h;
    v.stride = stride;
    v.format = f;
    v.scan0 = data.data();
    v.palette = palette.data();
    v.paletteCount = uint32_t(palette.size());
    const Decoded d = Decode(Encode(v));
    ASSERT_EQ(d.rgb.size(), size_t(w) * h * 3) << d.text;
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        ASSERT_EQ(d.At(w, x, y), palette[size_t(indexes[size_t(y) * w + x])] & 0xFFFFFFu) << x << "," << y;
  }
}

// A page-sized picture of noise (the dictionary fills and starts over many times), flat
// areas and a grey ramp: palette colours come back exact, flat colours keep their mean
// under the dither, and no pixel strays beyond one cube step.
TEST_F(GifEncoderTest, TrueColourDithersToTheFixedPalette) {
  const int32_t w = 640, h = 480;
  std::vector<uint8_t> px(size_t(w) * h * 3);
  std::mt19937 rng(3);
  auto colour = [](int32_t x, int32_t y, uint32_t noise) -> uint32_t {
    if (y < 160) return noise & 0xFFFFFF;                        // noise
    if (y < 240) return x < 320 ? 0xFF0000u : 0x336699u;          // cube colours
    if (y < 320) return x < 320 ? 0x6496C8u : 0x808080u;          // between levels
    const uint32_t g = uint32_t(x * 255 / (w - 1));               // grey ramp
    return g << 16 | g << 8 | g;
  };
  std::vector<uint32_t> want(size_t(w) * h);
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t c = colour(x, y, rng());
      want[size_t(y) * w + x] = c;
      uint8_t* p = &px[(size_t(y) * w + x) * 3];
      p[0] = uint8_t(c), p[1] = uint8_t(c >> 8), p[2] = uint8_t(c >> 16);
    }
  ImageView v;
  v.width = w;
  v.height = h;
  v.stride = w * 3;
  v.format = ViewFormat::BGR24;
  v.scan0 = px.data();
  const std::string gif = Encode(v);
  EXPECT_LT(gif.size(), size_t(w) * h);  // compressed
  const Decoded d = Decode(gif);
  ASSERT_EQ(d.rgb.size(), size_t(w) * h * 3) << d.text;
  auto channel = [](uint32_t c, int k) { return int((c >> (8 * k)) & 0xFF); };
  for (int32_t y = 0; y < h; ++y)
    for (int32_t x = 0; x < w; ++x) {
      const uint32_t got = d.At(w, x, y), c = want[size_t(y) * w + x];
      for (int k = 0; k < 3; ++k) ASSERT_LE(std::abs(channel(got, k) - channel(c, k)), 51) << x << "," << y;
      if (y >= 160 && y < 240) {
        ASSERT_EQ(got, c) << x << "," << y;
      }
    }
  // Flat colours between the levels: the mean of an 8x8 block stays within a few levels.
  for (int32_t bx : {40, 360}) {
    int sum[3] = {0, 0, 0};
    for (int32_t y = 264; y < 272; ++y)
      for (int32_t x = bx; x < bx + 8; ++x)
        for (int k = 0; k < 3; ++k) sum[k] += channel(d.At(w, x, y), k);
    const uint32_t c = want[size_t(264) * w + bx];
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(sum[k] / 64.0, channel(c, k), 8.0) << bx << " channel " << k;
  }
  // The grey ramp stays grey.
  for (int32_t x = 0; x < w; x += 7) {
    const uint32_t got = d.At(w, x, 400);
    EXPECT_TRUE(channel(got, 0) == channel(got, 1) && channel(got, 1) == channel(got, 2)) << x;
  }
}

class GifSaveTest : public vxtest::GdipTest {
 protected:
  void SetUp() override {
    if (!HaveGiflibTools()) GTEST_SKIP() << "giflib-tools (gif2rgb, giftext) not installed";
    vxtest::GdipTest::SetUp();
  }
};

// Through the encoder list: the GIF class ID and MIME type reach the encoder; clear pixels
// become the transparent index.
TEST_F(GifSaveTest, BitmapsSaveThroughTheGifEncoderWithTransparency) {
  CLSID clsid{};
  ASSERT_TRUE(FindEncoderByMimeType(u"IMAGE/GIF", &clsid));
  EXPECT_TRUE(clsid == EncoderClsidGIF);
  ASSERT_TRUE(FindEncoderByFormat(ImageFormatGIF, &clsid));
  EXPECT_TRUE(clsid == EncoderClsidGIF);
  Bitmap b(9, 5, PixelFormat32bppPARGB);
  ASSERT_TRUE(b.IsValid());
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 9; ++x) ASSERT_EQ(b.SetPixel(x, y, Color(x < 4 ? 0x00000000u : 0xFF0000FFu)), Ok);
  MemorySink sink;
  ASSERT_EQ(SaveImageToSink(&b, sink, &clsid, nullptr), Ok);
  EXPECT_EQ(sink.bytes.substr(0, 6), "GIF89a");
  const Decoded d = Decode(sink.bytes);
  ASSERT_EQ(d.rgb.size(), size_t(9 * 5 * 3)) << d.text;
  EXPECT_EQ(d.At(9, 6, 2), 0x0000FFu);
  EXPECT_NE(d.text.find("Transparent Index: 255"), std::string::npos) << d.text;
}

}  // namespace
}  // namespace vx::gdip::codecs
