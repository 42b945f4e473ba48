// Encrypted documents, encrypted by qpdf at test time (skipped without qpdf): what the
// exports answer before the password, wrong and unconvertible passwords, user and owner
// passwords.
#include <gtest/gtest.h>
#include <vexlarion/vexlarion.h>

#include <cstdlib>

#include "exports/ExportFixtures.h"

namespace vxtest {
namespace {

class EncryptedExports : public ::testing::Test {
 protected:
  void SetUp() override {
    if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf not installed";
    plain_ = dir_.Write("plain.pdf", PagesPdf({{612, 792}, {400, 500}}, "1.7", "/Title (Secret title)"));
  }

  // The plain fixture encrypted with the user password User (bytes, passed as they are) and
  // qpdf's key arguments Args.
  std::filesystem::path Encrypt(const std::string& user, const std::string& args) {
    const auto out = dir_.Path() / ("enc" + std::to_string(++count_) + ".pdf");
    const std::string cmd = "qpdf --allow-weak-crypto --encrypt '" + user + "' owner " + args + " -- '" +
                            plain_.string() + "' '" + out.string() + "'";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return out;
  }

  ScratchDir dir_;
  std::filesystem::path plain_;
  int count_ = 0;
};

TEST_F(EncryptedExports, BeforeAndAfterThePassword) {
  const struct {
    const char* name;
    const char* args;
  } schemes[] = {{"RC4 40", "40"}, {"RC4 128", "128 --use-aes=n"}, {"AES 128", "128 --use-aes=y"}};
  for (const auto& scheme : schemes) {
    SCOPED_TRACE(scheme.name);
    Handle h(LoadFile(Encrypt("user", scheme.args)));
    ASSERT_TRUE(h);
    EXPECT_EQ(VEXLARION_HasEncryption2(h.get()), 1);
    EXPECT_EQ(VEXLARION_GetEncryptionScheme2(h.get()), -1);
    // No page tree yet: the page and image calls answer nothing.
    EXPECT_EQ(VEXLARION_PageCount2(h.get()), 0);
    EXPECT_EQ(VEXLARION_SelectPage2(h.get(), 1), 0);
    EXPECT_EQ(VEXLARION_PageWidth2(h.get()), 0.0);
    EXPECT_EQ(VEXLARION_PageRotation2(h.get()), 0);
    EXPECT_EQ(VEXLARION_GetImageCount(h.get()), 0);
    EXPECT_EQ(VEXLARION_GetImage(h.get(), 0), nullptr);
    EXPECT_EQ(VEXLARION_GetCurrentPage(h.get()), 0);
    EXPECT_EQ(U8(VEXLARION_GetDescriptionW2(h.get(), 2)), "");

    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"wrong"), 0);
    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u""), 0);
    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), nullptr), 0);
    EXPECT_EQ(VEXLARION_HasEncryption2(h.get()), 1);

    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"user"), 1);
    EXPECT_EQ(VEXLARION_HasEncryption2(h.get()), 0);
    EXPECT_EQ(VEXLARION_GetEncryptionScheme2(h.get()), 0);
    EXPECT_EQ(VEXLARION_PageCount2(h.get()), 2);
    EXPECT_EQ(VEXLARION_SelectPage2(h.get(), 2), 1);
    EXPECT_EQ(VEXLARION_PageWidth2(h.get()), 400.0);
    EXPECT_EQ(U8(VEXLARION_GetDescriptionW2(h.get(), 2)), "Secret title");
    // Once open, the document is no longer encrypted: a further password gives 0.
    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"user"), 0);
  }
}

TEST_F(EncryptedExports, OwnerPasswordOpensToo) {
  Handle h(LoadFile(Encrypt("user", "128 --use-aes=y")));
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"owner"), 1);
  EXPECT_EQ(VEXLARION_PageCount2(h.get()), 2);
}

TEST_F(EncryptedExports, PasswordOnAPlainDocumentGivesZero) {
  Handle h(LoadFile(plain_));
  ASSERT_TRUE(h);
  EXPECT_EQ(VEXLARION_HasEncryption2(h.get()), 0);
  EXPECT_EQ(VEXLARION_GetEncryptionScheme2(h.get()), 0);
  EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u""), 0);
  EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"anything"), 0);
  EXPECT_EQ(VEXLARION_PageCount2(h.get()), 2);
}

// Passwords are converted to Windows-1252: letters of the code page (é 0xE9, € 0x80) reach the
// handler as their bytes, and a character the code page lacks fails the password instead of
// becoming '?'.
TEST_F(EncryptedExports, PasswordCodePage) {
  {
    Handle h(LoadFile(Encrypt("caf\xE9\x80", "128 --use-aes=y")));
    ASSERT_TRUE(h);
    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"cafe\u20AC"), 0);
    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"caf\u00E9\u20AC"), 1);
  }
  {
    Handle h(LoadFile(Encrypt("??????", "128 --use-aes=y")));
    ASSERT_TRUE(h);
    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"\u043F\u0430\u0440\u043E\u043B\u044C"), 0);  // Cyrillic
    EXPECT_EQ(VEXLARION_HasEncryption2(h.get()), 1);
    EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"??????"), 1);
  }
}

// A scheme the handler does not open is never reported as opened.
TEST_F(EncryptedExports, Aes256IsNotOpenedByMistake) {
  VXL_HANDLE raw = LoadFile(Encrypt("user", "256"));
  Handle h(raw);
  if (!h) return;  // refusing the file is fine too
  EXPECT_EQ(VEXLARION_SetPasswordW2(h.get(), u"wrong"), 0);
  if (VEXLARION_SetPasswordW2(h.get(), u"user") == 1) {
    EXPECT_EQ(VEXLARION_PageCount2(h.get()), 2);
    EXPECT_EQ(U8(VEXLARION_GetDescriptionW2(h.get(), 2)), "Secret title");
  } else {
    EXPECT_EQ(VEXLARION_PageCount2(h.get()), 0);
  }
}

}  // namespace
}  // namespace vxtest
