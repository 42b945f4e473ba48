// The image codecs and the metafile writer's libraries are opened when first needed: a run that
// meets no JPEG 2000 or JBIG2 image does not map them. The dynamic loader's own trace
// (LD_DEBUG=files) tells which libraries a run of the tool opened.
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

// A page of 72 x 72 with a blue square at the bottom left and, when ImageDict is given, an
// image with that dictionary and data over the top right quarter.
std::string PagePdf(const std::string& imageDict, const std::string& imageData) {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  const bool image = !imageDict.empty();
  w.Set(3, std::string("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] ") +
               (image ? "/Resources << /XObject << /I 5 0 R >> >> " : "") + "/Contents 4 0 R >>");
  w.SetStream(4, "", std::string("0 0 1 rg 10 10 20 20 re f") + (image ? " q 36 0 0 36 36 36 cm /I Do Q" : ""));
  if (image) w.SetStream(5, "/Type /XObject /Subtype /Image " + imageDict, imageData);
  w.SetTrailer("/Root 1 0 R");
  return w.Build();
}

std::string ReadFile(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

TEST(LazyLibraries, AreOpenedOnlyByTheImagesThatNeedThem) {
  const std::string jp2 = ReadFile("tests/data/images/rgba.jp2");
  ASSERT_FALSE(jp2.empty());
  const struct {
    const char* name;
    std::string pdf;
    std::vector<const char*> opened;
  } cases[] = {
      {"vector", PagePdf("", ""), {}},
      {"jpx", PagePdf("/Width 8 /Height 8 /Filter /JPXDecode", jp2), {"libopenjp2"}},
      {"jbig2",
       PagePdf("/Width 64 /Height 8 /BitsPerComponent 1 /ColorSpace /DeviceGray /Filter /JBIG2Decode", FromHex(kJbig2)),
       {"libjbig2dec"}},
  };
  const char* libraries[] = {"libopenjp2", "libjbig2dec", "libtiff", "libuemf"};
  ScratchDir dir;
  std::vector<std::string> env = ChildEnvironment();
  env.push_back("LD_DEBUG=files");
  for (const auto& c : cases) {
    const std::string pdf = dir.Write(std::string(c.name) + ".pdf", c.pdf).string();
    const std::string out = (dir.Path() / (std::string(c.name) + ".ppm")).string();
    const ProgramRun r = RunProgram({ToolPath().string(), "render", pdf, "-o", out, "--dpi", "72"}, env);
    ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
    for (const char* lib : libraries) {
      bool expected = false;
      for (const char* o : c.opened) expected = expected || std::string(o) == lib;
      EXPECT_EQ(r.err.find(std::string("file=") + lib) != std::string::npos, expected) << c.name << ": " << lib;
    }
    // The image was decoded and drawn: it inks the page's top right quarter.
    const PpmImage page = ReadPpm(out);
    ASSERT_EQ(page.width, 72) << c.name;
    int ink = 0;
    for (int y = 0; y < 36; ++y)
      for (int x = 36; x < 72; ++x) ink += page.At(x, y) != 0xFFFFFF;
    EXPECT_EQ(ink > 0, !c.opened.empty()) << c.name;
  }
}

}  // namespace
}  // namespace vxtest
