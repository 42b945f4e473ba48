#include <gtest/gtest.h>

#include "EncryptionFixtures.h"
#include "core/uEncryption.h"
#include "core/uPDFEncryptionStdHandler.h"

using namespace vx;
using namespace vxtest;

namespace {

const std::string kRc4Obj5 = FromHex("ba50729ce1a8bc49df3491ab2bdaa037");  // kR3 file key, object 5 0
const std::string kAesObj5 = FromHex("ab65a03703fc67be10eec78644303956");  // same, with "sAlT"

std::string Hex(const std::string& bytes) { return "<" + ToHex(bytes) + ">"; }

// A V4 dictionary with the kR3/kR4 password values and the given crypt filter entries.
std::string V4Dict(const std::string& cf, const std::string& roles, bool encryptMetadata = true) {
  const KnownEncryption& k = encryptMetadata ? kR4Aes : kR4AesClearMetadata;
  return "<< /Filter /Standard /V 4 /R 4 /CF << " + cf + " >> " + roles + " /O <" + k.ownerHex + "> /U <" +
         k.userHex + "> /P -4" + (encryptMetadata ? "" : " /EncryptMetadata false") + " >>";
}

const char* kAesStdCF = "/StdCF << /CFM /AESV2 /Length 16 >>";

struct Opened {
  TPDFDocument doc;
  TPDFEncryption enc;
  explicit Opened(const std::string& text, const char* password = "user") {
    enc.Load(ParseDict(doc, text), FromHex(kDocIdHex));
    opened = enc.SetPassword(password);
  }
  bool opened = false;
};

}  // namespace

TEST(CryptFilter, ObjectKeysOfKnownFileKeys) {
  TPDFEncryption enc;
  auto rc4 = TPDFCryptFilter::CreateStandardFilter(&enc, "F", 40);
  rc4->SetMasterKey(FromHex("ee4fd3a223"));
  EXPECT_EQ(rc4->ComputeObjectKey(12, 0).Str(), "");
  EXPECT_EQ(ToHex(rc4->CryptKey()), "dd2c5a6628143153a21f");
  rc4->SetMasterKey(FromHex(kR3Rc4_128.keyHex));
  TSecretString previous = rc4->ComputeObjectKey(5, 0);
  EXPECT_EQ(ToHex(previous.Str()), "dd2c5a6628143153a21f");
  EXPECT_EQ(rc4->CryptKey(), kRc4Obj5);

  TPDFDocument doc;
  TPDFCryptFilter aes(&enc, "A", ParseDict(doc, "<< /CFM /AESV2 >>"));
  aes.SetMasterKey(FromHex(kR3Rc4_128.keyHex));
  aes.ComputeObjectKey(5, 0);
  EXPECT_EQ(aes.CryptKey(), kAesObj5);
  // Only the low three bytes of the object number and two of the generation count.
  aes.ComputeObjectKey(5 + (1 << 24), 1 << 16);
  EXPECT_EQ(aes.CryptKey(), kAesObj5);
  // Without a file key there is no object key.
  aes.SetMasterKey("");
  aes.ComputeObjectKey(5, 0);
  EXPECT_EQ(aes.CryptKey(), "");
  EXPECT_EQ(aes.CryptData(AesOneBlock(kAesObj5, std::string(16, '\x10'))), "");
}

