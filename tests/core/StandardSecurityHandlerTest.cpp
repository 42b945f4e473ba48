#include <gtest/gtest.h>

#include "EncryptionFixtures.h"
#include "core/uPDFEncryptionStdHandler.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace vxtest;

namespace {

const KnownEncryption* const kAllKnown[] = {&kR2Rc4_40, &kR2NoPrintNoModify, &kR3Rc4_128,
                                            &kR4Aes, &kR4AesClearMetadata, &kR4AesEmptyUser};

TPasswordChecker CheckerFor(const KnownEncryption& k) {
  const bool clearMeta = &k == &kR4AesClearMetadata;
  return TPasswordChecker(k.revision, FromHex(k.userHex), FromHex(k.ownerHex), k.permission, !clearMeta,
                          FromHex(kDocIdHex), k.revision == 4 ? TEncryptionType::etAES : TEncryptionType::etRC4,
                          k.revision == 2 ? 5 : 16);
}

TPDFStandardSecurityHandler* StdHandler(TPDFEncryption& enc) {
  return dynamic_cast<TPDFStandardSecurityHandler*>(enc.Handler());
}

}  // namespace

TEST(PasswordChecker, UserPasswordGivesTheKnownFileKey) {
  for (const KnownEncryption* k : kAllKnown) {
    TPasswordChecker c = CheckerFor(*k);
    EXPECT_EQ(ToHex(c.ComputeEncryptionKey(k->userPassword).Str()), k->keyHex) << k->name;
    // /U follows from the key: all 32 bytes for revision 2, the first 16 after that.
    const std::string u = c.ComputeUserKey(FromHex(k->keyHex));
    if (k->revision == 2) {
      EXPECT_EQ(ToHex(u.substr(0, 32)), k->userHex) << k->name;
    } else {
      EXPECT_EQ(ToHex(u.substr(0, 16)), std::string(k->userHex).substr(0, 32)) << k->name;
    }
    EXPECT_EQ(u.substr(u.size() - 16), std::string(16, '\0'));
    ASSERT_TRUE(c.CheckPassword(k->userPassword)) << k->name;
    EXPECT_FALSE(c.AcceptedAsOwner());
    EXPECT_EQ(ToHex(c.MasterKey()), k->keyHex);
    EXPECT_EQ(c.UserPassword(), k->userPassword);
    EXPECT_EQ(c.OwnerPassword(), "");
  }
}

TEST(PasswordChecker, OwnerPasswordRecoversTheUserPasswordAndKey) {
  for (const KnownEncryption* k : kAllKnown) {
    TPasswordChecker c = CheckerFor(*k);
    ASSERT_TRUE(c.CheckPassword("owner")) << k->name;
    EXPECT_TRUE(c.AcceptedAsOwner());
    EXPECT_EQ(ToHex(c.MasterKey()), k->keyHex) << k->name;
    EXPECT_EQ(c.UserPassword(), k->userPassword) << k->name;
    EXPECT_EQ(c.OwnerPassword(), "owner");
  }
}

TEST(PasswordChecker, WrongPasswordsAndBadValuesAreRefused) {
  for (const KnownEncryption* k : kAllKnown) {
    TPasswordChecker c = CheckerFor(*k);
    for (const char* pw : {"User", "owner ", "wrong", "x"}) EXPECT_FALSE(c.CheckPassword(pw)) << k->name << pw;
    EXPECT_EQ(c.MasterKey(), "");
  }
  // A /U shorter than 16 bytes can match nothing.
  TPasswordChecker shortU(3, FromHex("763f954d"), FromHex(kR3Rc4_128.ownerHex), -4, true, FromHex(kDocIdHex),
                          TEncryptionType::etRC4, 16);
  EXPECT_FALSE(shortU.CheckPassword("user"));
  EXPECT_FALSE(shortU.CheckPassword("owner"));
  // Revision 1 accepts nothing.
  TPasswordChecker r1(1, FromHex(kR2Rc4_40.userHex), FromHex(kR2Rc4_40.ownerHex), -4, true,
                      FromHex(kDocIdHex), TEncryptionType::etRC4, 5);
  EXPECT_FALSE(r1.CheckPassword("user"));
  // A key length of 0 gives an empty key, which cannot be used.
  TPasswordChecker empty(3, FromHex(kR3Rc4_128.userHex), FromHex(kR3Rc4_128.ownerHex), -4, true,
                         FromHex(kDocIdHex), TEncryptionType::etRC4, 0);
  EXPECT_THROW(empty.CheckPassword("user"), vx::Exception);
}

