#include "hostile/HostileFiles.h"

#include <cstdint>
#include <string_view>
#include <tuple>
#include <utility>

#include "core/AES.h"
#include "core/uEncryption.h"
#include "support/BombStreams.h"
#include "support/HexBytes.h"
#include "support/PdfWriter.h"

namespace vxtest {
namespace {

constexpr uint64_t kMiB = uint64_t(1) << 20;
constexpr uint64_t kGiB = uint64_t(1) << 30;

const char kDocId[] = "31415926535897932384626433832795";
const char kDraw[] = "0 0 1 rg 10 10 50 50 re f\n";

// Catalog 1, pages 2, page 3; the page's entries and the trailer's are given.
PdfWriter PageDoc(const std::string& pageEntries, const std::string& trailerExtra = "") {
  PdfWriter w;
  w.Add("<< /Type /Catalog /Pages 2 0 R >>");
  w.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 200 200] " + pageEntries + " >>");
  w.SetTrailer("/Root 1 0 R " + trailerExtra);
  return w;
}

// A one-page document whose content stream (object 4) has the given filter entries and data.
std::string ContentDoc(const std::string& filterEntries, const std::string& data) {
  PdfWriter w = PageDoc("/Contents 4 0 R");
  w.AddStream(filterEntries, data);
  return w.Build();
}

// Flate twice over a run: the inner layer is about 6 MB for each GiB, the outer a few KB.
std::string DoubleFlateRun(std::string_view prefix, char byte, uint64_t count, std::string_view tail = {}) {
  return PdfWriter::Deflate(DeflateRun(prefix, byte, count, tail));
}
const char kTwoFlates[] = "/Filter [/FlateDecode /FlateDecode]";

// AES-128-CBC of Plain (PKCS#7 padded) under Key, built backwards from the last block with the
// decryption primitive: each block's predecessor is chosen so that it decrypts to the plaintext.
std::string AesEncrypt(const std::string& key, std::string plain) {
  const size_t pad = 16 - plain.size() % 16;
  plain.append(pad, char(pad));
  vx::TAESContext ctx;
  vx::AESInitDecrypt(reinterpret_cast<const uint8_t*>(key.data()), 128, ctx);
  const size_t blocks = plain.size() / 16;
  std::string out((blocks + 1) * 16, '\0');
  for (size_t i = 0; i < 16; ++i) out[blocks * 16 + i] = char(0xA5 ^ i);
  for (size_t b = blocks; b > 0; --b) {
    uint8_t d[16];
    vx::AESDecryptBlock(ctx, reinterpret_cast<const uint8_t*>(out.data() + b * 16), d);
    vx::AESXorBlock(d, reinterpret_cast<const uint8_t*>(plain.data() + (b - 1) * 16),
                    reinterpret_cast<uint8_t*>(out.data() + (b - 1) * 16));
  }
  return out;
}

// The AES key of object Num generation 0 under the 16-byte file key.
std::string AesObjectKey(const std::string& fileKey, int num) {
  std::string in = fileKey;
  in += char(num & 0xFF);
  in += char((num >> 8) & 0xFF);
  in += char((num >> 16) & 0xFF);
  in += std::string("\0\0", 2);
  in += "sAlT";
  vx::TMD5Digest d;
  vx::MD5OfString(in, d);
  return std::string(reinterpret_cast<const char*>(d.data()), 16);
}

// /V 4 AES-128 with an empty user password (the known keys of qpdf's output for this ID).
const char kAesEncrypt[] =
    "<< /Filter /Standard /V 4 /R 4 /Length 128 /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV2 /Length 16 >> >> "
    "/StmF /StdCF /StrF /StdCF /O <566fa873ee33c797cd3b904fdadf814afa34df9a38f6ed41b984e2c6da2aa6f5> "
    "/U <e21cc3d13b0faa9934db7d20f11e333e0122456a91bae5134273a6db134c87c4> /P -4 >>";
const char kAesFileKey[] = "abe32231c5baae9679dc306bb3a7427d";

std::string Repeat(std::string_view s, size_t n) {
  std::string out;
  out.reserve(s.size() * n);
  for (size_t i = 0; i < n; ++i) out += s;
  return out;
}

// Each bomb decodes to far more than the ceiling of its kind of stream (a quarter GiB is 16 times
// the content ceiling); the spaces and the ASCII85 bomb reach a whole GiB.
void AddBombs(std::vector<HostileFile>& files) {
  files.push_back({"content-spaces-1gib", ContentDoc(kTwoFlates, DoubleFlateRun(kDraw, ' ', kGiB))});
  files.push_back({"content-flate-flate-a85-z",
                   ContentDoc("/Filter [/FlateDecode /FlateDecode /ASCII85Decode]",
                              DoubleFlateRun("", 'z', kGiB / 4, "~>"))});
  files.push_back({"content-lzw", ContentDoc("/Filter [/FlateDecode /LZWDecode]",
                                             PdfWriter::Deflate(LzwRun(' ', 256 * kMiB)))});
  files.push_back({"content-runlength", ContentDoc("/Filter [/FlateDecode /RunLengthDecode]",
                                                   PdfWriter::Deflate(Repeat("\x81 ", 2 * kMiB)))});
  files.push_back({"content-asciihex", ContentDoc("/Filter [/FlateDecode /FlateDecode /ASCIIHexDecode]",
                                                  DoubleFlateRun("", '0', kGiB / 4))});
  {
    // One 16 MiB stream listed 64 times.
    PdfWriter w = PageDoc("/Contents [" + Repeat("4 0 R ", 64) + "]");
    w.AddStream(kTwoFlates, DoubleFlateRun(kDraw, ' ', 16 * kMiB));
    files.push_back({"contents-64-times-16mib", w.Build()});
  }
  {
    PdfWriter w = PageDoc("/Contents 4 0 R", "/Info 6 0 R");
    w.Set(1, "<< /Type /Catalog /Pages 2 0 R /Metadata 5 0 R >>");
    w.AddStream("", kDraw);
    w.AddStream("/Type /Metadata /Subtype /XML " + std::string(kTwoFlates),
                DoubleFlateRun("<?xpacket begin=\"\"?><x:xmpmeta xmlns:x=\"adobe:ns:meta/\">", ' ', kGiB / 4));
    w.Add("<< /Title 7 0 R >>");
    w.AddStream(kTwoFlates, DoubleFlateRun("Title", ' ', kGiB / 4));
    files.push_back({"metadata-and-info-bombs", w.Build()});
  }
  {
    // Sixteen forms, each a bomb of its own.
    std::string names, draws;
    for (int i = 0; i < 16; ++i) {
      names += "/F" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R ";
      draws += "/F" + std::to_string(i) + " Do ";
    }
    PdfWriter w = PageDoc("/Contents 4 0 R /Resources << /XObject << " + names + ">> >>");
    w.AddStream("", draws);
    const std::string bomb = DoubleFlateRun(kDraw, ' ', kGiB / 4);
    for (int i = 0; i < 16; ++i)
      w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] " + std::string(kTwoFlates), bomb);
    files.push_back({"forms-sixteen-bombs", w.Build()});
  }
  {
    // Sixteen TrueType fonts, each program a bomb of its own.
    std::string names, shows;
    for (int i = 0; i < 16; ++i) {
      names += "/F" + std::to_string(i) + " " + std::to_string(5 + i) + " 0 R ";
      shows += "/F" + std::to_string(i) + " 12 Tf (A) Tj ";
    }
    PdfWriter w = PageDoc("/Contents 4 0 R /Resources << /Font << " + names + ">> >>");
    w.AddStream("", "BT 10 10 Td " + shows + "ET");
    for (int i = 0; i < 16; ++i)
      w.Add("<< /Type /Font /Subtype /TrueType /BaseFont /Bomb" + std::to_string(i) +
            " /FirstChar 65 /LastChar 65 /Widths [500] /FontDescriptor " + std::to_string(21 + i) + " 0 R >>");
    for (int i = 0; i < 16; ++i)
      w.Add("<< /Type /FontDescriptor /FontName /Bomb" + std::to_string(i) +
            " /Flags 32 /FontBBox [0 0 1000 1000] /ItalicAngle 0 /Ascent 800 /Descent -200 /CapHeight 700"
            " /StemV 80 /FontFile2 " + std::to_string(37 + i) + " 0 R >>");
    const std::string bomb = DoubleFlateRun(std::string("\0\1\0\0", 4), '\0', kGiB / 4);
    for (int i = 0; i < 16; ++i) w.AddStream(kTwoFlates, bomb);
    files.push_back({"fonts-sixteen-program-bombs", w.Build()});
  }
  {
    // The cross-reference stream itself: rows of zeros, then the repair scan.
    PdfWriter w = PageDoc("/Contents 4 0 R");
    w.AddStream("", kDraw);
    std::string pdf = w.Build();
    pdf.resize(pdf.rfind("xref"));
    const size_t at = pdf.size();
    const std::string data = DoubleFlateRun("", '\0', kGiB / 4);
    pdf += "5 0 obj\n<< /Type /XRef /Size 6 /W [1 4 2] /Root 1 0 R " + std::string(kTwoFlates) + " /Length " +
           std::to_string(data.size()) + " >>\nstream\n" + data + "\nendstream\nendobj\nstartxref\n" +
           std::to_string(at) + "\n%%EOF\n";
    files.push_back({"xref-stream-bomb", pdf});
  }
  {
    // The object stream holding the catalogue.
    PdfWriter w = PageDoc("/Contents 4 0 R");
    w.AddStream("", kDraw);
    const int stream = w.AddObjectStream({1});
    w.SetStream(stream, "/Type /ObjStm /N 1 /First 4 " + std::string(kTwoFlates),
                DoubleFlateRun("1 0 << /Type /Catalog /Pages 2 0 R >>", ' ', kGiB / 4));
    files.push_back({"objstm-catalogue-bomb", w.BuildWithXRefStream()});
  }
  {
    // AES-encrypted content that inflates to 1 GiB.
    PdfWriter w = PageDoc("/Contents 4 0 R", "/Encrypt 5 0 R /ID [<" + std::string(kDocId) + "> <" + kDocId + ">]");
    w.AddStream(kTwoFlates, AesEncrypt(AesObjectKey(FromHex(kAesFileKey), 4), DoubleFlateRun(kDraw, ' ', kGiB / 4)));
    w.Add(kAesEncrypt);
    files.push_back({"aes-encrypted-bomb", w.Build()});
  }
}

