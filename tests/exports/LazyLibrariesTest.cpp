// The drawing library, the image codecs and the metafile writer's libraries are opened when first
// needed: reading text maps none of them, and a render that meets no JPEG, JPEG 2000 or JBIG2
// image maps only cairo. The dynamic loader's own trace (LD_DEBUG=files) tells which libraries a
// run of the tool opened.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "exports/ExportFixtures.h"
#include "exports/ProgramRun.h"
#include "exports/RenderFixtures.h"
#include "support/HexBytes.h"
#include "support/PdfWriter.h"

namespace vxtest {
namespace {

// A generic-region JBIG2 page of 64 x 8.
const char kJbig2[] =
    "0000000030000100000013000000400000000800001711000017115100000000000126000100000035000000"
    "40000000080000000000000000020003fffdff02fefefeff7f86530fb6c922cfff7fff7fff7fff7fff7fff7f"
    "ff7fff7fffac";

// An 8 x 8 baseline JPEG, all one red.
const char kJpeg[] =
    "ffd8ffe000104a46494600010100000100010000ffdb004300100b0c0e0c0a100e0d0e1211101318281a1816161831"
    "23251d283a333d3c3933383740485c4e404457453738506d51575f626768673e4d71797064785c656763ffdb00430111"
    "12121815182f1a1a2f634238426363636363636363636363636363636363636363636363636363636363636363636363"
    "636363636363636363636363636363ffc00011080008000803012200021101031101ffc4001500010100000000000000"
    "000000000000000005ffc40014100100000000000000000000000000000000ffc4001501010100000000000000000000"
    "000000000406ffc40014110100000000000000000000000000000000ffda000c03010002110311003f008e002a87ffd9";

// A page of 72 x 72 with a blue square at the bottom left and, when ImageDict is given, an
// image with that dictionary and data over the top right quarter; with Text, the word "Hello".
std::string PagePdf(const std::string& imageDict, const std::string& imageData, bool text = false) {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const bool image = !imageDict.empty();
  w.Set(3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources << ") +
               (image ? "/XObject << /I 5 0 R >> " : "") + (text ? "/Font << /F 6 0 R >> " : "") +
               ">> /Contents 4 0 R >>");
  w.SetStream(4, "", std::string("0 0 1 rg 10 10 20 20 re f") + (image ? " q 36 0 0 36 36 36 cm /I Do Q" : "") +
                         (text ? " BT /F 12 Tf 10 50 Td (Hello) Tj ET" : ""));
  if (image) w.SetStream(5, "/Type /XObject /Subtype /Image " + imageDict, imageData);
  if (text) w.Set(6, "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  w.SetTrailer("/Root 1 0 R");
  return w.Build();
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LazyLibraries, AreOpenedOnlyByTheRunsThatNeedThem) {
  const std::string jp2 = ReadFile("tests/data/images/rgba.jp2");
  ASSERT_FALSE(jp2.empty());
  const std::string jpx = PagePdf("/Width 8 /Height 8 /Filter /JPXDecode", jp2);
  const std::string jbig2 =
      PagePdf("/Width 64 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode", FromHex(kJbig2));
  const std::string jpeg =
      PagePdf("/Width 8 /Height 8 /BitsPerComponent 8 /ColorSpace /DeviceRGB /Filter /DCTDecode", FromHex(kJpeg));
  const struct {
    const char* name;
    const char* command;
    std::string pdf;
    std::vector<const char*> opened;
  } cases[] = {
      {"vector", "render", PagePdf("", ""), {"libcairo"}},
      {"jpx", "render", jpx, {"libcairo", "libopenjp2"}},
      {"jbig2", "render", jbig2, {"libcairo", "libjbig2dec"}},
      {"jpeg", "render", jpeg, {"libcairo", "libjpeg"}},
      {"jpx-text", "text", jpx, {}},
      {"jpeg-text", "text", jpeg, {}},
  };
  const char* libraries[] = {"libcairo", "libjpeg", "libopenjp2", "libjbig2dec", "libtiff", "libuemf"};
  ScratchDir dir;
  std::vector<std::string> env = ChildEnvironment();
  env.push_back("LD_DEBUG=files");
  for (const auto& c : cases) {
    const std::string pdf = dir.Write(std::string(c.name) + ".pdf", c.pdf).string();
    const std::string out = (dir.Path() / (std::string(c.name) + ".ppm")).string();
    const bool render = std::string(c.command) == "render";
    std::vector<std::string> args = {ToolPath().string(), c.command, pdf};
    if (render) args.insert(args.end(), {"-o", out, "--dpi", "72"});
    const ProgramRun r = RunProgram(args, env);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    for (const char* lib : libraries) {
      bool expected = false;
      for (const char* o : c.opened) expected = expected || std::string(o) == lib;
      EXPECT_EQ(r.err.find(std::string("file=") + lib) != std::string::npos, expected) << c.name << ": " << lib;
    }
    if (!render) continue;
    // The page and its image were drawn: the square bottom left, the image over the top right
    // quarter when there is one.
    const PpmImage page = ReadPpm(out);
    ASSERT_EQ(page.width, 72) << c.name;
    EXPECT_EQ(page.At(20, 52), 0x0000FFu) << c.name;
    int ink = 0;
    for (int y = 0; y < 36; ++y)
      for (int x = 36; x < 72; ++x) ink += page.At(x, y) != 0xFFFFFF;
    EXPECT_EQ(ink > 0, c.opened.size() > 1) << c.name;
  }
}

// Where a library cannot be used (here a library of its name without its functions comes first on
// the search path), what needs it fails with a message and the rest goes on.
TEST(LazyLibraries, AMissingLibraryFailsOnlyWhatNeedsIt) {
  ScratchDir dir;
  const std::string text = dir.Write("text.pdf", PagePdf("", "", true)).string();
  const std::string jpeg = dir.Write("jpeg.pdf", PagePdf("/Width 8 /Height 8 /BitsPerComponent 8 "
                                                         "/ColorSpace /DeviceRGB /Filter /DCTDecode",
                                                         FromHex(kJpeg)))
                               .string();
  const std::string out = (dir.Path() / "page.ppm").string();
  auto withStub = [](const char* name) {
    std::vector<std::string> env = ChildEnvironment();
    env.push_back(std::string("LD_LIBRARY_PATH=") + VX_STUB_LIBRARY_DIR + "/" + name);
    return env;
  };

  // Without cairo nothing is drawn, but the text is read.
  ProgramRun r = RunProgram({ToolPath().string(), "render", text, "-o", out}, withStub("cairo"));
  EXPECT_EQ(r.status, 1) << r.err;
  EXPECT_NE(r.err.find("cannot load libcairo.so"), std::string::npos) << r.err;
  r = RunProgram({ToolPath().string(), "text", text}, withStub("cairo"));
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "Hello\n");

  // Without libjpeg the page is drawn without its JPEG image.
  r = RunProgram({ToolPath().string(), "render", jpeg, "-o", out, "--dpi", "72"}, withStub("jpeg"));
  ASSERT_EQ(r.status, 0) << r.err;
  const PpmImage page = ReadPpm(out);
  ASSERT_EQ(page.width, 72);
  EXPECT_EQ(page.At(20, 52), 0x0000FFu);
  EXPECT_EQ(page.At(54, 18), 0xFFFFFFu);
}

}  // namespace
}  // namespace vxtest
