// Images through the codecs: JPEG 2000 fixtures made with opj_compress, CCITT data encoded by
// libtiff at test time inside the TIFF wrapper the decoder builds, and corpus files (JBIG2 with
// globals, JPEG 2000, CCITT).
#include <tiffio.h>

#include "images/ImageTestSupport.h"
#include "core/uCompression.h"
#include "images/uPdfCCITTDecode.h"
#include "platform/gdiplus/codecs/TiffMemory.h"
#include "support/BombStreams.h"
#include "support/HexBytes.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

std::string ReadFixture(const std::string& Name) {
  std::ifstream in("tests/data/images/" + Name, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

class CodecImages : public ImageTest {};

TEST_F(CodecImages, FourChannelJpeg2000WithoutColourSpaceIsCmyk) {
  const std::string j2k = ReadFixture("cmyk.j2k");  // 4 x 2: C, M, Y, K in turn
  ASSERT_FALSE(j2k.empty());
  auto p = Load("<< /Width 4 /Height 2 /Filter /JPXDecode >>", j2k);
  ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK);
  const uint32_t expected[] = {0xFF00FFFFu, 0xFFFF00FFu, 0xFFFFFF00u, 0xFF000000u};
  for (int x = 0; x < 4; ++x) EXPECT_EQ(Pixel(p->FComposedBitmap.get(), x, 1), expected[x]) << x;
}

TEST_F(CodecImages, Jpeg2000AlphaChannelMasksTheImage) {
  const std::string jp2 = ReadFixture("rgba.jp2");  // 8 x 8 red, the right half transparent
  ASSERT_FALSE(jp2.empty());
  auto p = Load("<< /Width 8 /Height 8 /Filter /JPXDecode >>", jp2);
  ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK);
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 1, 1), 0xFFFF0000u);
  EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 6, 6) >> 24, 0u);
}

// A filter in front of an image codec, or of a further filter, hands on coded data: it is cut at
// 16 bytes a sample (plus 16 MiB) rather than at the 1 GiB of a general stream, so that a small
// bomb in front of a tiny image costs little (a fuzzed 1 KB file held 2 GB before).
TEST_F(CodecImages, FiltersInFrontOfACodecStopAtWhatTheImageCanNeed) {
  const std::string bomb = DeflateRun("", '\0', uint64_t(64) << 20);  // 64 MiB of zeros
  for (const char* chain : {"[/FlateDecode /CCITTFaxDecode]", "[/FlateDecode /DCTDecode]", "[/FlateDecode /FlateDecode]"}) {
    MessageCapture messages;
    auto p = Load(std::string("<< /Width 4 /Height 1 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter ") + chain +
                      " >>",
                  bomb);
    EXPECT_TRUE(messages.Contains("decoded data exceeds the limit of " + std::to_string(16 * 4 + (16 << 20))))
        << chain;
  }
}

// Each filter of a long chain within its bound still adds up: the chain stops after four times
// the bound in all. The fixture is a fuzzed image (dictionary, two NULs, data) whose filter array
// runs LZW layers that each expand the last: 46 s in the instrumented build before.
TEST_F(CodecImages, ALongFilterChainStopsAtItsBudget) {
  const std::string input = ReadWholeFile("tests/fuzz/seeds/image-filter-chain-many-lzw-layers");
  const size_t cut = input.find(std::string("\0\0", 2));
  ASSERT_NE(cut, std::string::npos);
  MessageCapture messages;
  auto p = Load(input.substr(0, cut), input.substr(cut + 2));
  EXPECT_TRUE(messages.Contains("Image filters decode past their budget"));
}

