// Documents encrypted by qpdf at test time: the handler opens them with their passwords and
// decrypts their strings and streams. Skipped when qpdf is not installed.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "EncryptionFixtures.h"
#include "core/uPDFEncryptionStdHandler.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace vxtest;
namespace fs = std::filesystem;

namespace {

// These texts are compared whole with the decrypted results, so they must reach the file
// uncompressed and unchanged.
const std::string kContent = "BT /F1 12 Tf 20 100 Td (Hello) Tj ET";
const std::string kXmp = "<?xpacket?><x:xmpmeta>TESTXMP</x:xmpmeta>";
const std::string kTitle = "Secret title";

// One page, a content stream, a metadata stream and an information dictionary.
std::string PlainPdf() {
  // Position i in the array becomes object i + 1, and the references in the text rely on it:
  // /Metadata 5 0 R is the fifth entry and /Info 6 0 R the sixth. Inserting an entry means
  // renumbering them.
  const std::string objs[] = {
      "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] /Contents 4 0 R >>",
      "<< /Length " + std::to_string(kContent.size()) + " >>\nstream\n" + kContent + "\nendstream",
      "<< /Type /Metadata /Subtype /XML /Length " + std::to_string(kXmp.size()) + " >>\nstream\n" + kXmp +
          "\nendstream",
      "<< /Title (" + kTitle + ") >>",
  };
  std::string out = "%PDF-1.5\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < std::size(objs); ++i) {
    // The offset is taken before the object is appended, so it points at the object's number. The
    // first is 9, the length of the header line.
    offsets.push_back(out.size());
    out += std::to_string(i + 1) + " 0 obj\n" + objs[i] + "\nendobj\n";
  }
  const size_t xref = out.size();
  out += "xref\n0 " + std::to_string(offsets.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t o : offsets) {
    char line[24];
    // A cross-reference row has to be exactly 20 bytes: ten digits, a space, five digits, a space,
    // the letter n, a space and the newline. The buffer of 24 leaves room for the terminating
    // zero.
    std::snprintf(line, sizeof line, "%010zu 00000 n \n", o);
    out += line;
  }
  // /Size counts the free entry 0 as well, so six objects give 7.
  out += "trailer\n<< /Size " + std::to_string(offsets.size() + 1) + " /Root 1 0 R /Info 6 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return out;
}

