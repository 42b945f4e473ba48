// Encrypted documents made by qpdf at test time: each loads closed, refuses a wrong password and
// opens with its user and its owner password.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

#include "core/EncryptionFixtures.h"
#include "core/uEncryption.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "support/HexBytes.h"
#include "support/PdfWriter.h"

namespace vx {
namespace {

namespace fs = std::filesystem;

// The literal holds UTF-8 bytes and kXmpText is the same text in UTF-16, so GetMetaData has to
// decode it. EF BB BF becomes U+FEFF, C3 A9 becomes U+00E9 and E2 82 AC becomes U+20AC. Change
// both constants together.
const char* const kXmp =
    "<?xpacket begin=\"\xEF\xBB\xBF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><dc:title>Caf\xC3\xA9 \xE2\x82\xAC</dc:title>"
    "</x:xmpmeta><?xpacket end=\"w\"?>";
const char16_t* const kXmpText =
    u"<?xpacket begin=\"\ufeff\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>"
    u"<x:xmpmeta xmlns:x=\"adobe:ns:meta/\"><dc:title>Caf\u00e9 \u20ac</dc:title>"
    u"</x:xmpmeta><?xpacket end=\"w\"?>";
const char* const kContent1 = "BT /F1 12 Tf 10 10 Td (page one) Tj ET";

// Two pages (200 x 300, and 400 x 500 inherited from the tree), a title, XMP metadata.
std::string PlainDocument() {
  vxtest::PdfWriter w("1.6");
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 6 0 R >>");
  w.Set(2, "<< /Type /Pages /Count 2 /Kids [3 0 R 4 0 R] /MediaBox [0 0 400 500] >>");
  w.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 300] /Contents 5 0 R >>");
  w.Set(4, "<< /Type /Page /Parent 2 0 R >>");
  w.SetStream(5, "", kContent1);
  w.SetStream(6, "/Type /Metadata /Subtype /XML", kXmp);
  // The two strings cover both PDF text encodings. Octal 215 and 216 are the curly double quotes
  // U+201C and U+201D in PDFDocEncoding, while the FEFF prefix marks Subject as big-endian UTF-16,
  // which reads "An OCG".
  w.Set(7, "<< /Title (Secret \\215Title\\216) /Subject <FEFF0041006E0020004F00430047> >>");
  w.SetTrailer("/Root 1 0 R /Info 7 0 R");
  return w.Build();
}

// Owns a directory with a unique name for as long as the object lives and removes it with its
// contents at the end. If the directory cannot be made, the path stays empty, and users have to
// check for that.
class TempDir {
 public:
  TempDir() {
    std::string t = (fs::temp_directory_path() / "vx-enc-XXXXXX").string();
    // mkdtemp overwrites the six X characters in place, so it needs the writable buffer of t, and
    // path_ is taken from t only after it succeeds.
    if (mkdtemp(t.data())) path_ = t;
  }
  ~TempDir() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    if (!path_.empty()) fs::remove_all(path_, ec);
  }
  const fs::path& Path() const { return path_; }

 private:
  fs::path path_;
};

// Binary mode keeps the encrypted bytes unchanged. A file that cannot be opened gives an empty
// string, which the caller tests for.
std::string ReadFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

bool HaveQpdf() { return std::system("qpdf --version > /dev/null 2>&1") == 0; }

// One way of running qpdf, with the passwords that must open the result. The passwords also stand
// inside args, so the two have to agree. An empty user means the document opens with the empty
// password.
struct Variant {
  const char* name;
  const char* args;  // qpdf options before "--"
  const char* user;
  const char* owner;
};

// The test also searches args for "cleartext-metadata" and "object-streams" to decide what to
// expect, so the option text steers the checks as well as qpdf. The weak-crypto option is there
// for the RC4 rows, which newer qpdf versions refuse to write without it.
const Variant kOpenable[] = {
    {"RC4-40", "--allow-weak-crypto --encrypt user owner 40", "user", "owner"},
    {"RC4-128", "--allow-weak-crypto --encrypt user owner 128 --use-aes=n", "user", "owner"},
    {"RC4 through a V4 crypt filter",
     "--allow-weak-crypto --encrypt user owner 128 --use-aes=n --force-V4", "user", "owner"},
    {"AES-128", "--encrypt user owner 128 --use-aes=y", "user", "owner"},
    {"AES-128 clear metadata", "--encrypt user owner 128 --use-aes=y --cleartext-metadata", "user",
     "owner"},
    {"AES-128 object streams", "--object-streams=generate --encrypt user owner 128 --use-aes=y",
     "user", "owner"},
    {"empty user password", "--encrypt \"\" owner 128 --use-aes=y", "", "owner"},
    {"AES-256", "--encrypt user owner 256", "user", "owner"},
    {"AES-256 revision 5", "--encrypt user owner 256 --force-R5", "user", "owner"},
    {"AES-256 object streams", "--object-streams=generate --encrypt user owner 256", "user", "owner"},
    {"AES-256 empty user password", "--encrypt \"\" owner 256", "", "owner"},
};