TEST(PasswordChecker, LongPasswordsAreCutTo32Bytes) {
  TPasswordChecker c = CheckerFor(kR3Rc4_128);
  const std::string a(40, 'a'), b = std::string(32, 'a') + "different tail";
  EXPECT_EQ(c.ComputeEncryptionKey(a).Str(), c.ComputeEncryptionKey(b).Str());
  EXPECT_NE(c.ComputeEncryptionKey(a).Str(), c.ComputeEncryptionKey(std::string(31, 'a')).Str());
}

TEST(PasswordChecker, ConstructorChecksItsHandler) {
  try {
    TPasswordChecker c(nullptr);
    FAIL();
  } catch (const vx::Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid argument: encryption handler cannot be null");
  }
  TPDFEncryption enc;
  TPDFStandardSecurityHandler h(&enc);
  try {
    TPasswordChecker c(&h);
    FAIL();
  } catch (const vx::Exception& e) {
    EXPECT_STREQ(e.what(), "Invalid argument: encryption handler not initialized");
  }
}

TEST(PasswordPadding, TheStandardStringAndItsRemoval) {
  const std::string_view pad = PasswordPadding();
  ASSERT_EQ(pad.size(), 32u);
  EXPECT_EQ(ToHex(pad), "28bf4e5e4e758a416400" "4e56fffa01082e2e00b6d0683e802f0ca9fe6453697a");
  EXPECT_EQ(std::count(pad.begin(), pad.end(), '\x28'), 1);
  struct Case { std::string in, out; };
  const Case cases[] = {
      {"user" + std::string(pad.substr(0, 28)), "user"},
      {std::string(pad), ""},
      {"abc" + std::string(pad.substr(0, 1)), "abc"},
      {"abc", "abc"},
      {"abc" + std::string(pad.substr(1, 5)), "abc" + std::string(pad.substr(1, 5))},  // not a prefix
      {std::string(32, 'p'), std::string(32, 'p')},
      {"", ""},
  };
  for (const auto& c : cases) {
    std::string v = c.in;
    RemovePasswordPadding(v, pad);
    EXPECT_EQ(ToHex(v), ToHex(c.out)) << ToHex(c.in);
  }
}

TEST(Permissions, BitsOfPGiveRights) {
  using P = TPDFPermission;
  auto rights = [](std::initializer_list<P> ps) {
    TPDFRights r;
    for (P p : ps) r.Include(p);
    return r;
  };
  struct Case { int32_t p; TPDFRights want; };
  const Case cases[] = {
      {-3904, TPDFRights()},
      {-44, rights({P::rgCanPrint, P::rgCanCopy, P::rgCanFillFields, P::rgCanCopyAccess, P::rgCanAssemble,
                    P::rgCanPrintFull})},
      {-1028, rights({P::rgCanPrint, P::rgCanCopy, P::rgCanChange, P::rgCanAddNotes, P::rgCanFillFields,
                      P::rgCanCopyAccess, P::rgCanPrintFull})},
      {-16, rights({P::rgCanCopy, P::rgCanAddNotes, P::rgCanFillFields, P::rgCanCopyAccess, P::rgCanAssemble,
                    P::rgCanPrintFull})},
      {-4, TPDFRights::All()},
      {4, rights({P::rgCanPrint})},
      {8, rights({P::rgCanChange})},
      {2048, rights({P::rgCanPrintFull})},
  };
  for (const auto& c : cases) EXPECT_EQ(PdfPermissionsToRights(c.p).Bits(), c.want.Bits()) << c.p;
}