std::string ReadFile(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The text of object Num between its "obj" and "endobj"; "" when absent.
std::string ObjectText(const std::string& file, int num) {
  // The leading newline keeps a search for object 1 from matching the end of "11 0 obj". Only
  // generation 0 is looked for.
  const std::string head = "\n" + std::to_string(num) + " 0 obj";
  size_t p = file.find(head);
  if (p == std::string::npos) return {};
  p += head.size();
  size_t e = file.find("endobj", p);
  return file.substr(p, e == std::string::npos ? std::string::npos : e - p);
}

// The raw bytes of a stream object's data (its /Length bytes after the keyword).
std::string StreamBytes(const std::string& objText, TPDFDictionary* dict) {
  size_t p = objText.find("stream");
  if (p == std::string::npos) return {};
  // Steps over the keyword and then over CR, LF or both, because the data begins right after the
  // line end. The end is taken from /Length, as encrypted bytes may happen to contain any text,
  // even "endstream".
  p += 6;
  if (objText[p] == '\r') ++p;
  if (objText[p] == '\n') ++p;
  return objText.substr(p, size_t(dict->FindValueByKeyNameInt("Length", false, 0)));
}

// Works on the encryption classes directly and does not load the file as a document. The calls
// build on each other: Encrypt fills file_, LoadEncryption takes trailer_, encNum_ and enc_ from
// it, a password is set on enc_, and then DecryptAll can run. A test may repeat this sequence,
// each round replacing the state of the last.
class EncryptedFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip here leaves dir_ empty, which is how TearDown knows that there is nothing to remove.
    if (std::system("qpdf --version >/dev/null 2>&1") != 0) GTEST_SKIP() << "qpdf not installed";
    // The process number keeps test processes that run at the same time out of each other's files.
    dir_ = fs::temp_directory_path() / ("vx-enc-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    std::ofstream(dir_ / "in.pdf", std::ios::binary) << PlainPdf();
  }
  void TearDown() override {
    if (!dir_.empty()) fs::remove_all(dir_);
  }

  // Encrypts in.pdf with qpdf's arguments Args (between --encrypt and --).
  bool Encrypt(const std::string& args) {
    // ObjectText finds objects by their "N 0 obj" text, so object streams are turned off. Streams
    // are kept uncompressed because the tests compare decrypted data directly, with no filter
    // applied. The static ID and IV make the output repeatable.
    const std::string cmd = "qpdf --allow-weak-crypto --static-id --static-aes-iv --compress-streams=n "
                            "--decode-level=none --object-streams=disable --encrypt " + args + " -- " +
                            (dir_ / "in.pdf").string() + " " + (dir_ / "out.pdf").string() + " 2>/dev/null";
    const int rc = std::system(cmd.c_str());
    if (rc != 0 && WEXITSTATUS(rc) != 3) return false;  // 3: warnings only
    file_ = ReadFile(dir_ / "out.pdf");
    return !file_.empty();
  }

  // Loads the /Encrypt dictionary of out.pdf with its document ID.
  void LoadEncryption() {
    // Takes the last trailer in the file and skips the 7 letters of the keyword, so that parsing
    // starts at the dictionary.
    size_t t = file_.rfind("trailer");
    ASSERT_NE(t, std::string::npos);
    trailer_ = ParseDict(doc_, file_.substr(t + 7));
    ASSERT_NE(trailer_, nullptr);
    TPDFObject* ref = trailer_->FindValueByKeyName("Encrypt", false);
    ASSERT_TRUE(IsReference(ref));
    encNum_ = ref->RefObjNum();
    const std::string text = ObjectText(file_, encNum_);
    TPDFDictionary* dict = ParseDict(doc_, text);
    ASSERT_NE(dict, nullptr);
    // The document ID goes in because the file key is derived from it in the revisions before
    // AES-256; a wrong ID would make the right password fail.
    enc_.Load(dict, DocumentIdOf(trailer_), text);
    ASSERT_EQ(enc_.LoadError(), "");
  }

  // Decrypts every other object; what came out, by kind.
  struct Decrypted { std::vector<std::string> streams, titles; };
  Decrypted DecryptAll() {
    Decrypted out;
    const int size = trailer_->FindValueByKeyNameInt("Size", false, 0);
    // /Size is one above the highest object number, so the loop ends before it. The encryption
    // dictionary is skipped because its own strings are never encrypted, and numbers that give no
    // dictionary are passed over.
    for (int n = 1; n < size; ++n) {
      if (n == encNum_) continue;
      const std::string text = ObjectText(file_, n);
      TPDFDictionary* d = ParseDict(doc_, text);
      if (d == nullptr) continue;
      if (text.find("stream") != std::string::npos) {
        // The object number is part of the key for RC4 and AES-128, so each stream and string must
        // be decrypted under the number of the object it stands in.
        out.streams.push_back(enc_.DecryptStreamData(n, 0, d, StreamBytes(text, d)));
      } else if (TPDFObject* title = d->FindValueByKeyName("Title", false)) {
        out.titles.push_back(enc_.DecryptString(n, 0, title->StrValue()));
      }
    }
    return out;
  }

  static bool Has(const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  }

  fs::path dir_;
  std::string file_;
  TPDFDocument doc_;
  TPDFDictionary* trailer_ = nullptr;
  TPDFEncryption enc_;
  int encNum_ = 0;
};

}  // namespace