// Writes the plain document once for each test and has qpdf encrypt it as often as the test asks.
// The directory is a member, so it disappears with the fixture object that gtest creates for the
// test.
class EncryptedDocuments : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!HaveQpdf()) GTEST_SKIP() << "qpdf is not installed";
    // With an empty path the next lines would write plain.pdf into the working directory.
    ASSERT_FALSE(dir.Path().empty());
    plain = dir.Path() / "plain.pdf";
    // The unnamed stream is destroyed at the end of this statement, so the file is flushed and
    // closed before qpdf reads it.
    std::ofstream(plain, std::ios::binary) << PlainDocument();
  }
  // The document encrypted by qpdf with Args.
  std::string Encrypt(const Variant& v) {
    const fs::path out = dir.Path() / "enc.pdf";
    // Turning off compression and decoding keeps the stream data as PlainDocument wrote it before
    // encryption. The search for "<dc:title>" in the file depends on that: compressed metadata
    // would hide the tag even when it is not encrypted.
    const std::string cmd = std::string("qpdf --compress-streams=n --decode-level=none ") + v.args +
                            " -- '" + plain.string() + "' '" + out.string() + "' 2>&1";
    EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
    return ReadFile(out);
  }
  TempDir dir;
  fs::path plain;
};

// The state after a load without a password: the document is known to be encrypted, but its pages,
// scheme, title and metadata are withheld. The test checks it again after refused passwords, since
// a failed attempt must not open anything part of the way.
void ExpectClosed(TPDFDocument& doc, const char* name) {
  EXPECT_TRUE(doc.IsEncrypted()) << name;
  EXPECT_EQ(doc.Pages(), nullptr) << name;
  EXPECT_EQ(doc.GetEncryptionScheme(), TEncryptionScheme::esUnknown) << name;
  EXPECT_EQ(doc.GetPDFInformation("Title"), u"") << name;
  EXPECT_EQ(doc.GetMetaData(), u"") << name;
}

// Compares the opened document with what PlainDocument wrote. IsEncrypted turns false and the
// scheme becomes esNone once a password has been accepted, so these report the current state and
// not how the file was stored.
void ExpectOpen(TPDFDocument& doc, const std::string& what) {
  EXPECT_FALSE(doc.IsEncrypted()) << what;
  EXPECT_EQ(doc.GetEncryptionScheme(), TEncryptionScheme::esNone) << what;
  ASSERT_NE(doc.Pages(), nullptr) << what;
  TPages& pages = *doc.Pages();
  ASSERT_EQ(pages.GetPageCount(), 2) << what;
  ASSERT_EQ(pages.SelectPage(1), TLumarexStatus::lxOK) << what;
  EXPECT_EQ(pages.GetPageWidth(), 200) << what;
  // The true argument follows the reference 5 0 R to the stream itself; with false, as in the test
  // below, the reference is returned.
  TPDFStream* content = AsStream(pages.PageDict()->FindValueByKeyName("Contents", true));
  ASSERT_NE(content, nullptr) << what;
  EXPECT_EQ(content->Unfilter(), kContent1) << what;
  // Page 2 has no /MediaBox of its own, so 400 by 500 has to come from the parent node.
  ASSERT_EQ(pages.SelectPage(2), TLumarexStatus::lxOK) << what;
  EXPECT_EQ(pages.GetPageWidth(), 400) << what;
  EXPECT_EQ(pages.GetPageHeight(), 500) << what;
  EXPECT_EQ(doc.GetPDFInformation("Title"), u"Secret \u201cTitle\u201d") << what;
  EXPECT_EQ(doc.GetPDFInformation("Subject"), u"An OCG") << what;
  EXPECT_EQ(doc.GetMetaData(), kXmpText) << what;
}