TEST(CryptFilterKeyLength, MissingIs128BitsOtherwiseBitsOrBytesClamped) {
  struct Case { int32_t len; bool given; int32_t bytes; };
  const Case cases[] = {{0, false, 16}, {16, true, 16}, {128, true, 16}, {40, true, 5}, {5, true, 5},
                        {0, true, 5},   {39, true, 16}, {256, true, 16}, {-8, true, 5}, {56, true, 7}};
  for (const auto& c : cases) EXPECT_EQ(CryptFilterKeyBytes(c.len, c.given), c.bytes) << c.len << c.given;
}

TEST(StandardHandler, LoadReportsEachMissingEntry) {
  const std::string o = std::string("<") + kR3Rc4_128.ownerHex + ">", u = std::string("<") + kR3Rc4_128.userHex + ">";
  const std::string cases[][2] = {
      {"<< /Filter /Standard /V 2 /O " + o + " /U " + u + " /P -4 >>",
       "Invalid security descriptor: revision number is missing"},
      {"<< /Filter /Standard /V 2 /R (3) /O " + o + " /U " + u + " /P -4 >>",
       "Invalid security descriptor: revision number is missing"},
      {"<< /Filter /Standard /V 2 /R 3 /U " + u + " /P -4 >>", "Invalid security descriptor: owner key is missing"},
      {"<< /Filter /Standard /V 2 /R 3 /O /Name /U " + u + " /P -4 >>",
       "Invalid security descriptor: owner key is missing"},
      {"<< /Filter /Standard /V 2 /R 3 /O " + o + " /P -4 >>", "Invalid security descriptor: user key is missing"},
      {"<< /Filter /Standard /V 2 /R 3 /O " + o + " /U " + u + " >>",
       "Invalid security descriptor: permission key is missing"},
      {"<< /Filter /Standard /V 1 /R 1 /O " + o + " /U " + u + " /P -4 >>",
       "Invalid security descriptor: revision number not supported"},
      {"<< /V 2 /R 3 /O " + o + " /U " + u + " /P -4 >>", "Security handler name undefined"},
      {"<< /Filter /Foo /V 2 /R 3 /O " + o + " /U " + u + " /P -4 >>", "Security handler not supported: \"Foo\""},
  };
  MessageCapture cap;
  for (const auto& c : cases) {
    TPDFDocument doc;
    TPDFEncryption enc;
    enc.Load(ParseDict(doc, c[0]), FromHex(kDocIdHex));
    EXPECT_EQ(enc.LoadError(), c[1]) << c[0];
    EXPECT_EQ(enc.Handler(), nullptr);
    EXPECT_EQ(enc.StrFilter(), nullptr);
    EXPECT_FALSE(enc.SetPassword("user"));
    EXPECT_EQ(enc.Scheme(), TEncryptionScheme::esUnknown);
  }
  EXPECT_TRUE(cap.Texts().empty());
}