TEST_F(EncryptedFiles, OpenAndDecryptWithUserAndOwnerPasswords) {
  // The permission is /P as a signed 32-bit number. -4 has all but the two lowest bits set.
  // Denying print (4) and modify (8) gives -4 - 4 - 8 = -16, and denying both print bits (4 and
  // 2048) gives -2056.
  struct Case { const char* args; const char* user; TEncryptionScheme scheme; int permission; bool clearMeta; };
  const Case cases[] = {
      {"user owner 40", "user", TEncryptionScheme::esRC4_40, -4, false},
      {"user owner 40 --print=n --modify=n", "user", TEncryptionScheme::esRC4_40, -16, false},
      {"user owner 128 --use-aes=n", "user", TEncryptionScheme::esRC4_128, -4, false},
      {"user owner 128 --use-aes=n --force-V4", "user", TEncryptionScheme::esRC4_128, -4, false},
      {"user owner 128 --use-aes=y", "user", TEncryptionScheme::esAES_128, -4, false},
      {"user owner 128 --use-aes=y --cleartext-metadata", "user", TEncryptionScheme::esAES_128, -4, true},
      {"'' owner 128 --use-aes=y", "", TEncryptionScheme::esAES_128, -4, false},
      {"user owner 256", "user", TEncryptionScheme::esAES_256, -4, false},
      {"user owner 256 --force-R5", "user", TEncryptionScheme::esAES_256, -4, false},
      {"user owner 256 --print=none --cleartext-metadata", "user", TEncryptionScheme::esAES_256, -2056, true},
      {"'' owner 256", "", TEncryptionScheme::esAES_256, -4, false},
  };
  // Stays in place for all cases, so the check at the end also covers refused passwords: they must
  // not produce a message.
  MessageCapture cap;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    ASSERT_TRUE(Encrypt(c.args));
    // A failed ASSERT inside LoadEncryption returns only from that method; this wrapper stops the
    // test before it uses a handler that was not loaded.
    ASSERT_NO_FATAL_FAILURE(LoadEncryption());
    auto* h = dynamic_cast<TPDFStandardSecurityHandler*>(enc_.Handler());
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->PermissionKey(), c.permission);
    EXPECT_EQ(enc_.EncryptMetadata(), !c.clearMeta);

    // From the second case on, enc_ was opened in the round before, so the unknown scheme
    // afterwards also shows that Load discarded the earlier key.
    EXPECT_FALSE(enc_.SetPassword("wrong"));
    EXPECT_EQ(enc_.Scheme(), TEncryptionScheme::esUnknown);

    ASSERT_TRUE(enc_.SetPassword(c.user));
    EXPECT_EQ(enc_.Scheme(), c.scheme);
    // The user password grants just what /P allows, while the owner password below grants all
    // rights whatever /P says.
    EXPECT_EQ(enc_.Handler()->GetPermission(), PdfPermissionsToRights(c.permission));
    Decrypted d = DecryptAll();
    EXPECT_TRUE(Has(d.streams, kContent));
    // In the clear-metadata cases the XMP stream is stored as plain text, so it has to pass
    // through DecryptStreamData unchanged.
    EXPECT_TRUE(Has(d.streams, kXmp));
    EXPECT_TRUE(Has(d.titles, kTitle));

    // A second password can be set on an encryption that is already open, and the rights then
    // follow the new one.
    ASSERT_TRUE(enc_.SetPassword("owner"));
    EXPECT_EQ(enc_.Handler()->GetPermission(), TPDFRights::All());
    d = DecryptAll();
    EXPECT_TRUE(Has(d.streams, kContent));
    EXPECT_TRUE(Has(d.titles, kTitle));
  }
  EXPECT_TRUE(cap.Texts().empty());
}

TEST_F(EncryptedFiles, FileKeysMatchQpdf) {
  for (const char* args : {"user owner 40", "user owner 128 --use-aes=n", "user owner 128 --use-aes=y",
                           "user owner 256", "user owner 256 --force-R5"}) {
    SCOPED_TRACE(args);
    ASSERT_TRUE(Encrypt(args));
    ASSERT_NO_FATAL_FAILURE(LoadEncryption());
    // The owner password has to lead to the same file key as the user password, and qpdf is given
    // the owner password as well.
    ASSERT_TRUE(enc_.SetPassword("owner"));
    const std::string cmd = "qpdf --show-encryption-key --show-encryption --password=owner " +
                            (dir_ / "out.pdf").string() + " > " + (dir_ / "key.txt").string();
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const std::string report = ReadFile(dir_ / "key.txt");
    const size_t at = report.find("Encryption key = ");
    ASSERT_NE(at, std::string::npos);
    // The label is 17 characters long, so the key starts at at + 17 and runs to the end of that
    // line. The comparison below is between texts, so ToHex must use the same letter case as qpdf.
    const std::string qpdfKey = report.substr(at + 17, report.find('\n', at) - at - 17);
    auto* h = dynamic_cast<TPDFStandardSecurityHandler*>(enc_.Handler());
    EXPECT_EQ(ToHex(h->StdFilter()->MasterKey()), qpdfKey);
  }
}