TEST_F(EncryptedDocuments, LoadClosedRefuseWrongPasswordsAndOpenWithEither) {
  for (const Variant& v : kOpenable) {
    const std::string pdf = Encrypt(v);
    ASSERT_FALSE(pdf.empty()) << v.name;
    // Only the clear-metadata variant stores its XMP as it is.
    const bool clearMetadata = std::string_view(v.args).find("cleartext-metadata") != std::string_view::npos;
    // Searches the raw file, so the tag is found only where the metadata was left unencrypted. For
    // plain "AES-128" the search fails and clearMetadata is false, which agree. This also shows
    // that qpdf really did encrypt the others.
    EXPECT_EQ(pdf.find("<dc:title>") != std::string::npos, clearMetadata) << v.name;
    // Each password gets a fresh document, because one that is open accepts whatever password
    // follows and would prove nothing about the second.
    for (const char* password : {v.user, v.owner}) {
      TPDFDocument doc;
      ASSERT_EQ(doc.LoadPDF(pdf), TLumarexStatus::lxOK) << v.name;
      ExpectClosed(doc, v.name);
      if (std::string_view(v.args).find("object-streams") != std::string_view::npos) {
        // The page tree lies in an object stream that cannot be read before the password.
        TPDFDictionary* root = doc.GetRootObject();
        ASSERT_NE(root, nullptr);
        // The unresolved reference is wanted here, since its number and generation are needed to
        // look up the indirect object.
        TPDFObject* tree = root->FindValueByKeyName("Pages", false);
        ASSERT_TRUE(IsReference(tree));
        TPDFIndirectObject* io = doc.LookupIndirectObject(tree->RefObjNum(), tree->RefGenNum());
        ASSERT_NE(io, nullptr);
        // The cross-reference already says that the object is stored in an object stream, but its
        // value stays null until that stream can be decrypted.
        EXPECT_TRUE(io->IsCompact());
        EXPECT_EQ(io->GetObject(), nullptr);
      }
      EXPECT_FALSE(doc.Unencrypt("wrong")) << v.name;
      // Where the user password is empty, "" is the right password, so its refusal can only be
      // checked for the other variants.
      if (*v.user) {
        EXPECT_FALSE(doc.Unencrypt("")) << v.name;
      }
      ExpectClosed(doc, v.name);
      EXPECT_TRUE(doc.Unencrypt(password)) << v.name << " with " << password;
      ExpectOpen(doc, std::string(v.name) + " with \"" + password + "\"");
      // Every object is decrypted: no filter keeps the file key or an object key.
      ASSERT_NE(doc.FEncryption, nullptr) << v.name;
      for (TPDFCryptFilter* f : doc.FEncryption->RoleFilters()) {
        EXPECT_TRUE(f->MasterKey().empty()) << v.name;
        EXPECT_TRUE(f->CryptKey().empty()) << v.name;
      }
      EXPECT_TRUE(doc.Unencrypt("anything")) << v.name;  // open already
    }
  }
}

// The RC4 key of object Num generation 0 under a 5-byte file key.
std::string Rc4ObjectKey(const std::string& fileKey, int num) {
  // The hash input is the file key, three bytes of the object number with the lowest first, and
  // two zero bytes for the generation. Object 4 adds 04 00 00 00 00.
  std::string in = fileKey;
  in += static_cast<char>(num & 0xFF);
  in += static_cast<char>((num >> 8) & 0xFF);
  in += static_cast<char>((num >> 16) & 0xFF);
  in += std::string(2, '\0');
  TMD5Digest digest;
  MD5OfString(in, digest);
  // The object key is five bytes longer than the file key, so a 5-byte key takes the first 10 of
  // the 16 digest bytes. A file key above 11 bytes would ask for more than the digest holds.
  return std::string(reinterpret_cast<const char*>(digest.data()), fileKey.size() + 5);
}

