// vexlarion render: image sizes, formats, page ranges, options, exit statuses and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "exports/ExportFixtures.h"
#include "exports/ProgramRun.h"
#include "exports/RenderFixtures.h"
#include "support/PdfWriter.h"

namespace vxtest {
namespace {

namespace fs = std::filesystem;

class RenderTool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(fs::exists(ToolPath())) << ToolPath(); }
  static ProgramRun Render(std::vector<std::string> args) {
    args.insert(args.begin(), {ToolPath().string(), "render"});
    return RunProgram(args);
  }
  std::string Out(const std::string& name) const { return (dir.Path() / name).string(); }

  ScratchDir dir;
};

std::string FileStart(const fs::path& p, size_t n) {
  std::ifstream in(p, std::ios::binary);
  std::string s(n, '\0');
  in.read(s.data(), std::streamsize(n));
  s.resize(size_t(in.gcount()));
  return s;
}

TEST_F(RenderTool, PageSizesFollowResolutionAndRotation) {
  // The sample: 612 x 792; 595.28 x 841.89; 612 x 792 with /Rotate 90.
  const struct {
    std::vector<std::string> args;
    int width, height;
  } cases[] = {
      {{}, 612, 792},
      {{"--dpi", "150"}, 1275, 1650},
      {{"--dpi", "36.5"}, 311, 402},
      {{"--page", "2"}, 596, 842},
      {{"--page", "3"}, 792, 612},
      {{"--page", "3", "--rotate", "90"}, 612, 792},
      {{"--rotate", "-90"}, 792, 612},
      {{"--width", "40", "--height", "30"}, 40, 30},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {kSamplePdf, "-o", Out("page.ppm")};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun r = Render(args);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    const PpmImage image = ReadPpm(Out("page.ppm"));
    EXPECT_EQ(image.width, c.width);
    EXPECT_EQ(image.height, c.height);
  }
}

// A PPM larger than one write block: every row lands in its place, the last block partial.
TEST_F(RenderTool, PpmRowsStayInPlaceAcrossWriteBlocks) {
  const fs::path pdf = dir.Write("box.pdf", ContentPdf({kRedBox}));
  ASSERT_EQ(Render({pdf.string(), "-o", Out("big.ppm"), "--dpi", "720"}).status, 0);
  const PpmImage image = ReadPpm(Out("big.ppm"));
  ASSERT_EQ(image.width, 1000);
  ASSERT_EQ(image.height, 500);
  for (int y = 0; y < image.height; ++y) {
    ASSERT_EQ(image.At(200, y), y >= 350 && y < 450 ? 0xFF0000u : 0xFFFFFFu) << y;
    ASSERT_EQ(image.At(999, y), 0xFFFFFFu) << y;
  }
}

TEST_F(RenderTool, DrawsThePageOnWhite) {
  const fs::path pdf = dir.Write("box.pdf", ContentPdf({kRedBox}));
  ASSERT_EQ(Render({pdf.string(), "-o", Out("box.ppm")}).status, 0);
  const PpmImage image = ReadPpm(Out("box.ppm"));
  ASSERT_EQ(image.width, 100);
  EXPECT_EQ(image.At(20, 40), 0xFF0000u);
  EXPECT_EQ(image.At(60, 20), 0xFFFFFFu);
  ASSERT_EQ(Render({pdf.string(), "-o", Out("box2.ppm"), "--dpi", "144", "--rotate", "180"}).status, 0);
  const PpmImage turned = ReadPpm(Out("box2.ppm"));
  ASSERT_EQ(turned.width, 200);
  EXPECT_EQ(turned.At(160, 20), 0xFF0000u);
  EXPECT_EQ(turned.At(40, 80), 0xFFFFFFu);
}

