// The command-line host: its output, exit statuses and messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "exports/ExportFixtures.h"
#include "exports/ProgramRun.h"
#include "support/BombStreams.h"

namespace vxtest {
namespace {

class Tool : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(std::filesystem::exists(ToolPath())) << ToolPath(); }
  static ProgramRun Vexlarion(std::vector<std::string> args) {
    args.insert(args.begin(), ToolPath().string());
    return RunProgram(args);
  }
  ScratchDir dir;
};

const char kSampleInfo[] =
    "Pages: 3\n"
    "Version: 1.4\n"
    "Encrypted: no\n"
    "Title: Vexlarion sample document\n"
    "Author: The vexlarion developers\n"
    "Subject: A small file for the tests and the README\n"
    "Keywords: pdf, sample, vexlarion\n"
    "Creator: make-sample.py\n"
    "Producer: vexlarion tests\n"
    "CreationDate: D:20240102030405Z\n"
    "ModDate: D:20240203040506Z\n";

TEST_F(Tool, InfoOfTheSample) {
  const ProgramRun r = Vexlarion({"info", kSamplePdf});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, std::string(kSampleInfo) + "Page 1: 612 x 792 pt, rotation 0\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(Tool, InfoOfEachPage) {
  const struct {
    std::vector<std::string> args;
    const char* line;
  } cases[] = {
      {{"--page", "2"}, "Page 2: 595.28 x 841.89 pt, rotation 0\n"},
      {{"--page=3"}, "Page 3: 612 x 792 pt, rotation 90\n"},
      {{"--page", "1"}, "Page 1: 612 x 792 pt, rotation 0\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"info", kSamplePdf};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const ProgramRun r = Vexlarion(args);
    SCOPED_TRACE(c.line);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, std::string(kSampleInfo) + c.line);
  }
}

TEST_F(Tool, MetaOfTheSample) {
  const ProgramRun r = Vexlarion({"meta", kSamplePdf});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.rfind("<?xpacket begin=\"\xEF\xBB\xBF\" id=", 0), 0u);
  EXPECT_NE(r.out.find("<pdf:Producer>vexlarion tests</pdf:Producer>"), std::string::npos);
  EXPECT_EQ(r.out.substr(r.out.size() - 20), "<?xpacket end=\"r\"?>\n");
  // A file without metadata prints nothing.
  const ProgramRun none = Vexlarion({"meta", dir.Write("plain.pdf", PagesPdf({{612, 792}})).string()});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, "");
}

TEST_F(Tool, MetaReportsAPacketBeyondItsCeiling) {
  PdfWriter w;
  w.Add("<< /Type /Catalog /Pages 2 0 R /Metadata 4 0 R >>");
  w.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] >>");
  w.AddStream("/Type /Metadata /Subtype /XML /Filter /FlateDecode", DeflateRun("<x>", ' ', 17 << 20, "</x>"));
  w.SetTrailer("/Root 1 0 R");
  const std::string pdf = dir.Write("large.pdf", w.Build()).string();
  const ProgramRun r = Vexlarion({"meta", pdf});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "vexlarion: " + pdf + ": XMP metadata larger than 16777216 bytes is not returned\n");
}

