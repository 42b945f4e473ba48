// Shared pieces of the image tests: a parser loaded from one image stream, the drawing layer
// started, corpus files read whole.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/InMemoryDocument.h"
#include "core/PDFDocument.h"
#include "images/uImageParser.h"
#include "platform/GdipSession.h"
#include "platform/gdiplus/GdiPlus.h"
#include "platform/gdiplus/codecs/JpegEncoder.h"
#include "support/CorpusManifest.h"

namespace vxtest {

class ImageTest : public GdipTest {
 protected:
  void SetUp() override {
    GdipTest::SetUp();
    vx::InstallImageDecoding();
  }

  // A parser loaded from a stream with dictionary Dict and raw bytes Data; further objects
  // (masks, palettes) go in with docs.Add / docs.AddStream first.
  std::unique_ptr<vx::TImageParser> Load(const std::string& Dict, const std::string& Data,
                                         vx::TLumarexStatus* Status = nullptr) {
    vx::TPDFStream* s = docs.AddStream(10, Dict, Data);
    auto p = std::make_unique<vx::TImageParser>(&docs.doc);
    const vx::TLumarexStatus st = p->LoadFromPDFStream(s);
    if (Status) *Status = st;
    return p;
  }

  // Pixel (x, y) of a bitmap as 0xAARRGGBB (through its palette when indexed).
  static uint32_t Pixel(vx::gdip::Bitmap* b, int x, int y) {
    vx::gdip::Color c;
    EXPECT_EQ(b->GetPixel(x, y, &c), vx::gdip::Ok);
    return c.GetValue();
  }

  InMemoryDocument docs;
};

// A JPEG of Width x Height pixels of one grey level, or (Rgb) of one B, G, R colour.
inline std::string Jpeg(int Width, int Height, uint8_t B, uint8_t G, uint8_t R, bool Rgb) {
  namespace codecs = vx::gdip::codecs;
  const int channels = Rgb ? 3 : 1;
  std::vector<uint8_t> pixels(size_t(Width) * Height * channels);
  for (size_t i = 0; i < pixels.size(); i += channels) {
    pixels[i] = B;
    if (Rgb) pixels[i + 1] = G, pixels[i + 2] = R;
  }
  uint32_t gray[256];
  for (uint32_t i = 0; i < 256; ++i) gray[i] = 0xFF000000u | i * 0x010101u;
  codecs::ImageView view{Width, Height, Width * channels, Rgb ? codecs::ViewFormat::BGR24 : codecs::ViewFormat::Indexed8,
                         pixels.data(), Rgb ? nullptr : gray, Rgb ? 0u : 256u};
  codecs::MemorySink sink;
  EXPECT_TRUE(codecs::EncodeJpeg(view, 95, sink).ok());
  return sink.bytes;
}
inline std::string GrayJpeg(int Width, int Height, uint8_t Level) { return Jpeg(Width, Height, Level, 0, 0, false); }

}  // namespace vxtest
