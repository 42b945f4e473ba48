#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>

#include "core/StreamFilterChain.h"
#include "core/uPDFParser.h"
#include "support/HexBytes.h"
#include "support/LzwEncoder.h"
#include "support/MessageCapture.h"
#include "support/ZlibCompress.h"

using namespace vx;

namespace {

std::string Deflate(const std::string& data) { return vxtest::ZlibCompress(data, 9); }

std::string Ascii85(const std::string& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); i += 4) {
    const size_t n = std::min<size_t>(4, data.size() - i);
    uint32_t v = 0;
    for (size_t k = 0; k < 4; ++k) v = v << 8 | (k < n ? uint8_t(data[i + k]) : 0);
    if (n == 4 && v == 0) {
      out += 'z';
      continue;
    }
    char digits[5];
    for (int k = 4; k >= 0; --k, v /= 85) digits[k] = char('!' + v % 85);
    out.append(digits, n + 1);
  }
  return out + "~>";
}

// PNG rows tagged Up (2) of the given width.
std::string UpRows(const std::string& raw, size_t width) {
  std::string out;
  for (size_t r = 0; r * width < raw.size(); ++r) {
    out += '\x02';
    for (size_t j = 0; j < width; ++j) {
      const uint8_t up = r ? uint8_t(raw[(r - 1) * width + j]) : 0;
      out += char(uint8_t(raw[r * width + j]) - up);
    }
  }
  return out;
}

const std::string kText = "BT /F1 12 Tf 72 712 Td (Filters in a chain) Tj ET\n";
// Rows of a cross-reference stream: type, offset (2 bytes), generation.
const std::string kXRefRows("\x01\x00\x0F\x00\x00" "\x01\x01\x10\x00\x00" "\x02\x00\x05\x00\x03", 15);

// A document whose indirect objects are a map filled by the test.
struct Doc {
  TPDFDocument doc;
  std::map<int32_t, TPDFObject*> indirect;
  Doc() {
    doc.SetIndirectObjectResolver([this](int32_t n, int32_t) -> TPDFObject* {
      auto it = indirect.find(n);
      return it == indirect.end() ? nullptr : it->second;
    });
  }
  TPDFStream* Stream(std::string_view dict, std::string raw) {
    TPDFStream* s = doc.CreateObjectStream(std::move(raw));
    TPDFDictionary* d = AsDictionary(doc.ParseObject(dict));
    EXPECT_TRUE(d) << dict;
    s->SetDict(d);
    return s;
  }
};

}  // namespace

TEST(StreamFilterChain, DecodesFilterChainsWithTheirParameters) {
  const std::string lzwEarly = vxtest::LzwEncode(kText, true);
  const std::string lzwLate = vxtest::LzwEncode(kText, false);
  struct Case { const char* what; std::string dict, raw, out; };
  const Case cases[] = {
      {"no filter", "<< /Length 3 >>", "raw", "raw"},
      {"Flate", "<< /Filter /FlateDecode >>", Deflate(kText), kText},
      {"abbreviated Flate, PNG rows", "<< /Filter /Fl /DecodeParms << /Predictor 12 /Columns 5 >> >>",
       Deflate(UpRows(kXRefRows, 5)), kXRefRows},
      {"ASCII85 then Flate", "<< /Filter [/ASCII85Decode /FlateDecode] >>", Ascii85(Deflate(kText)), kText},
      {"abbreviated ASCII85 and LZW", "<< /Filter [/A85 /LZW] >>", Ascii85(lzwEarly), kText},
      {"Flate then an image codec", "<< /Filter [/FlateDecode /DCTDecode] /DecodeParms [null << /Predictor 2 >>] >>",
       Deflate(UpRows(kXRefRows, 5)), UpRows(kXRefRows, 5)},
      {"LZW, early change by default", "<< /Filter /LZWDecode >>", lzwEarly, kText},
      {"LZW without early change", "<< /Filter /LZWDecode /DecodeParms << /EarlyChange 0 >> >>", lzwLate, kText},
      {"LZW, any EarlyChange but 1 is late", "<< /Filter /LZWDecode /DecodeParms << /EarlyChange 7 >> >>", lzwLate,
       kText},
      {"LZW with a predictor", "<< /Filter /LZWDecode /DecodeParms << /Predictor 15 /Columns 5 >> >>",
       vxtest::LzwEncode(UpRows(kXRefRows, 5), true), kXRefRows},
      {"DP when DecodeParms is absent", "<< /Filter /FlateDecode /DP << /Predictor 12 /Columns 5 >> >>",
       Deflate(UpRows(kXRefRows, 5)), kXRefRows},
      {"DecodeParms wins over DP", "<< /Filter /FlateDecode /DecodeParms << >> /DP << /Predictor 12 /Columns 5 >> >>",
       Deflate(kText), kText},
      {"a number in the Filter array shifts the parameters",
       "<< /Filter [/FlateDecode 5 /LZWDecode] /DecodeParms [null << /EarlyChange 0 >>] >>", Deflate(lzwLate), kText},
      {"parameters past the last filter", "<< /Filter /FlateDecode /DecodeParms [null << /Predictor 12 >>] >>",
       Deflate(kText), kText},
      {"rounded parameters", "<< /Filter /FlateDecode /DecodeParms << /Predictor 12.4 /Columns 4.5 >> >>",
       Deflate(UpRows(kXRefRows.substr(0, 12), 4)), kXRefRows.substr(0, 12)},
      {"ASCIIHex, white space skipped, '>' ends it", "<< /Filter /ASCIIHexDecode >>", "48 65\n6c6C 6f>41", "Hello"},
      {"abbreviated ASCIIHex, odd last digit", "<< /Filter /AHx >>", "4142 4", "AB@"},
      {"ASCIIHex stops at a byte that is not hex", "<< /Filter /AHx >>", "4142G4344>", "AB"},
      {"RunLength", "<< /Filter /RunLengthDecode >>", std::string("\x02" "abc" "\xFE" "x\x80", 7), "abcxxx"},
      {"ASCIIHex then RunLength then Flate", "<< /Filter [/AHx /RL /Fl] >>",
       vxtest::ToHex(std::string(1, char(Deflate(kText).size() - 1)) + Deflate(kText) + "\x80"), kText},
      {"Flate then ASCIIHex", "<< /Filter [/FlateDecode /ASCIIHexDecode] >>", Deflate("4869>"), "Hi"},
      {"non-number parameters keep their defaults", "<< /Filter /FlateDecode /DecodeParms << /Predictor /Up >> >>",
       Deflate(kText), kText},
  };
  for (const auto& c : cases) {
    Doc d;
    TPDFStream* s = d.Stream(c.dict, c.raw);
    EXPECT_EQ(s->Unfilter(), c.out) << c.what;
    EXPECT_EQ(s->StrValue(), "") << c.what << ": the raw bytes are released";
    EXPECT_EQ(&s->UnfiltredStream(), &s->Unfilter()) << c.what;
  }
}