TEST(CryptFilter, DictionaryEntriesAndConstructorChecks) {
  TPDFEncryption enc;
  TPDFDocument doc;
  struct Case { const char* dict; TEncryptionType type; int32_t len; TAuthorizationType auth; };
  const Case cases[] = {
      {"<< >>", TEncryptionType::etNone, 0, TAuthorizationType::atDocOpen},
      {"<< /CFM /aesv2 /Length 16 >>", TEncryptionType::etAES, 16, TAuthorizationType::atDocOpen},
      {"<< /CFM /V2 /Length 128 /AuthEvent /EFOpen >>", TEncryptionType::etRC4, 128, TAuthorizationType::atEFAccess},
      {"<< /CFM /AESV3 /Length 32 >>", TEncryptionType::etUnknown, 32, TAuthorizationType::atDocOpen},
      {"<< /CFM /NONE /AuthEvent /Other >>", TEncryptionType::etNone, 0, TAuthorizationType::atDocOpen},
  };
  for (const auto& c : cases) {
    TPDFCryptFilter f(&enc, "N", ParseDict(doc, c.dict));
    EXPECT_EQ(f.KeyType(), c.type) << c.dict;
    EXPECT_EQ(f.KeyLen(), c.len) << c.dict;
    EXPECT_EQ(f.AuthType(), c.auth) << c.dict;
  }
  auto message = [](auto fn) {
    try {
      fn();
    } catch (const vx::Exception& e) {
      return std::string(e.what());
    }
    return std::string();
  };
  EXPECT_EQ(message([] { TPDFCryptFilter::CreateIdentityFilter(nullptr, "I"); }),
            "Invalid argument: owner cannot be null");
  EXPECT_EQ(message([&] { TPDFCryptFilter f(&enc, "N", nullptr); }), "Invalid argument: dictionary cannot be null");
  EXPECT_EQ(message([] { TPDFStandardSecurityHandler h(nullptr); }),
            "Invalid argument: \"Encryption\" cannot be null");
}

TEST(CryptFilter, CryptDataByMethod) {
  TPDFEncryption enc;
  TPDFDocument doc;
  auto identity = TPDFCryptFilter::CreateIdentityFilter(&enc, "Identity");
  EXPECT_EQ(identity->CryptData("as is"), "as is");  // no key needed
  auto rc4 = TPDFCryptFilter::CreateStandardFilter(&enc, "R", 128);
  EXPECT_EQ(rc4->CryptData("no key yet"), "");
  rc4->SwapCryptKey(TSecretString("k"));
  EXPECT_EQ(rc4->CryptData(RC4Crypt("k", "plain")), "plain");
  TPDFCryptFilter unknown(&enc, "U", ParseDict(doc, "<< /CFM /AESV3 >>"));
  unknown.SwapCryptKey(TSecretString(std::string(32, 'k')));
  EXPECT_EQ(unknown.CryptData("anything"), "");
  TPDFCryptFilter aes(&enc, "A", ParseDict(doc, "<< /CFM /AESV2 >>"));
  aes.SwapCryptKey(TSecretString(kAesObj5));
  EXPECT_EQ(aes.CryptData(AesOneBlock(kAesObj5, "fifteen bytes!!\x01")), "fifteen bytes!!");
  EXPECT_EQ(aes.CryptData("short"), "");
}

TEST(CryptFilter, MasterKeyIsUsedForOneCallThenTheObjectKeyReturns) {
  TPDFEncryption enc;
  TPDFStandardSecurityHandler h(&enc);
  auto rc4 = TPDFCryptFilter::CreateStandardFilter(&enc, "R", 128);
  rc4->SetMasterKey("master");
  rc4->SwapCryptKey(TSecretString("object"));
  EXPECT_EQ(h.CryptWithMasterKey(rc4.get(), nullptr, RC4Crypt("master", "text")), "text");
  EXPECT_EQ(rc4->CryptKey(), "object");
  EXPECT_EQ(h.CryptWithObjectKey(rc4.get(), RC4Crypt("object", "text")), "text");
  EXPECT_EQ(h.CryptWithMasterKey(nullptr, nullptr, "text"), "");
  EXPECT_EQ(h.CryptWithObjectKey(nullptr, "text"), "");
}