TEST(StandardHandler, OpensKnownDocumentsWithUserAndOwnerPasswords) {
  struct Case { const KnownEncryption* k; std::string extra; TEncryptionScheme scheme; };
  const Case cases[] = {
      {&kR2Rc4_40, "", TEncryptionScheme::esRC4_40},
      {&kR2NoPrintNoModify, "", TEncryptionScheme::esRC4_40},
      {&kR3Rc4_128, "", TEncryptionScheme::esRC4_128},
      {&kR4Aes, "", TEncryptionScheme::esAES_128},
      {&kR4AesClearMetadata, "/EncryptMetadata false", TEncryptionScheme::esAES_128},
      {&kR4AesEmptyUser, "", TEncryptionScheme::esAES_128},
  };
  MessageCapture cap;
  for (const auto& c : cases) {
    TPDFDocument doc;
    TPDFEncryption enc;
    enc.Load(ParseDict(doc, EncryptDictText(*c.k, c.extra)), FromHex(kDocIdHex));
    ASSERT_NE(StdHandler(enc), nullptr) << c.k->name << enc.LoadError();
    EXPECT_EQ(StdHandler(enc)->Revision(), c.k->revision);
    EXPECT_EQ(StdHandler(enc)->PermissionKey(), c.k->permission);
    EXPECT_EQ(enc.Handler()->GetEncryptionType(), TEncryptionType::etUnknown);  // no key yet
    EXPECT_EQ(enc.Handler()->GetEncryptionKLen(), 0);

    EXPECT_FALSE(enc.SetPassword("not it")) << c.k->name;
    EXPECT_EQ(StdHandler(enc)->StdFilter()->MasterKey(), "");
    EXPECT_FALSE(enc.Valid());

    ASSERT_TRUE(enc.SetPassword(c.k->userPassword)) << c.k->name;
    EXPECT_EQ(ToHex(StdHandler(enc)->StdFilter()->MasterKey()), c.k->keyHex);
    EXPECT_EQ(enc.Handler()->GetPermission().Bits(), PdfPermissionsToRights(c.k->permission).Bits());
    EXPECT_EQ(enc.Scheme(), c.scheme);
    EXPECT_EQ(enc.EncryptMetadata(), c.extra.empty());

    ASSERT_TRUE(enc.SetPassword("owner")) << c.k->name;
    EXPECT_EQ(ToHex(StdHandler(enc)->StdFilter()->MasterKey()), c.k->keyHex);
    EXPECT_EQ(enc.Handler()->GetPermission(), TPDFRights::All());

    // A refused password after an accepted one leaves no key behind.
    EXPECT_FALSE(enc.SetPassword("wrong"));
    EXPECT_EQ(StdHandler(enc)->StdFilter()->MasterKey(), "");
    EXPECT_TRUE(enc.Handler()->GetPermission().Empty());
  }
  EXPECT_TRUE(cap.Texts().empty());  // nothing about passwords or keys is reported
}

TEST(StandardHandler, Revision2UsesFiveBytesWhateverTheLength) {
  TPDFDocument doc;
  TPDFEncryption enc;
  std::string text = EncryptDictText(kR2Rc4_40);
  text.replace(text.find("/V 1 /Length 40"), 15, "/V 2 /Length 128");
  enc.Load(ParseDict(doc, text), FromHex(kDocIdHex));
  ASSERT_TRUE(enc.SetPassword("user"));
  EXPECT_EQ(ToHex(StdHandler(enc)->StdFilter()->MasterKey()), kR2Rc4_40.keyHex);
  EXPECT_EQ(enc.Scheme(), TEncryptionScheme::esRC4_40);
}

TEST(StandardHandler, Version4StdCFLengthAbsentOrInBitsOrBytes) {
  // AESV2 is 128-bit: /Length 16, /Length 128 and no /Length all give the 16-byte key.
  for (const char* len : {"/Length 16", "/Length 128", ""}) {
    TPDFDocument doc;
    TPDFEncryption enc;
    std::string text = EncryptDictText(kR4Aes);
    text.replace(text.find("/Length 16"), 10, len);
    enc.Load(ParseDict(doc, text), FromHex(kDocIdHex));
    ASSERT_TRUE(enc.SetPassword("owner")) << len;
    EXPECT_EQ(ToHex(StdHandler(enc)->StdFilter()->MasterKey()), kR4Aes.keyHex) << len;
  }
  // A V2 crypt filter whose /Length 40 counts bits: the 5-byte key of a 40-bit revision 3 file.
  TPasswordChecker r3(3, "", "", -4, true, FromHex(kDocIdHex), TEncryptionType::etRC4, 5);
  const std::string key5 = r3.ComputeEncryptionKey("user").Str();
  ASSERT_EQ(key5.size(), 5u);
  const std::string u = r3.ComputeUserKey(key5);
  TPDFDocument doc;
  TPDFEncryption enc;
  enc.Load(ParseDict(doc, "<< /Filter /Standard /V 4 /R 4 /CF << /StdCF << /CFM /V2 /Length 40 >> >> "
                          "/StmF /StdCF /StrF /StdCF /O <> /U <" + ToHex(u) + "> /P -4 >>"),
           FromHex(kDocIdHex));
  ASSERT_TRUE(enc.SetPassword("user")) << enc.LoadError();
  EXPECT_EQ(StdHandler(enc)->StdFilter()->MasterKey(), key5);
  EXPECT_EQ(enc.Scheme(), TEncryptionScheme::esRC4_40);
}