TEST_F(CodecImages, CcittWrapperFollowsKAndTheAlignmentFlags) {
  struct Case {
    int k;
    bool byteAlign, endOfBlock;
    uint16_t entries, compression;
    uint32_t options;
  } cases[] = {
      {-1, false, true, 13, 4, 0},
      {0, true, false, 14, 2, 4},
      {0, true, true, 14, 3, 4},
      {0, false, true, 13, 3, 0},
      {1, false, true, 14, 3, 1},
  };
  const std::string data(5, '\x55');
  for (const Case& c : cases) {
    vx::TCCITTDecodeParameters p;
    p.K = c.k;
    p.EncodedByteAlign = c.byteAlign;
    p.EndOfBlock = c.endOfBlock;
    p.Columns = 40;
    p.Rows = 3;
    const std::string tiff = vx::BuildCCITTTiff(data, p);
    auto u16 = [&](size_t at) { return uint16_t(uint8_t(tiff[at]) | uint8_t(tiff[at + 1]) << 8); };
    auto u32 = [&](size_t at) { return uint32_t(u16(at)) | uint32_t(u16(at + 2)) << 16; };
    ASSERT_EQ(tiff.substr(0, 4), std::string("II*\0", 4));
    ASSERT_EQ(u32(4), 8u + 5u);
    EXPECT_EQ(tiff.substr(8, 5), data);
    const size_t dir = 13;
    ASSERT_EQ(u16(dir), c.entries) << c.k;
    EXPECT_EQ(tiff.size(), dir + 2 + 12u * c.entries + 4);
    EXPECT_EQ(u16(dir + 2 + 3 * 12), 259u);  // Compression, fourth
    EXPECT_EQ(u16(dir + 2 + 3 * 12 + 8), c.compression) << c.k;
    EXPECT_EQ(u32(dir + 2 + 8 * 12 + 8), 3u);  // RowsPerStrip
    if (c.options) {
      EXPECT_EQ(u16(dir + 2 + 11 * 12), 292u);
      EXPECT_EQ(u32(dir + 2 + 11 * 12 + 8), c.options);
    }
    // Data that an earlier filter decoded is wrapped in its own buffer when that has room: a
    // large decoded stream is not held twice.
    std::string owned = data;
    owned.reserve(4096);
    const char* buffer = owned.data();
    const std::string inPlace = vx::BuildCCITTTiff(std::move(owned), p);
    EXPECT_EQ(inPlace, tiff) << c.k;
    EXPECT_EQ(inPlace.data(), buffer) << c.k;
  }
}

// Rows of a 32 x 4 picture (1 = black) encoded by libtiff; the strip's bytes are the fax data.
std::string FaxData(uint16_t Compression, uint32_t Options) {
  std::string file;
  {
    auto t = vx::gdip::codecs::TiffHandle::OpenWrite(file);
    TIFF* tif = t.get();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, 32);
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, 4);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, Compression);
    if (Compression == COMPRESSION_CCITTFAX3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, Options);
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, 4);
    for (uint32_t y = 0; y < 4; ++y) {
      uint8_t row[4] = {0xF0, 0x00, 0xFF, uint8_t(y == 3 ? 0x0F : 0x00)};
      TIFFWriteScanline(tif, row, y, 0);
    }
    t.Close();
  }
  auto t = vx::gdip::codecs::TiffHandle::OpenRead(reinterpret_cast<const uint8_t*>(file.data()), file.size());
  uint64_t* offsets = nullptr;
  uint64_t* counts = nullptr;
  TIFFGetField(t.get(), TIFFTAG_STRIPOFFSETS, &offsets);
  TIFFGetField(t.get(), TIFFTAG_STRIPBYTECOUNTS, &counts);
  return offsets && counts ? file.substr(size_t(offsets[0]), size_t(counts[0])) : std::string();
}

TEST_F(CodecImages, CcittGroupsDecodeWithBlackIs1AndDecodeInverting) {
  struct Case {
    uint16_t compression;
    uint32_t options;
    const char* parms;
  } cases[] = {
      {COMPRESSION_CCITTFAX4, 0, "/K -1"},
      {COMPRESSION_CCITTFAX3, 0, "/K 0"},
      {COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING, "/K 1"},
  };
  for (const Case& c : cases) {
    const std::string data = FaxData(c.compression, c.options);
    ASSERT_FALSE(data.empty());
    for (const char* extra : {"", " /BlackIs1 true"}) {
      auto p = Load(std::string("<< /Width 32 /Height 4 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter "
                                "/CCITTFaxDecode /DecodeParms << /Columns 32 /Rows 4 ") +
                        c.parms + extra + " >> >>",
                    data);
      ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK) << c.parms;
      // Black runs are black; BlackIs1 makes them samples 1, white in DeviceGray.
      const bool inverted = *extra != 0;
      const uint32_t black = inverted ? 0xFFFFFFFFu : 0xFF000000u, white = inverted ? 0xFF000000u : 0xFFFFFFFFu;
      EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 0, 0), black) << c.parms << extra;
      EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 8, 0), white) << c.parms << extra;
      EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 31, 3), black) << c.parms << extra;
      EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 27, 2), white) << c.parms << extra;
    }
  }
}

TEST_F(CodecImages, CcittUnderAMultiComponentSpaceDecodesAsGray) {
  // A bilevel codec gives one sample a pixel whatever the dictionary's space says.
  const std::string data = FaxData(COMPRESSION_CCITTFAX4, 0);
  ASSERT_FALSE(data.empty());
  for (const char* space : {"/DeviceCMYK", "/DeviceRGB"}) {
    auto p = Load(std::string("<< /Width 32 /Height 4 /ColorSpace ") + space +
                      " /Filter /CCITTFaxDecode /DecodeParms << /K -1 /Columns 32 /Rows 4 >> >>",
                  data);
    ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK) << space;
    EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 0, 0), 0xFF000000u) << space;
    EXPECT_EQ(Pixel(p->FComposedBitmap.get(), 8, 0), 0xFFFFFFFFu) << space;
  }
}