TEST(Encryption, FiltersByVersion) {
  {
    Opened v1(EncryptDictText(kR2Rc4_40));
    ASSERT_NE(v1.enc.StrFilter(), nullptr);
    EXPECT_EQ(v1.enc.StrFilter(), v1.enc.StmFilter());  // one object serves all three
    EXPECT_EQ(v1.enc.StrFilter(), v1.enc.EFFilter());
    EXPECT_EQ(v1.enc.StrFilter()->Name(), "V2-RC4-40");
    EXPECT_EQ(v1.enc.StrFilter()->KeyLen(), 40);
  }
  {
    Opened v2(EncryptDictText(kR3Rc4_128));
    EXPECT_EQ(v2.enc.StrFilter(), v2.enc.EFFilter());
    EXPECT_EQ(v2.enc.StrFilter()->Name(), "V3-RC4");
    EXPECT_EQ(v2.enc.StrFilter()->KeyLen(), 128);
    EXPECT_TRUE(v2.opened);
  }
  {
    Opened v4(V4Dict(std::string(kAesStdCF) + " /Other << /CFM /V2 >> /NotADict 5", "/StmF /StdCF /StrF /Identity"));
    EXPECT_TRUE(v4.opened);
    ASSERT_EQ(v4.enc.Filters().size(), 2u);
    EXPECT_EQ(v4.enc.StmFilter()->Name(), "StdCF");
    EXPECT_EQ(v4.enc.StrFilter()->Name(), "Identity");
    EXPECT_EQ(v4.enc.EFFilter(), v4.enc.StmFilter());  // /EFF defaults to the stream filter
    TPDFCryptFilter* f = nullptr;
    EXPECT_TRUE(v4.enc.FindFilter("stdcf", f));
    EXPECT_EQ(f, v4.enc.StmFilter());
    EXPECT_FALSE(v4.enc.FindFilter("", f));
    EXPECT_FALSE(v4.enc.FindFilter("Missing", f));
  }
  {
    // No /CF: Identity needs none, so the default and the named Identity filters open it and
    // leave the data as stored; a filter that /CF would have to define is not found.
    const std::string keys = "/O <" + std::string(kR4Aes.ownerHex) + "> /U <" + kR4Aes.userHex + "> /P -4";
    for (const std::string roles : {"", "/StmF /Identity /StrF /Identity"}) {
      Opened noCF("<< /Filter /Standard /V 4 /R 4 " + keys + " " + roles + " >>");
      EXPECT_NE(noCF.enc.Handler(), nullptr) << roles;
      ASSERT_NE(noCF.enc.StrFilter(), nullptr) << roles;
      EXPECT_EQ(noCF.enc.StrFilter()->KeyType(), TEncryptionType::etNone) << roles;
      EXPECT_EQ(noCF.enc.StmFilter(), noCF.enc.StrFilter()) << roles;
      EXPECT_TRUE(noCF.opened) << roles;
      EXPECT_EQ(noCF.enc.DecryptString(5, 0, "as stored"), "as stored") << roles;
    }
    Opened named("<< /Filter /Standard /V 4 /R 4 " + keys + " /StmF /StdCF /StrF /StdCF >>");
    EXPECT_EQ(named.enc.StrFilter(), nullptr);
    EXPECT_FALSE(named.opened);
  }
}

TEST(Encryption, UnsupportedVersionsLoadButNeverOpen) {
  for (int v : {3, 5, 0, 7}) {
    std::string text = EncryptDictText(kR3Rc4_128);
    text.replace(text.find("/V 2"), 4, "/V " + std::to_string(v));
    Opened o(text);
    EXPECT_EQ(o.enc.LoadError(), "") << v;
    EXPECT_EQ(o.enc.StrFilter(), nullptr) << v;
    EXPECT_FALSE(o.opened) << v;
    EXPECT_FALSE(o.enc.SetPassword("owner"));
    EXPECT_EQ(o.enc.Scheme(), TEncryptionScheme::esUnknown);
  }
  // AES-256 as qpdf writes it: /V 5 /R 6 with /AESV3.
  Opened aes256("<< /Filter /Standard /V 5 /R 6 /Length 256 /CF << /StdCF << /CFM /AESV3 /Length 32 >> >> "
                "/StmF /StdCF /StrF /StdCF /O <" + std::string(96, '1') + "> /U <" + std::string(96, '2') +
                "> /OE <" + std::string(64, '3') + "> /UE <" + std::string(64, '4') + "> /Perms <" +
                std::string(32, '5') + "> /P -4 >>");
  EXPECT_NE(aes256.enc.Handler(), nullptr);
  EXPECT_FALSE(aes256.opened);
}