TEST_F(RenderTool, FormatsByExtension) {
  const struct {
    const char* name;
    std::string magic;
  } cases[] = {{"a.png", "\x89PNG\r\n\x1a\n"}, {"b.BMP", "BM"}, {"c.ppm", "P6\n612 792\n255\n"}, {"d.Gif", "GIF89a"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramRun r = Render({kSamplePdf, "-o", Out(c.name)});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(FileStart(Out(c.name), c.magic.size()), c.magic);
  }
}

TEST_F(RenderTool, PageRangesNumberTheFiles) {
  const ProgramRun r = Render({kSamplePdf, "-o", Out("p%d-of-%d.ppm"), "--pages", "2-3"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.err, "");  // no progress line: stderr is not a terminal
  EXPECT_FALSE(fs::exists(Out("p1-of-1.ppm")));
  EXPECT_EQ(ReadPpm(Out("p2-of-2.ppm")).width, 596);
  EXPECT_EQ(ReadPpm(Out("p3-of-3.ppm")).width, 792);
  // One page needs no %d; with it, the number is put in.
  ASSERT_EQ(Render({kSamplePdf, "-o", Out("one.ppm"), "--pages", "1-1"}).status, 0);
  EXPECT_TRUE(fs::exists(Out("one.ppm")));
  ASSERT_EQ(Render({kSamplePdf, "-o", Out("n%d.ppm"), "--page", "2"}).status, 0);
  EXPECT_TRUE(fs::exists(Out("n2.ppm")));
}

TEST_F(RenderTool, UsageErrors) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{kSamplePdf}, "-o OUT is missing"},
      {{"-o", "x.ppm"}, "FILE is missing"},
      {{kSamplePdf, kSamplePdf, "-o", "x.ppm"}, "only one FILE is taken"},
      {{kSamplePdf, "-o", "x.jpg"}, "OUT must end in .png, .bmp, .gif or .ppm"},
      {{kSamplePdf, "-o", "x.ppm", "--page", "1", "--pages", "1-2"}, "--page and --pages exclude each other"},
      {{kSamplePdf, "-o", "x.ppm", "--page", "0"}, "--page takes a page number from 1 up, not '0'"},
      {{kSamplePdf, "-o", "x%d.ppm", "--pages", "3-1"}, "--pages takes A-B with 1 <= A <= B, not '3-1'"},
      {{kSamplePdf, "-o", "x%d.ppm", "--pages", "2"}, "--pages takes A-B"},
      {{kSamplePdf, "-o", "x.ppm", "--pages", "1-2"}, "OUT needs %d"},
      {{kSamplePdf, "-o", "x.ppm", "--dpi", "0"}, "--dpi takes a positive number"},
      {{kSamplePdf, "-o", "x.ppm", "--dpi", "nan"}, "--dpi takes a positive number"},
      {{kSamplePdf, "-o", "x.ppm", "--dpi", "72dpi"}, "--dpi takes a positive number"},
      {{kSamplePdf, "-o", "x.ppm", "--dpi", "1e-300"}, "--dpi takes a positive number from 0.01"},
      {{kSamplePdf, "-o", "x.ppm", "--rotate", "ninety"}, "--rotate takes a whole number"},
      {{kSamplePdf, "-o", "x.ppm", "--width", "10"}, "--width and --height go together"},
      {{kSamplePdf, "-o", "x.ppm", "--width", "10", "--height", "0"}, "take pixel counts from 1 up"},
      {{kSamplePdf, "-o", "x.ppm", "--page", "4"}, "there is no page 4 in tests/data/sample.pdf (it has 3)"},
      {{kSamplePdf, "-o", "x%d.ppm", "--pages", "2-9"}, "there is no page 9"},
      {{kSamplePdf, "-o", "x.ppm", "--annots=yes"}, "--annots takes no value"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.args));
    const ProgramRun r = Render(c.args);
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Try 'vexlarion render --help'"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists("x.ppm"));
}

TEST_F(RenderTool, Failures) {
  // Not loaded.
  ProgramRun r = Render({Out("missing.pdf"), "-o", Out("m.ppm")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vexlarion: " + Out("missing.pdf") + ": no such file\n");
  // A page that cannot be read.
  const fs::path broken = dir.Write("broken.pdf", UnreadablePagePdf());
  r = Render({broken.string(), "-o", Out("b.ppm")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vexlarion: " + broken.string() + ": page 1 cannot be read\n");
  EXPECT_FALSE(fs::exists(Out("b.ppm")));
  // No page at all.
  PdfWriter empty;
  empty.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  empty.Set(2, "<< /Type /Pages /Kids [] /Count 0 >>");
  empty.SetTrailer("/Root 1 0 R");
  const fs::path none = dir.Write("none.pdf", empty.Build());
  r = Render({none.string(), "-o", Out("n.ppm")});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "vexlarion: " + none.string() + ": no page can be read\n");
  // An output that cannot be written.
  r = Render({kSamplePdf, "-o", Out("no/such/folder/x.png")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("the file cannot be written"), std::string::npos) << r.err;
  r = Render({kSamplePdf, "-o", Out("no/such/folder/x.ppm")});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("no/such/folder/x.ppm: "), std::string::npos) << r.err;
  // A bitmap too large to be made.
  r = Render({kSamplePdf, "-o", Out("huge.ppm"), "--width", "100000", "--height", "100000"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("page 1: no bitmap of 100000 x 100000 pixels can be made"), std::string::npos) << r.err;
  r = Render({kSamplePdf, "-o", Out("wide.ppm"), "--width", "268435456", "--height", "1"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("page 1: no bitmap of 268435456 x 1 pixels can be made (sides are limited to 262144 pixels)"),
            std::string::npos)
      << r.err;
}

TEST_F(RenderTool, EncryptedFile) {
  if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf not installed";
  const std::string locked = Out("locked.pdf");
  const std::string cmd =
      std::string("qpdf --encrypt user owner 128 --use-aes=y -- ") + kSamplePdf + " '" + locked + "'";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(Render({locked, "-o", Out("l.ppm")}).status, 3);
  EXPECT_EQ(Render({locked, "-o", Out("l.ppm"), "--password", "wrong"}).status, 3);
  const ProgramRun r = Render({locked, "-o", Out("l.ppm"), "--password", "user", "--page", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(ReadPpm(Out("l.ppm")).height, 842);
}

}  // namespace
}  // namespace vxtest