void AddNesting(std::vector<HostileFile>& files) {
  const size_t kDeep = 200000;
  files.push_back({"content-deep-arrays", ContentDoc("/Filter /FlateDecode", PdfWriter::Deflate(std::string(kDeep, '[')))});
  files.push_back({"content-deep-dictionaries",
                   ContentDoc("/Filter /FlateDecode", PdfWriter::Deflate(Repeat("<< /A ", kDeep)))});
  files.push_back({"content-deep-q", ContentDoc("/Filter /FlateDecode", PdfWriter::Deflate(Repeat("q ", kDeep) + kDraw))});
  files.push_back({"content-deep-bt-q-and-inline-image",
                   ContentDoc("/Filter /FlateDecode", PdfWriter::Deflate(Repeat("BT q ", kDeep / 4) + "BI /W 99999 /H 99999 "
                                                                          "/BPC 8 /CS /RGB ID x EI"))});
  {
    // Objects nested deeply, in an object stream.
    PdfWriter w = PageDoc("/Contents 4 0 R /Deep 5 0 R /DeepDict 6 0 R");
    w.AddStream("", kDraw);
    const int arrays = w.Add(std::string(kDeep, '[') + std::string(kDeep, ']'));
    const int dicts = w.Add(Repeat("<< /A ", kDeep / 4) + Repeat(">> ", kDeep / 4));
    w.AddObjectStream({arrays, dicts});
    files.push_back({"objects-deeply-nested", w.BuildWithXRefStream()});
  }
  {
    // A chain of 500 forms, each drawing the next, and a form drawing itself.
    PdfWriter w = PageDoc("/Contents 4 0 R /Resources << /XObject << /F 5 0 R /S 7 0 R >> >>");
    w.AddStream("", "/F Do /S Do");
    const int kForms = 500;
    // Numbers: 5 the first form, 6 unused placeholder, 7 the self-drawing form, 8.. the chain.
    w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /N 8 0 R >> >>",
                "/N Do");
    w.Add("null");
    w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /S 7 0 R >> >>",
                "/S Do");
    for (int i = 0; i < kForms; ++i) {
      const int num = 8 + i;
      const std::string next = i + 1 < kForms ? std::to_string(num + 1) + " 0 R" : "null";
      w.AddStream("/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Resources << /XObject << /N " + next + " >> >>",
                  "/N Do");
    }
    files.push_back({"forms-chained-and-self-drawing", w.BuildWithXRefStream({{1, 4, 2}, true, false})});
  }
  {
    // 100,000 triangle clips, each under a save of its own and all at one level (a chain
    // released recursively overflowed the sanitized build's stack at that depth).
    const std::string tri = "0 0 m 200 0 l 100 200 l h W n ";
    const size_t kClips = 100000;
    files.push_back({"clips-100k-saved",
                     ContentDoc("/Filter /FlateDecode", PdfWriter::Deflate(Repeat("q " + tri, kClips) + kDraw))});
    files.push_back({"clips-100k", ContentDoc("/Filter /FlateDecode", PdfWriter::Deflate(Repeat(tri, kClips) + kDraw))});
  }
  {
    // 15,000 even-odd star clips, each shifted a little, with a star filled under each: cairo
    // met every fill with up to sixteen of them in time that grows far faster than their count
    // (283 s at 72 dpi), before the chain was folded every eight clips.
    const std::string star = "50 0 m 79 90 l 2 35 l 98 35 l 21 90 l h ";
    files.push_back({"star-clips-each-filled-under",
                     ContentDoc("/Filter /FlateDecode",
                                PdfWriter::Deflate(Repeat(star + "W* n 1 0 0 1 0.001 0 cm " + star + "f ", 15000)))});
  }
  {
    // A catalogue repeating /Pages a million times, in an object stream.
    PdfWriter w = PageDoc("/Contents 4 0 R");
    w.Set(1, "<< /Type /Catalog" + Repeat(" /Pages 2 0 R", 1000000) + " >>");
    w.AddStream("", kDraw);
    w.AddObjectStream({1});
    files.push_back({"catalogue-million-repeated-keys", w.BuildWithXRefStream()});
  }
  {
    // A page tree 5,000 levels deep and one whose kids come back to their parent.
    PdfWriter w;
    const int kLevels = 5000;
    w.Add("<< /Type /Catalog /Pages 2 0 R >>");
    std::vector<int> tree;
    for (int i = 0; i < kLevels; ++i)
      tree.push_back(w.Add("<< /Type /Pages /Kids [" + std::to_string(3 + i) + " 0 R] /Count 1 /Parent " +
                           std::to_string(1 + i) + " 0 R >>"));
    tree.push_back(w.Add("<< /Type /Pages /Kids [2 0 R " + std::to_string(2 + kLevels) + " 0 R] /Count 2 >>"));
    w.AddObjectStream(tree);
    w.SetTrailer("/Root 1 0 R");
    files.push_back({"page-tree-deep-and-cyclic", w.BuildWithXRefStream({{1, 4, 2}, true, false})});
  }
}