TEST(Encryption, UnknownMethodDecryptsToNothing) {
  Opened o(V4Dict("/StdCF << /CFM /AESV3 /Length 16 >>", "/StmF /StdCF /StrF /StdCF"));
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(o.enc.Scheme(), TEncryptionScheme::esUnknown);
  EXPECT_EQ(o.enc.DecryptString(5, 0, AesOneBlock(kAesObj5, std::string(16, 'x'))), "");
}

TEST(Encryption, CryptDecryptsEveryStringOfATreeInPlace) {
  Opened o(EncryptDictText(kR3Rc4_128));
  ASSERT_TRUE(o.opened);
  auto enc = [](const std::string& s) { return Hex(RC4Crypt(kRc4Obj5, s)); };
  TPDFDictionary* d = ParseDict(o.doc, "<< /Title " + enc("Title") + " /Kids [ " + enc("a") + " << /Deep " +
                                           enc("deep") + " >> 7 ] /N 5 /Name /X >>");
  ASSERT_NE(d, nullptr);
  const std::string before = d->AsAnsiString();
  EXPECT_TRUE(o.enc.SelectObj(5, 0));
  o.enc.Crypt(d);
  o.enc.ReleaseObj();
  EXPECT_EQ(d->FindValueByKeyName("Title", false)->StrValue(), "Title");
  TPDFArray* kids = AsArray(d->FindValueByKeyName("Kids", false));
  EXPECT_EQ(kids->GetArrayItem(0)->StrValue(), "a");
  EXPECT_EQ(AsDictionary(kids->GetArrayItem(1))->FindValueByKeyName("Deep", false)->StrValue(), "deep");
  EXPECT_EQ(kids->GetArrayItem(2)->NumValue(), 7.0f);
  EXPECT_EQ(d->FindValueByKeyNameStr("Name", false, ""), "X");
  EXPECT_NE(d->AsAnsiString(), before);  // the text is built again from the decrypted values
  EXPECT_NE(d->AsAnsiString().find("(Title)"), std::string::npos);
  // After the release no object key is left.
  EXPECT_EQ(o.enc.StrFilter()->CryptKey(), "");
}

TEST(Encryption, StreamsByTypeAndCryptFilter) {
  Opened o(V4Dict(std::string(kAesStdCF) + " /Other << /CFM /V2 /Length 16 >>", "/StmF /StdCF /StrF /StdCF /EFF /Other"));
  ASSERT_TRUE(o.opened);
  const std::string aes = AesOneBlock(kAesObj5, "stream content!\x01");
  const std::string rc4 = RC4Crypt(kRc4Obj5, "other filter");
  struct Case { std::string dict; std::string raw; std::string want; };
  const Case cases[] = {
      {"<< /Length 32 >>", aes, "stream content!"},
      {"<< /Type /XRef /Length 32 >>", aes, aes},  // never encrypted
      {"<< /Type /EmbeddedFile >>", rc4, "other filter"},
      {"<< /Filter [/Crypt /FlateDecode] >>", "as stored", "as stored"},
      {"<< /Filter /Crypt >>", "as stored", "as stored"},
      {"<< /Filter [/Crypt] /DecodeParms [<< /Type /CryptFilterDecodeParms /Name /Other >>] >>", rc4,
       "other filter"},
      {"<< /Filter /Crypt /DecodeParms << /Name /Other >> >>", rc4, "other filter"},
      {"<< /Filter [/Crypt] /DecodeParms [<< /Name /Identity >>] >>", "as stored", "as stored"},
      {"<< /Filter [/Crypt] /DecodeParms [<< /Type /Wrong /Name /Other >>] >>", rc4, ""},
      {"<< /Filter [/Crypt] /DecodeParms [/NotADict] >>", rc4, ""},
      {"<< /Filter [/Crypt] /DecodeParms [<< /Name /Missing >>] >>", rc4, ""},
      {"<< /Filter [/FlateDecode /Crypt] >>", aes, "stream content!"},  // not first: the stream filter
  };
  for (const auto& c : cases) {
    TPDFStream* s = o.doc.CreateObjectStream(c.raw);
    s->SetDict(ParseDict(o.doc, c.dict));
    o.enc.SelectObj(5, 0);
    o.enc.Crypt(s);
    o.enc.ReleaseObj();
    EXPECT_EQ(s->StrValue(), c.want) << c.dict;
    // The one-call form gives the same.
    EXPECT_EQ(o.enc.DecryptStreamData(5, 0, ParseDict(o.doc, c.dict), c.raw), c.want) << c.dict;
  }
}