// Entries are one line each, whatever control characters they hold; names reach the file
// whatever their characters.
TEST_F(Tool, EntriesStayOnOneLineAndNamesMayBeUnicode) {
  const auto p =
      dir.Write("\xC3\xA9t\xC3\xA9 \xF0\x9F\x93\x84.pdf",
                PagesPdf({{100, 200}}, "1.7", "/Title (Two\\nlines\\tand a tab) /Author <FEFF00E9>"));
  const ProgramRun r = Vexlarion({"info", p.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("\nTitle: Two lines and a tab\nAuthor: \xC3\xA9\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\nPage 1: 100 x 200 pt, rotation 0\n"), std::string::npos);
}

TEST_F(Tool, FilesThatDoNotLoad) {
  const struct {
    std::string path;
    const char* reason;
  } cases[] = {
      {(dir.Path() / "missing.pdf").string(), "no such file"},
      {dir.Path().string(), "is a directory"},
      {dir.Write("notes.txt", "plain text\n").string(), "not a PDF file that can be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    for (const char* command : {"info", "meta"}) {
      const ProgramRun r = Vexlarion({command, c.path});
      EXPECT_EQ(r.status, 1);
      EXPECT_EQ(r.out, "");
      EXPECT_EQ(r.err, "vexlarion: " + c.path + ": " + c.reason + "\n");
    }
  }
}

TEST_F(Tool, UsageErrors) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"frob"},
      {"info"},
      {"info", kSamplePdf, kSamplePdf},
      {"info", kSamplePdf, "--page", "0"},
      {"info", kSamplePdf, "--page", "two"},
      {"info", kSamplePdf, "--page", "4"},
      {"info", kSamplePdf, "--page"},
      {"info", kSamplePdf, "--page", "1", "--page", "2"},
      {"info", kSamplePdf, "--bogus"},
      {"meta", kSamplePdf, "--page", "1"},
  };
  for (const auto& args : cases) {
    SCOPED_TRACE(args.empty() ? "(none)" : args.back());
    const ProgramRun r = Vexlarion(args);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err, "");
  }
}

TEST_F(Tool, Help) {
  for (const char* command : {"info", "meta"}) {
    const ProgramRun r = Vexlarion({command, "--help"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind(std::string("Usage: vexlarion ") + command + " FILE", 0), 0u) << r.out;
  }
  const ProgramRun r = Vexlarion({"--help"});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("  info "), std::string::npos);
  EXPECT_NE(r.out.find("  meta "), std::string::npos);
}

TEST_F(Tool, EncryptedFiles) {
  if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf not installed";
  const auto plain = dir.Write("plain.pdf", PagesPdf({{300, 400}}, "1.7", "/Title (Hidden)"));
  auto encrypt = [&](const std::string& user, const std::string& name) {
    const auto out = dir.Path() / name;
    const std::string cmd = "qpdf --encrypt '" + user + "' owner 128 --use-aes=y -- '" + plain.string() +
                            "' '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0);
    return out.string();
  };
  const std::string locked = encrypt("secret", "locked.pdf");
  const std::string open = encrypt("", "open.pdf");

  // Without its password only the document lines can be printed, and the status says why.
  ProgramRun r = Vexlarion({"info", locked});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out,
            "Pages: 0\nVersion: 1.7\nEncrypted: yes\nTitle:\nAuthor:\nSubject:\nKeywords:\nCreator:\n"
            "Producer:\nCreationDate:\nModDate:\n");
  EXPECT_EQ(r.err, "vexlarion: " + locked + ": the file is encrypted: a password is needed (--password)\n");
  r = Vexlarion({"info", locked, "--password", "wrong", "--page", "1"});
  EXPECT_EQ(r.status, 3);
  EXPECT_NE(r.out.find("\nEncrypted: yes\n"), std::string::npos);
  EXPECT_EQ(r.err, "vexlarion: " + locked + ": the password is wrong, or the encryption is not supported\n");
  r = Vexlarion({"meta", locked, "--password", "wrong"});
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.out, "");
  // Once a password is accepted the document reads as any other.
  for (const char* password : {"secret", "owner"}) {
    r = Vexlarion({"info", locked, "--password", password});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.rfind("Pages: 1\nVersion: 1.7\nEncrypted: no\nTitle: Hidden\n", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("\nPage 1: 300 x 400 pt, rotation 0\n"), std::string::npos);
  }
  // An empty user password is tried when none is given.
  r = Vexlarion({"info", open});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\nEncrypted: no\nTitle: Hidden\n"), std::string::npos);
}

}  // namespace
}  // namespace vxtest
