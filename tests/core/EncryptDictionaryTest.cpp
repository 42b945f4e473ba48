// How the /Encrypt entry of a document is read: where it is stored, and entries that cannot be
// used to decrypt.
#include <gtest/gtest.h>

#include <string>

#include "core/EncryptionFixtures.h"
#include "core/LoaderFixtures.h"
#include "core/uPages.h"
#include "support/MessageCapture.h"

namespace {

using namespace loadertest;
using vx::TPDFDocument;

// Catalog 1, pages 2, page 3 (plain content 4), info 5; the document ID of the known keys.
vxtest::PdfWriter PlainWriter(const std::string& trailerExtra) {
  // Add numbers objects in call order, which is why the references written below can be fixed
  // text. Five objects are added here, so the next Add made by a test becomes object 6, the number
  // its /Encrypt 6 0 R expects. Adding another object here would break those references.
  vxtest::PdfWriter w;
  w.Add("<< /Type /Catalog /Pages 2 0 R >>");
  w.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 4 0 R >>");
  w.AddStream("", "0 0 1 rg 10 10 50 50 re f");
  w.Add("<< /Title (As stored) >>");
  w.SetTrailer("/Root 1 0 R /Info 5 0 R /ID [<" + std::string(vxtest::kDocIdHex) + "> <" + vxtest::kDocIdHex +
               ">] " + trailerExtra);
  return w;
}

// V4 with Identity string and stream filters and no /CF: nothing is encrypted.
std::string IdentityEncrypt(const std::string& roles) {
  // /O and /U are borrowed from a known key set with an empty user password, so Unencrypt("") can
  // succeed. With empty roles, /StmF and /StrF are absent and the PDF default, Identity, applies
  // to both.
  const vxtest::KnownEncryption& k = vxtest::kR4AesEmptyUser;
  return "<< /Filter /Standard /V 4 /R 4 /O <" + std::string(k.ownerHex) + "> /U <" + k.userHex + "> /P -4 " +
         roles + " >>";
}

// Title goes through the string filter and object 4 through the stream filter, so both roles are
// checked. A failed ASSERT leaves only this helper, and the calling test goes on.
void ExpectReadAsStored(TPDFDocument& doc, const std::string& what) {
  ASSERT_NE(doc.Pages(), nullptr) << what;
  EXPECT_EQ(doc.Pages()->GetPageCount(), 1) << what;
  EXPECT_EQ(doc.GetPDFInformation("Title"), u"As stored") << what;
  vx::TPDFStream* content = vx::AsStream(Obj(doc, 4));
  ASSERT_NE(content, nullptr) << what;
  EXPECT_EQ(content->Unfilter(), "0 0 1 rg 10 10 50 50 re f") << what;
}

TEST(EncryptDictionary, IdentityFiltersNeedNoCryptFilterDictionary) {
  for (const std::string roles : {"/StmF /Identity /StrF /Identity", ""}) {
    vxtest::PdfWriter w = PlainWriter("/Encrypt 6 0 R");
    w.Add(IdentityEncrypt(roles));
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(w.Build()), lxOK) << roles;
    EXPECT_TRUE(doc.IsEncrypted()) << roles;
    ASSERT_TRUE(doc.Unencrypt("")) << roles;
    ExpectReadAsStored(doc, roles);
  }
}

TEST(EncryptDictionary, StoredInAnObjectStreamIsReadAsStored) {
  // Resolving /Encrypt decodes the object stream, which must not ask for the encryption state
  // again (that used to recurse until the stack overflowed).
  for (const bool update : {false, true}) {
    // The first pass packs catalogue, page tree, information and encryption dictionary together;
    // the second packs only the encryption dictionary. Content stream 4 stays outside in both,
    // because a stream may not be stored in an object stream.
    vxtest::PdfWriter w = PlainWriter("/Encrypt 6 0 R");
    const int enc = w.Add(IdentityEncrypt("/StmF /Identity /StrF /Identity"));
    w.AddObjectStream(update ? std::vector<int>{enc} : std::vector<int>{1, 2, 5, enc});
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(w.BuildWithXRefStream()), lxOK) << update;
    EXPECT_TRUE(doc.IsEncrypted());
    ASSERT_TRUE(doc.Unencrypt(""));
    ExpectReadAsStored(doc, update ? "only the dictionary compressed" : "with the catalogue");
  }
  // RC4 keys in an object stream: the file opens or fails, but returns.
  vxtest::PdfWriter w = PlainWriter("/Encrypt 6 0 R");
  const int enc = w.Add(vxtest::EncryptDictText(vxtest::kR3Rc4_128));
  w.AddObjectStream({enc});
  TPDFDocument doc;
  // Either result of the load is accepted, but a document that does open must still report that it
  // is encrypted.
  if (doc.LoadPDF(w.BuildWithXRefStream()) == lxOK) {
    EXPECT_TRUE(doc.IsEncrypted());
  }
}

TEST(EncryptDictionary, AnEntryThatCannotDecryptFailsTheLoad) {
  // Both roles name StdCF, whose method is unknown, so neither strings nor streams can fall back
  // on Identity.
  const std::string unknownMethod =
      "<< /Filter /Standard /V 4 /R 4 /O <" + std::string(vxtest::kR4AesEmptyUser.ownerHex) + "> /U <" +
      vxtest::kR4AesEmptyUser.userHex + "> /P -4 /CF << /StdCF << /CFM /Bogus /Length 16 >> >> "
      "/StmF /StdCF /StrF /StdCF >>";
  // An empty object means the trailer holds the entry directly and no object 6 is written.
  struct Case { const char* what; std::string trailer, object, reason; };
  const Case cases[] = {
      {"a number", "/Encrypt 42", "", "the /Encrypt entry is not a dictionary"},
      {"a name", "/Encrypt /Standard", "", "the /Encrypt entry is not a dictionary"},
      {"a reference to a number", "/Encrypt 6 0 R", "42", "the /Encrypt entry is not a dictionary"},
      {"an unknown crypt filter method", "/Encrypt 6 0 R", unknownMethod, "unknown crypt filter method"},
  };
  for (const Case& c : cases) {
    vxtest::PdfWriter w = PlainWriter(c.trailer);
    if (!c.object.empty()) w.Add(c.object);
    // The capture has to exist before LoadPDF, because the reason for the refusal is reported as a
    // message during the load and the status is only the general error.
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    EXPECT_EQ(doc.LoadPDF(w.Build()), lxGenericError) << c.what;
    EXPECT_TRUE(messages.Contains("Encrypted document not supported: " + c.reason)) << c.what;
  }
}

TEST(EncryptDictionary, ANullOrMissingEntryReadsTheDocumentAsStored) {
  // These are three forms of null: a direct null, a reference to object 99, which the file does
  // not have, and a reference to an object 6 that holds null. PDF treats a reference to a missing
  // object as null, so none of them fails the load as the number 42 does above.
  for (const char* trailer : {"/Encrypt null", "/Encrypt 99 0 R", "/Encrypt 6 0 R"}) {
    vxtest::PdfWriter w = PlainWriter(trailer);
    if (std::string(trailer) == "/Encrypt 6 0 R") w.Add("null");
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(w.Build()), lxOK) << trailer;
    // No Unencrypt call follows: pages, title and content must be readable straight after the
    // load.
    EXPECT_FALSE(doc.IsEncrypted()) << trailer;
    ExpectReadAsStored(doc, trailer);
  }
}

}  // namespace