TEST(Encryption, StreamDictionaryStringsAreDecryptedToo) {
  Opened o(EncryptDictText(kR3Rc4_128));
  ASSERT_TRUE(o.opened);
  TPDFStream* s = o.doc.CreateObjectStream(RC4Crypt(kRc4Obj5, "data"));
  s->SetDict(ParseDict(o.doc, "<< /Name " + Hex(RC4Crypt(kRc4Obj5, "in dict")) + " >>"));
  o.enc.SelectObj(5, 0);
  o.enc.Crypt(s);
  o.enc.ReleaseObj();
  EXPECT_EQ(s->StrValue(), "data");
  EXPECT_EQ(s->Dictionary()->FindValueByKeyName("Name", false)->StrValue(), "in dict");
}

TEST(Encryption, V4WithIdentityStringsLeavesStringsAsTheyAre) {
  Opened o(V4Dict(kAesStdCF, "/StmF /StdCF /StrF /Identity"));
  ASSERT_TRUE(o.opened);
  EXPECT_EQ(o.enc.DecryptString(5, 0, "plain text"), "plain text");
  EXPECT_EQ(o.enc.DecryptStreamData(5, 0, ParseDict(o.doc, "<< >>"), AesOneBlock(kAesObj5, "0123456789abcde\x01")),
            "0123456789abcde");
}

TEST(Encryption, MetadataStreamStaysAsStoredUnderEncryptMetadataFalse) {
  const std::string xmp = "<x:xmpmeta>TESTXMP</x:xmpmeta>";
  {
    Opened o(V4Dict(kAesStdCF, "/StmF /StdCF /StrF /StdCF", false));
    ASSERT_TRUE(o.opened);
    EXPECT_FALSE(o.enc.EncryptMetadata());
    EXPECT_EQ(o.enc.DecryptStreamData(5, 0, ParseDict(o.doc, "<< /Type /Metadata /Subtype /XML >>"), xmp), xmp);
    // Other streams are still decrypted (with the key that has FF FF FF FF in it).
    TPDFCryptFilter aes(&o.enc, "A", ParseDict(o.doc, "<< /CFM /AESV2 >>"));
    aes.SetMasterKey(FromHex(kR4AesClearMetadata.keyHex));
    aes.ComputeObjectKey(5, 0);
    EXPECT_EQ(o.enc.DecryptStreamData(5, 0, ParseDict(o.doc, "<< >>"), AesOneBlock(aes.CryptKey(), std::string(16, '\x10'))),
              "");
    EXPECT_EQ(o.enc.DecryptStreamData(5, 0, ParseDict(o.doc, "<< >>"),
                                      AesOneBlock(aes.CryptKey(), "encrypted body\x02\x02")),
              "encrypted body");
  }
  {
    Opened o(V4Dict(kAesStdCF, "/StmF /StdCF /StrF /StdCF"));
    ASSERT_TRUE(o.opened);
    EXPECT_TRUE(o.enc.EncryptMetadata());
    const std::string stored = AesOneBlock(kAesObj5, "XMP when secret\x01");
    EXPECT_EQ(o.enc.DecryptStreamData(5, 0, ParseDict(o.doc, "<< /Type /Metadata >>"), stored), "XMP when secret");
  }
}