void AddHugeSizes(std::vector<HostileFile>& files) {
  {
    PdfWriter w = PageDoc("/Contents 4 0 R");
    w.SetRaw(4, "4 0 obj\n<< /Length 2147483647 >>\nstream\n" + std::string(kDraw) + "endstream\nendobj\n");
    files.push_back({"stream-length-2g", w.Build()});
  }
  {
    PdfWriter w = PageDoc("/Contents 4 0 R");
    w.AddStream("", kDraw);
    std::string pdf = w.BuildWithXRefStream({{1, 8, 2}, false, false});
    pdf.replace(pdf.find("/Index [0 "), 10, "/Index [9223372036854775800 ");
    const size_t size = pdf.find("/Size ", pdf.find("/Type /XRef")) + 6;
    pdf.replace(size, pdf.find_first_not_of("0123456789", size) - size, "2147483647");
    files.push_back({"xref-stream-huge-index", pdf});
  }
  {
    PdfWriter w = PageDoc("/Contents 4 0 R");
    w.AddStream("", kDraw);
    w.AddStream("/Type /ObjStm /N 1000000000 /First 1000000000", "5 0 (x)");
    w.AddStream("/Type /XRef /Size 2147483647 /W [1 4 2] /DecodeParms << /Predictor 12 /Columns 2000000000 >> "
                "/Filter /FlateDecode",
                PdfWriter::Deflate(std::string(64, '\0')));
    files.push_back({"huge-counts-and-columns", w.BuildWithXRefStream()});
  }
  {
    PdfWriter w = PageDoc("/Contents 4 0 R /Resources << /XObject << /I 5 0 R >> >>");
    w.AddStream("", "q 100 0 0 100 0 0 cm /I Do Q");
    w.AddStream("/Type /XObject /Subtype /Image /Width 1000000 /Height 1000000 /BitsPerComponent 8 "
                "/ColorSpace /DeviceRGB /Filter /FlateDecode",
                DeflateRun("", '\x7f', 8 * kMiB));
    files.push_back({"image-huge-declared-size", w.Build()});
  }
}