// An embedded JBIG2 stream of one page and one generic region, both Width x Height.
std::string Jbig2Page(uint32_t Width, uint32_t Height) {
  std::string data = vxtest::FromHex(
      "0000000030000100000013000000000000000000001711000017115100000000000126000100000035000000"
      "00000000000000000000000000020003fffdff02fefefeff7f86530fb6c922cfff7fff7fff7fff7fff7fff7f"
      "ff7fff7fffac");
  auto put = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) data[at + i] = char(v >> (24 - 8 * i));
  };
  put(11, Width), put(15, Height);  // page information
  put(41, Width), put(45, Height);  // region information
  return data;
}

// A page of another size than the dictionary's is read in the dictionary's rows, white where it
// runs out, as the decoded bytes of any filter would be.
TEST_F(CodecImages, Jbig2PageOfAnotherSizeIsReadInTheDictionaryRows) {
  struct Case {
    uint32_t pageW, pageH;
    int dictW, dictH;
  } cases[] = {{64, 8, 64, 16}, {40, 8, 64, 16}, {64, 16, 32, 4}, {40, 8, 40, 8}};
  for (const Case& c : cases) {
    const std::string jbig2 = Jbig2Page(c.pageW, c.pageH);
    std::string pbm;
    ASSERT_EQ(vx::JBig2Decode(jbig2, "", pbm), 0);
    const std::string header = "P4\n" + std::to_string(c.pageW) + " " + std::to_string(c.pageH) + "\n";
    ASSERT_EQ(pbm.substr(0, header.size()), header);
    const std::string raster = pbm.substr(header.size());
    auto p = Load("<< /Width " + std::to_string(c.dictW) + " /Height " + std::to_string(c.dictH) +
                      " /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter [/AHx /JBIG2Decode] >>",
                  vxtest::ToHex(jbig2) + ">");
    ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK) << c.pageW;
    vx::gdip::Bitmap* b = p->FComposedBitmap.get();
    ASSERT_EQ(int(b->GetWidth()), c.dictW);
    ASSERT_EQ(int(b->GetHeight()), c.dictH);
    const size_t row = (c.dictW + 7) / 8;
    int wrong = 0;
    for (int y = 0; y < c.dictH; ++y)
      for (int x = 0; x < c.dictW; ++x) {
        const size_t at = y * row + x / 8;
        const bool black = at < raster.size() && (uint8_t(raster[at]) >> (7 - x % 8) & 1);
        wrong += Pixel(b, x, y) != (black ? 0xFF000000u : 0xFFFFFFFFu);
      }
    EXPECT_EQ(wrong, 0) << c.pageW << "x" << c.pageH << " in " << c.dictW << "x" << c.dictH;
  }
}

// A CCITT image mask is decoded straight into its stencil: black runs paint unless BlackIs1 or
// the decode array turns them, and rows the data does not reach paint nothing.
TEST_F(CodecImages, CcittStencilPaintsItsBlackRuns) {
  const std::string data = FaxData(COMPRESSION_CCITTFAX4, 0);
  ASSERT_FALSE(data.empty());
  struct Case {
    const char* extra;  // dictionary and parameter entries
    bool blackPaints;
  } cases[] = {
      {" >>", true},
      {" /BlackIs1 true >>", false},
      {" >> /Decode [1 0]", false},
      {" /BlackIs1 true >> /Decode [1 0]", true},
  };
  for (const Case& c : cases) {
    auto p = Load(std::string("<< /Width 32 /Height 6 /ImageMask true /Filter /CCITTFaxDecode /DecodeParms << /K -1 "
                              "/Columns 32 /Rows 6") +
                      c.extra + " >>",
                  data);
    ASSERT_EQ(p->ComposeBitmap(), vx::TLumarexStatus::lxOK) << c.extra;
    vx::gdip::Bitmap* b = p->FComposedBitmap.get();
    ASSERT_EQ(b->GetWidth(), 32u);
    ASSERT_EQ(b->GetHeight(), 6u);
    auto painted = [&](int x, int y) { return (Pixel(b, x, y) >> 24) == 0xFF; };
    for (auto [x, y] : {std::pair{0, 0}, {31, 3}, {16, 1}}) EXPECT_EQ(painted(x, y), c.blackPaints) << c.extra << x;
    for (auto [x, y] : {std::pair{8, 0}, {27, 2}}) EXPECT_EQ(painted(x, y), !c.blackPaints) << c.extra << x;
    // Beyond the data: white, as a sample that is not black.
    EXPECT_EQ(painted(0, 5), !c.blackPaints) << c.extra;
  }
}

}  // namespace
}  // namespace vxtest
