// vexlarion images: one line and one file per image of the pages, names from %d and %i.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "exports/ExportFixtures.h"
#include "exports/ProgramRun.h"
#include "support/PdfWriter.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

// Two pages: the first draws a 3 x 2 image twice (listed once) and a 1 x 1 mask, the second none.
std::string TwoPageImageFile() {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R 4 0 R] /Count 2 >>");
  w.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] /Resources << /XObject << /A 6 0 R /M 7 0 R >> >> "
           "/Contents 5 0 R >>");
  w.Set(4, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 72 72] >>");
  w.SetStream(5, "", "q 36 0 0 36 0 0 cm /A Do Q q 36 0 0 36 36 36 cm /A Do /M Do Q");
  w.SetStream(6, "/Type /XObject /Subtype /Image /Width 3 /Height 2 /BitsPerComponent 8 /ColorSpace /DeviceGray",
              std::string(6, '\x80'));
  w.SetStream(7, "/Type /XObject /Subtype /Image /Width 1 /Height 1 /ImageMask true", std::string(1, '\0'));
  w.SetTrailer("/Root 1 0 R");
  return w.Build();
}

TEST(ImagesTool, WritesEachListedImageWithItsSizeAndResolution) {
  ScratchDir dir;
  const std::string pdf = (dir.Path() / "in.pdf").string();
  std::ofstream(pdf, std::ios::binary) << TwoPageImageFile();
  const std::string out = (dir.Path() / "im-%d-%i.png").string();
  const ProgramRun r = RunProgram({ToolPath().string(), "images", pdf, "--pages", "1-2", "-o", out});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "page 1 image 0: 3 x 2, 6 x 4 dpi\npage 1 image 1: 1 x 1, 2 x 2 dpi\n");
  EXPECT_TRUE(fs::exists(dir.Path() / "im-1-0.png"));
  EXPECT_TRUE(fs::exists(dir.Path() / "im-1-1.png"));
  EXPECT_FALSE(fs::exists(dir.Path() / "im-2-0.png"));
}

TEST(ImagesTool, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"x.pdf"}, "-o OUT is missing"},
      {{"x.pdf", "-o", "a.gif"}, "OUT must end in .png, .bmp or .ppm"},
      {{"x.pdf", "-o", "a.png", "--page", "1", "--pages", "1-2"}, "--page and --pages exclude each other"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> argv = {ToolPath().string(), "images"};
    argv.insert(argv.end(), c.args.begin(), c.args.end());
    const ProgramRun r = RunProgram(argv);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
  }
}

}  // namespace
}  // namespace vxtest