void AddEncryption(std::vector<HostileFile>& files) {
  const std::string id = "/ID [<" + std::string(kDocId) + "> <" + kDocId + ">]";
  {
    PdfWriter w = PageDoc("/Contents 4 0 R", "/Encrypt 5 0 R " + id);
    w.AddStream("", kDraw);
    const int enc = w.Add(kAesEncrypt);
    w.AddObjectStream({1, enc});
    files.push_back({"encrypt-in-object-stream", w.BuildWithXRefStream()});
  }
  for (auto [name, trailer, object] :
       {std::tuple<const char*, std::string, std::string>{"encrypt-number", "/Encrypt 42", ""},
        {"encrypt-missing-object", "/Encrypt 9 0 R", ""},
        {"encrypt-unknown-method", "/Encrypt 5 0 R",
         std::string(kAesEncrypt).replace(std::string(kAesEncrypt).find("AESV2"), 5, "Bogus")},
        {"encrypt-identity-without-cf", "/Encrypt 5 0 R",
         "<< /Filter /Standard /V 4 /R 4 /StmF /Identity /StrF /Identity "
         "/O <566fa873ee33c797cd3b904fdadf814afa34df9a38f6ed41b984e2c6da2aa6f5> "
         "/U <e21cc3d13b0faa9934db7d20f11e333e0122456a91bae5134273a6db134c87c4> /P -4 >>"}}) {
    PdfWriter w = PageDoc("/Contents 4 0 R", trailer + " " + id);
    w.AddStream("", kDraw);
    if (!object.empty()) w.Add(object);
    files.push_back({name, w.Build()});
  }
}

}  // namespace

std::vector<HostileFile> HostileFiles() {
  std::vector<HostileFile> files;
  AddBombs(files);
  AddNesting(files);
  AddHugeSizes(files);
  AddEncryption(files);
  return files;
}

}  // namespace vxtest