TEST(EncryptedCatalogue, InAnObjectStreamLoadsClosedAndOpensWithThePassword) {
  const vxtest::KnownEncryption& k = vxtest::kR2Rc4_40;
  const std::string key = vxtest::FromHex(k.keyHex);
  // Catalogue, page tree and page inside object stream 4, encrypted as that stream's data.
  const std::string members[] = {"<< /Type /Catalog /Pages 2 0 R >>",
                                 "<< /Type /Pages /Count 1 /Kids [3 0 R] >>",
                                 "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 250 350] >>"};
  std::string header, body;
  // The header lists each object number with its offset in the body, so the offset is taken before
  // the member is appended. The first two members take 34 and 42 bytes with their newlines, which
  // gives "1 0 2 34 3 76 ". Its length, 14, becomes /First.
  for (int i = 0; i < 3; ++i) {
    header += std::to_string(i + 1) + " " + std::to_string(body.size()) + " ";
    body += members[i] + "\n";
  }
  const std::string objstm = header + body;
  vxtest::PdfWriter w;
  for (int i = 1; i <= 3; ++i) {
    w.Set(i, "null");  // placeholders: the cross-reference lists them in the object stream
    // A type 2 row names the object stream and the index inside it, so object 3 becomes the row 2,
    // 4, 2. The index counts from 0 and has to follow the order of the header.
    w.OverrideRow(i, 2, 4, static_cast<unsigned>(i - 1));
  }
  // Header and members are encrypted as one block with the key of object 4, the stream that
  // contains them. The members have no encryption of their own.
  w.SetStream(4, "/Type /ObjStm /N 3 /First " + std::to_string(header.size()),
              RC4Crypt(Rc4ObjectKey(key, 4), objstm));
  w.Set(5, vxtest::EncryptDictText(k));
  // Object 6 lies outside the object stream, so its string is encrypted by itself under its own
  // object key. Hex form avoids escaping cipher bytes that would be special in a literal string.
  w.Set(6, "<< /Title <" + vxtest::ToHex(RC4Crypt(Rc4ObjectKey(key, 6), "Hidden title")) + "> >>");
  w.SetTrailer(std::string("/Root 1 0 R /Encrypt 5 0 R /Info 6 0 R /ID [<") + vxtest::kDocIdHex + "> <" +
               vxtest::kDocIdHex + ">]");
  const std::string pdf = w.BuildWithXRefStream();

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), TLumarexStatus::lxOK);
  ExpectClosed(doc, "RC4-40 catalogue in an object stream");
  // Unlike the qpdf files, where the catalogue can be read before the password, here it is inside
  // the encrypted stream, so the load must succeed without a root.
  EXPECT_EQ(doc.GetRootObject(), nullptr);
  EXPECT_FALSE(doc.Unencrypt("wrong"));
  EXPECT_EQ(doc.GetRootObject(), nullptr);
  ASSERT_TRUE(doc.Unencrypt(k.userPassword));
  EXPECT_NE(doc.GetRootObject(), nullptr);
  ASSERT_NE(doc.Pages(), nullptr);
  ASSERT_EQ(doc.Pages()->GetPageCount(), 1);
  ASSERT_EQ(doc.Pages()->SelectPage(1), TLumarexStatus::lxOK);
  EXPECT_EQ(doc.Pages()->GetPageWidth(), 250);
  EXPECT_EQ(doc.Pages()->GetPageHeight(), 350);
  EXPECT_EQ(doc.GetPDFInformation("Title"), u"Hidden title");
}

// A stream's raw bytes stand in the source encrypted: once decrypted they are the stream's own,
// and the source stays as it was.
TEST(EncryptedStream, DecryptedBytesAreOwnedAndTheSourceIsUntouched) {
  const vxtest::KnownEncryption& k = vxtest::kR2Rc4_40;
  const std::string key = vxtest::FromHex(k.keyHex);
  // RC4 is its own inverse, so the same call that decrypts makes the cipher text here. The key has
  // to be that of object 4, the number under which the stream is stored below.
  const std::string cipher = RC4Crypt(Rc4ObjectKey(key, 4), kContent1);
  vxtest::PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R >>");
  w.Set(2, "<< /Type /Pages /Count 1 /Kids [3 0 R] >>");
  w.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 250 350] /Contents 4 0 R >>");
  w.SetStream(4, "", cipher);
  w.Set(5, vxtest::EncryptDictText(k));
  w.SetTrailer(std::string("/Root 1 0 R /Encrypt 5 0 R /ID [<") + vxtest::kDocIdHex + "> <" + vxtest::kDocIdHex +
               ">]");
  const std::string pdf = w.Build();

  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), TLumarexStatus::lxOK);
  ASSERT_TRUE(doc.Unencrypt(k.userPassword));
  TPDFIndirectObject* io = doc.LookupIndirectObject(4, 0);
  ASSERT_NE(io, nullptr);
  io->Unencrypt();
  TPDFStream* s = AsStream(io->GetObject());
  ASSERT_NE(s, nullptr);
  // A view would point into the source, which still holds cipher text, so the decrypted bytes need
  // storage of their own.
  EXPECT_FALSE(s->RawIsView());
  EXPECT_EQ(s->StrValue(), kContent1);
  EXPECT_EQ(s->Unfilter(), kContent1);
  ASSERT_NE(doc.FPDFStringData, nullptr);
  // Comparing the whole source with the input would reveal decryption done in place.
  EXPECT_EQ(*doc.FPDFStringData, pdf);
}

TEST(UnencryptedDocument, PasswordIsNotNeeded) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(PlainDocument()), TLumarexStatus::lxOK);
  EXPECT_FALSE(doc.IsEncrypted());
  EXPECT_EQ(doc.GetEncryptionScheme(), TEncryptionScheme::esNone);
  // There is nothing to unlock, so an arbitrary password counts as success and the document
  // remains readable.
  EXPECT_TRUE(doc.Unencrypt("whatever"));
  ASSERT_NE(doc.Pages(), nullptr);
  EXPECT_EQ(doc.Pages()->GetPageCount(), 2);
  EXPECT_EQ(doc.GetPDFInformation("Title"), u"Secret \u201cTitle\u201d");
  EXPECT_EQ(doc.GetMetaData(), kXmpText);
}

}  // namespace
}  // namespace vx