TEST(StandardHandler, EncryptMetadataFalseEntersOnlyFromRevision4) {
  TPasswordChecker r4(4, "", FromHex(kR3Rc4_128.ownerHex), -4, false, FromHex(kDocIdHex), TEncryptionType::etAES, 16);
  TPasswordChecker r3(3, "", FromHex(kR3Rc4_128.ownerHex), -4, false, FromHex(kDocIdHex), TEncryptionType::etRC4, 16);
  EXPECT_EQ(ToHex(r4.ComputeEncryptionKey("user").Str()), kR4AesClearMetadata.keyHex);
  EXPECT_EQ(ToHex(r3.ComputeEncryptionKey("user").Str()), kR3Rc4_128.keyHex);
}

TEST(StandardHandler, PermissionWrittenAsUnsigned32BitNumberIsReadExactly) {
  // 4294967292 is -4 written unsigned; single precision alone would make it 4294967296.
  const std::string text = EncryptDictText(kR3Rc4_128);
  std::string unsignedText = text;
  unsignedText.replace(unsignedText.find("/P -4"), 5, "/P 4294967292");
  {
    TPDFDocument doc;
    TPDFEncryption enc;
    enc.Load(ParseDict(doc, unsignedText), FromHex(kDocIdHex), "7 0 obj\n" + unsignedText + "\nendobj");
    ASSERT_NE(StdHandler(enc), nullptr);
    EXPECT_EQ(StdHandler(enc)->PermissionKey(), -4);
    ASSERT_TRUE(enc.SetPassword("user"));
    EXPECT_EQ(ToHex(StdHandler(enc)->StdFilter()->MasterKey()), kR3Rc4_128.keyHex);
    EXPECT_EQ(enc.Handler()->GetPermission(), TPDFRights::All());
  }
  {
    // Without the source text the rounded number is all there is: the document does not open.
    TPDFDocument doc;
    TPDFEncryption enc;
    enc.Load(ParseDict(doc, unsignedText), FromHex(kDocIdHex));
    EXPECT_FALSE(enc.SetPassword("user"));
  }
}

TEST(DictionaryScan, ReadsTopLevelIntegersExactly) {
  struct Case { const char* text; bool found; int64_t value; };
  const Case cases[] = {
      {"<< /P 4294967292 >>", true, 4294967292},
      {"12 0 obj << /Filter /Standard /P -1028 /R 3 >> endobj", true, -1028},
      {"<</P +12/R 2>>", true, 12},
      {"<</P+12 5>>", false, 0},  // the name P+12
      {"<< /O (a /P 99 \\) (nested) string) /P 7 >>", true, 7},
      {"<< /O <2f50203939> /P 7 >>", true, 7},
      {"<< /CF << /P 5 >> /P 6 >>", true, 6},
      {"<< /A [ /P 1 ] /P 2 >>", true, 2},
      {"<< /Filter /P /R 3 >>", false, 0},  // /P here is a value
      {"<< % /P 3\n /P 4 >>", true, 4},
      {"<< /P 10 0 R >>", false, 0},
      {"<< /P 1.5 >>", false, 0},
      {"<< /PP 3 >>", false, 0},
      {"<< /P", false, 0},
      {"no dictionary", false, 0},
  };
  for (const auto& c : cases) {
    int64_t v = 0;
    EXPECT_EQ(ScanDictionaryInteger(c.text, "P", v), c.found) << c.text;
    if (c.found) {
      EXPECT_EQ(v, c.value) << c.text;
    }
  }
}