TEST(StreamFilterChain, ImageAndUnknownFiltersPassTheBytesThrough) {
  const std::string raw("\x02" "abc" "\xFE" "x\x80", 7);
  for (const char* name : {"DCTDecode", "CCITTFaxDecode", "JBIG2Decode", "JPXDecode", "Crypt", "NoSuchFilter"}) {
    Doc d;
    TPDFStream* s = d.Stream("<< /Filter [/" + std::string(name) + " /FlateDecode] >>", Deflate(raw));
    EXPECT_EQ(s->Unfilter(), raw) << name << " is not applied, Flate still is";
    TPDFStream* alone = d.Stream("<< /Filter /" + std::string(name) + " >>", raw);
    EXPECT_EQ(alone->Unfilter(), raw) << name;
  }
}

TEST(StreamFilterChain, FollowsReferences) {
  Doc d;
  d.indirect[7] = d.doc.CreateObjectName("FlateDecode");
  d.indirect[8] = d.doc.ParseObject("<< /Predictor 12 /Columns 9 0 R >>");
  d.indirect[9] = d.doc.CreateObjectNumeric(5);
  d.indirect[10] = d.doc.ParseObject("[/FlateDecode]");
  d.indirect[11] = d.doc.ParseObject("[8 0 R]");
  const std::string raw = Deflate(UpRows(kXRefRows, 5));
  for (const char* dict : {"<< /Filter 7 0 R /DecodeParms 8 0 R >>", "<< /Filter 10 0 R /DecodeParms 11 0 R >>",
                           "<< /Filter [7 0 R] /DecodeParms [8 0 R] >>", "<< /Filter /FlateDecode /DP 8 0 R >>"})
    EXPECT_EQ(d.Stream(dict, raw)->Unfilter(), kXRefRows) << dict;
  // A reference that leads nowhere is no filter.
  EXPECT_EQ(d.Stream("<< /Filter 99 0 R >>", raw)->Unfilter(), raw);
}

TEST(StreamFilterChain, DecodesOnceUntilTheRawBytesChange) {
  Doc d;
  TPDFStream* s = d.Stream("<< /Filter /FlateDecode >>", Deflate("first"));
  EXPECT_EQ(s->Unfilter(), "first");
  EXPECT_EQ(s->Unfilter(), "first");  // the raw bytes are gone: this is the cache
  s->SetValue(Deflate("second"));
  EXPECT_EQ(s->StrValue(), Deflate("second"));
  EXPECT_EQ(s->Unfilter(), "second");
}

TEST(StreamFilterChain, DamagedDataGivesWhatDecoded) {
  Doc d;
  const std::string z = Deflate(std::string(50000, 'q') + kText);
  TPDFStream* s = d.Stream("<< /Filter /FlateDecode >>", z.substr(0, z.size() / 2));
  const std::string got = s->Unfilter();
  EXPECT_GT(got.size(), 0u);
  EXPECT_EQ(got, std::string(got.size(), 'q'));
  EXPECT_EQ(d.Stream("<< /Filter /FlateDecode >>", "not zlib")->Unfilter(), "");
}