TEST(Encryption, TheEncryptDictionaryItselfIsNeverDecrypted) {
  TPDFDocument doc;
  TPDFEncryption enc;
  TPDFDictionary* d = ParseDict(doc, EncryptDictText(kR3Rc4_128));
  enc.Load(d, FromHex(kDocIdHex));
  ASSERT_TRUE(enc.SetPassword("user"));
  enc.SelectObj(7, 0);
  enc.Crypt(d);
  enc.ReleaseObj();
  EXPECT_EQ(ToHex(d->FindValueByKeyName("O", false)->StrValue()), kR3Rc4_128.ownerHex);
  EXPECT_TRUE(enc.SetPassword("owner"));
}

TEST(Encryption, WithoutHandlerEveryStringAndStreamBecomesEmpty) {
  TPDFDocument doc;
  TPDFEncryption enc;
  enc.Load(ParseDict(doc, "<< /Filter /Foo >>"));
  ASSERT_EQ(enc.Handler(), nullptr);
  TPDFDictionary* d = ParseDict(doc, "<< /S (text) /N 3 >>");
  TPDFStream* s = doc.CreateObjectStream("bytes");
  EXPECT_FALSE(enc.SelectObj(1, 0));
  enc.Crypt(d);
  enc.Crypt(s);
  EXPECT_EQ(d->FindValueByKeyName("S", false)->StrValue(), "");
  EXPECT_EQ(d->FindValueByKeyNameInt("N", false, 0), 3);
  EXPECT_EQ(s->StrValue(), "");
  enc.Load(nullptr);
  EXPECT_EQ(enc.LoadError(), "Invalid argument: dictionary cannot be null");
}

TEST(Encryption, DeepTreesAreBounded) {
  Opened o(EncryptDictText(kR3Rc4_128));
  TPDFArray* root = o.doc.CreateObjectArray();
  TPDFArray* a = root;
  for (int i = 0; i < 20000; ++i) {
    TPDFArray* next = o.doc.CreateObjectArray();
    a->Append(next);
    a = next;
  }
  a->Append(o.doc.CreateObjectString("deep"));
  o.enc.SelectObj(5, 0);
  o.enc.Crypt(root);  // must return without exhausting the stack
  o.enc.ReleaseObj();
  EXPECT_EQ(a->GetArrayItem(0)->StrValue(), "deep");  // beyond the bound: untouched
}

TEST(Encryption, SchemeAndKeyLengthMapping) {
  using S = TEncryptionScheme;
  using T = TEncryptionType;
  EXPECT_EQ(EncryptionSchemeOf(T::etNone, 0), S::esNone);
  EXPECT_EQ(EncryptionSchemeOf(T::etRC4, 5), S::esRC4_40);
  EXPECT_EQ(EncryptionSchemeOf(T::etRC4, 6), S::esRC4_128);
  EXPECT_EQ(EncryptionSchemeOf(T::etAES, 16), S::esAES_128);
  EXPECT_EQ(EncryptionSchemeOf(T::etAES, 32), S::esAES_256);
  EXPECT_EQ(EncryptionSchemeOf(T::etUnknown, 16), S::esUnknown);
  EXPECT_EQ(sizeof(TEncryptionScheme), 2u);
  EXPECT_EQ(sizeof(TEncryptionType), 2u);
  EXPECT_EQ(sizeof(TAuthorizationType), 2u);
}

TEST(Encryption, DocumentIdIsTheFirstStringOfId) {
  TPDFDocument doc;
  EXPECT_EQ(DocumentIdOf(ParseDict(doc, "<< /ID [<0102> <0304>] >>")), "\x01\x02");
  EXPECT_EQ(DocumentIdOf(ParseDict(doc, "<< /ID [] >>")), "");
  EXPECT_EQ(DocumentIdOf(ParseDict(doc, "<< /ID [/N (x)] >>")), "");
  EXPECT_EQ(DocumentIdOf(ParseDict(doc, "<< /Size 3 >>")), "");
  EXPECT_EQ(DocumentIdOf(nullptr), "");
}