namespace {

std::string gHookLog;
bool gHookThrows = false;

AnsiString TestCryptHook(TPDFStream&, std::string_view data, TPDFDictionary* params) {
  if (gHookThrows) throw std::runtime_error("decryption failed");
  gHookLog += params ? params->FindValueByKeyNameStr("Name", false, "?") : "none";
  AnsiString out(data);
  for (char& c : out) c = char(c ^ 0x5A);
  return out;
}

struct HookInstalled {
  HookInstalled() {
    gHookLog.clear();
    gHookThrows = false;
    SetCryptFilterHook(&TestCryptHook);
  }
  ~HookInstalled() { SetCryptFilterHook(nullptr); }
};

std::string Xor(std::string s) {
  for (char& c : s) c = char(c ^ 0x5A);
  return s;
}

}  // namespace

TEST(StreamFilterChain, CryptFiltersGoThroughTheHookInChainOrder) {
  HookInstalled hook;
  Doc d;
  TPDFStream* s = d.Stream("<< /Filter [/Crypt /FlateDecode] /DecodeParms [<< /Name /StdCF >> null] >>",
                           Xor(Deflate(kText)));
  EXPECT_EQ(s->Unfilter(), kText);
  TPDFStream* bare = d.Stream("<< /Filter /Crypt >>", Xor("abc"));
  EXPECT_EQ(bare->Unfilter(), "abc");
  EXPECT_EQ(gHookLog, "StdCFnone");
}

TEST(StreamFilterChain, AFailingDecoderKeepsTheRawBytes) {
  HookInstalled hook;
  gHookThrows = true;
  Doc d;
  const std::string raw = Xor(Deflate(kText));
  TPDFStream* s = d.Stream("<< /Filter [/FlateDecode /Crypt] >>", raw);
  for (int attempt = 0; attempt < 2; ++attempt) {
    EXPECT_THROW(s->Unfilter(), std::runtime_error) << "attempt " << attempt;
    EXPECT_EQ(s->StrValue(), raw) << "attempt " << attempt;
    EXPECT_FALSE(s->FUnfiltred);
  }
  gHookThrows = false;
  // Once the decoder works, the stream decodes from its untouched raw bytes.
  TPDFStream* t = d.Stream("<< /Filter [/Crypt /FlateDecode] >>", raw);
  gHookThrows = true;
  EXPECT_THROW(t->Unfilter(), std::runtime_error);
  gHookThrows = false;
  EXPECT_EQ(t->Unfilter(), kText);
}

TEST(StreamFilterChain, AChainThatComesBackToItsStreamDoesNotDecodeItTwice) {
  Doc d;
  TPDFStream* s = d.Stream("<< /Filter /FlateDecode /DecodeParms 5 0 R >>", Deflate(kText));
  // Resolving the parameters reads the stream itself (as an object stream holding them would).
  size_t innerSize = 99;
  d.doc.SetIndirectObjectResolver([&](int32_t n, int32_t) -> TPDFObject* {
    if (n != 5) return nullptr;
    innerSize = s->Unfilter().size();
    return nullptr;
  });
  EXPECT_EQ(s->Unfilter(), kText);
  EXPECT_EQ(innerSize, 0u);
}

TEST(StreamFilterChain, EveryDecoderStopsAtTheCeilingAndMarksTheStreamCut) {
  constexpr size_t kLimit = 4096;
  const std::string lots(3 * kLimit, 'a');
  std::string runs;  // RunLength: 128 bytes per pair
  for (size_t i = 0; i < lots.size() / 128; ++i) runs += "\x81" "a";
  const std::string zeros(lots.size(), '\0');
  const std::string zs = std::string(lots.size() / 4, 'z') + "~>";
  struct Case { const char* what; std::string dict, raw, whole; };
  const Case cases[] = {
      {"Flate", "<< /Filter /FlateDecode >>", Deflate(lots), lots},
      {"LZW", "<< /Filter /LZWDecode >>", vxtest::LzwEncode(lots, true), lots},
      {"ASCII85 z", "<< /Filter /ASCII85Decode >>", zs, zeros},
      {"RunLength", "<< /Filter /RunLengthDecode >>", runs, lots},
      {"Flate of Flate of ASCII85 z", "<< /Filter [/FlateDecode /FlateDecode /ASCII85Decode] >>",
       Deflate(Deflate(zs)), zeros},
  };
  for (const auto& c : cases) {
    vxtest::MessageCapture messages;
    Doc d;
    TPDFStream* s = d.Stream(c.dict, c.raw);
    // LZW stops before a string that does not fit whole.
    EXPECT_LE(s->Unfilter(kLimit).size(), kLimit) << c.what;
    EXPECT_GT(s->Unfilter(kLimit).size(), kLimit - 100) << c.what;
    EXPECT_TRUE(s->FDecodeCut) << c.what;
    EXPECT_TRUE(messages.Contains("decoded data exceeds the limit of 4096 bytes")) << c.what;
    // The same data under a ceiling it fits is whole.
    TPDFStream* whole = d.Stream(c.dict, c.raw);
    EXPECT_TRUE(whole->Unfilter(lots.size()) == c.whole) << c.what;
    EXPECT_FALSE(whole->FDecodeCut) << c.what;
  }
}
