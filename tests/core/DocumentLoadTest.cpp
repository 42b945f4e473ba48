// Loading a document: header, end of file, the source kinds, repair and the one retry.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "LoaderFixtures.h"
#include "core/uPDFParser.h"
#include "platform/Streams.h"
#include "support/MessageCapture.h"
#include "support/PdfWriter.h"

using namespace vx;
using namespace loadertest;

namespace {

// A minimal document whose cross-reference lies more than 2,048 bytes into the file, so that a
// read at offset 0 cannot stumble on it.
vxtest::PdfWriter PaddedWriter() {
  vxtest::PdfWriter w = MinimalWriter();
  w.AddStream("", std::string(3000, 'p'));
  return w;
}

// A stream of exactly Size bytes made of a document whose unused object 4 carries the filler
// as stream data; the bytes are made as they are read. Counts what was read.
class SyntheticPdfStream : public TStream {
 public:
  explicit SyntheticPdfStream(int64_t size) {
    vxtest::PdfWriter w = MinimalWriter();
    w.AddStream("", "X");
    std::string pdf = w.Build();
    size_t cut = pdf.find("stream\nX") + 7;
    head_ = pdf.substr(0, cut);
    std::string tail = pdf.substr(cut, pdf.rfind("startxref") + 10 - cut);
    const std::string end = "\n%%EOF\n";
    fill_ = size - static_cast<int64_t>(head_.size() + tail.size() + 10 + end.size());
    char digits[16];
    std::snprintf(digits, sizeof digits, "%010lld", static_cast<long long>(w.XRefOffset() + fill_));
    tail_ = tail + digits + end;
    size_ = size;
  }

  int64_t Read(void* buffer, int64_t count) override {
    const int64_t n = std::max<int64_t>(0, std::min(count, size_ - pos_));
    auto* out = static_cast<char*>(buffer);
    const int64_t h = static_cast<int64_t>(head_.size());
    for (int64_t i = 0; i < n;) {
      int64_t p = pos_ + i;
      int64_t run;
      if (p < h) {
        run = std::min(n - i, h - p);
        std::memcpy(out + i, head_.data() + p, static_cast<size_t>(run));
      } else if (p < h + fill_) {
        run = std::min(n - i, h + fill_ - p);
        std::memset(out + i, ' ', static_cast<size_t>(run));
      } else {
        run = n - i;
        std::memcpy(out + i, tail_.data() + (p - h - fill_), static_cast<size_t>(run));
      }
      i += run;
    }
    pos_ += n;
    bytesRead += n;
    return n;
  }
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t offset, TSeekOrigin origin) override {
    int64_t base = origin == TSeekOrigin::soBeginning ? 0 : origin == TSeekOrigin::soCurrent ? pos_ : size_;
    if (base + offset < 0) return -1;
    pos_ = base + offset;
    return lyingSeek && pos_ > 0 ? pos_ + 1 : pos_;
  }
  int64_t Size() override { return size_; }
  void SetSize(int64_t) override {}

  int64_t bytesRead = 0;
  bool lyingSeek = false;

 private:
  std::string head_, tail_;
  int64_t fill_ = 0, size_ = 0, pos_ = 0;
};

}  // namespace

TEST(DocumentLoad, ClassicTableLoadsDirectWithItsVersion) {
  vxtest::MessageCapture messages;
  vxtest::PdfWriter w = MinimalWriter();
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(w.Build()), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrDirect);
  EXPECT_EQ(doc.Version(), u"1.7");
  EXPECT_EQ(doc.PDFSource(), TPDFSource::scMemoryString);
  ASSERT_NE(doc.GetRootObject(), nullptr);
  EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog");
  EXPECT_EQ(doc.XRefEntriesCount(), 3);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
  EXPECT_EQ(Obj(doc, 4), nullptr);
  EXPECT_EQ(Obj(doc, 3, 1), nullptr);
  EXPECT_TRUE(messages.Texts().empty()) << messages.Utf8().front();
}

TEST(DocumentLoad, HeaderIsLookedForInTheFirst2048Bytes) {
  struct Case {
    size_t junk;
    std::string version;
    TLumarexStatus status;
    std::u16string expectedVersion;
  };
  const Case cases[] = {
      {0, "1.4", lxOK, u"1.4"},
      {1000, "1.7", lxOK, u"1.7"},      // offsets are off by the junk: found by the rescan
      {0, "x1.7", lxOK, u""},           // a letter after "%PDF-": an empty version
      {2043, "1.7", lxGenericError, u""},  // "%PDF-" ends the window: nothing after it
      {2048, "1.7", lxGenericError, u""},
  };
  for (const Case& c : cases) {
    std::string pdf = std::string(c.junk, 'j') + MinimalWriter(c.version).Build();
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(pdf), c.status) << c.junk << " " << c.version;
    if (c.status != lxOK) {
      EXPECT_EQ(doc.ReadSourceData(0, 10), "") << "a failed load drops the bytes";
      continue;
    }
    EXPECT_EQ(doc.Version(), c.expectedVersion);
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original") << c.junk;
  }
}

TEST(DocumentLoad, EndOfFileAndStartxrefAreFoundFromTheEnd) {
  const std::string good = PaddedWriter().Build();
  std::string trailingJunk = good;
  for (int i = 0; i < 200; ++i) trailingJunk += "junk after the end %% EOF\n";
  std::string noEof = good.substr(0, good.rfind("%%EOF"));
  std::string eofAtZeroOnly = "%%EOF\n" + noEof;
  std::string noStartxref = good;
  noStartxref.replace(noStartxref.rfind("startxref"), 9, "startxrex");
  struct Case {
    const char* name;
    const std::string& pdf;
    const char* message;
    TPDFXRefAccessMode mode;
  };
  const Case cases[] = {
      {"trailing junk", trailingJunk, nullptr, TPDFXRefAccessMode::xrDirect},
      {"no %%EOF", noEof, "%%EOF not found !!", TPDFXRefAccessMode::xrDirect},
      {"%%EOF only at 0", eofAtZeroOnly, "%%EOF not found !!", TPDFXRefAccessMode::xrDirect},
      {"no startxref", noStartxref, "startxref not found !!", TPDFXRefAccessMode::xrCorrupted},
  };
  for (const Case& c : cases) {
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(c.pdf), lxOK) << c.name;
    EXPECT_EQ(doc.XRefAccessMode(), c.mode) << c.name;
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original") << c.name;
    if (c.message)
      EXPECT_TRUE(messages.Contains(c.message)) << c.name;
    else
      EXPECT_TRUE(messages.Texts().empty()) << c.name;
  }
}

TEST(DocumentLoad, UnreadableCrossReferenceIsRepaired) {
  vxtest::PdfWriter w = PaddedWriter();
  const std::string good = w.Build();
  std::string badStart = good;
  loadertest::PatchStartXref(badStart, "999999");
  std::string garbageTable = good;  // the table is read as empty: no root, the retry repairs
  garbageTable.replace(w.XRefOffset() + 5, 3, "z z");
  std::string noTrailer = good;
  noTrailer.replace(noTrailer.rfind("trailer"), 7, "trailex");
  for (const std::string* pdf : {&badStart, &garbageTable}) {
    vxtest::MessageCapture messages;
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(*pdf), lxOK);
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
    EXPECT_TRUE(messages.Contains("Trying to repair Xref"));
    EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog");
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
  }
  // Without any trailer the catalogue gives the root; without a catalogue either, the
  // rebuild fails too.
  {
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(noTrailer), lxOK);
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
    EXPECT_EQ(doc.GetRootObject()->DictType(), "Catalog");
  }
  std::string noCatalog = noTrailer;
  noCatalog.replace(noCatalog.find("/Catalog"), 8, "/Catalox");
  TPDFDocument doc;
  EXPECT_EQ(doc.LoadPDF(noCatalog), lxGenericError);
}

TEST(DocumentLoad, RootOnlyInAnOlderTrailerLoadsThroughTheRetry) {
  const std::string base = MinimalWriter().Build();
  vxtest::PdfWriter update;
  update.Set(3, "<< /Type /Page /Parent 2 0 R /Marker /Updated >>");
  update.SetTrailer("/Info 4 0 R");  // the newest trailer names no root
  vxtest::MessageCapture messages;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(update.BuildUpdate(base)), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
  EXPECT_TRUE(messages.Contains("Trying to repair Xref"));
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Updated");  // the rebuild takes the header found last

  // A root that is no dictionary anywhere: the retry's status is final.
  vxtest::PdfWriter w = MinimalWriter();
  w.Set(1, "[ /NotACatalog ]");
  TPDFDocument bad;
  EXPECT_EQ(bad.LoadPDF(w.Build()), lxGenericError);
  EXPECT_EQ(bad.ReadSourceData(0, 5), "");
}

TEST(DocumentLoad, IncrementalUpdateNewerObjectWins) {
  const std::string base = MinimalWriter().Build();
  vxtest::PdfWriter update;
  update.Set(3, "<< /Type /Page /Parent 2 0 R /Marker /Updated >>");
  update.SetTrailer("/Root 1 0 R");
  vxtest::MessageCapture messages;
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(update.BuildUpdate(base)), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrDirect);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Updated");
  EXPECT_TRUE(messages.Contains("Indirect object is replaced by latest found. ObjNum: 3. ObjGen: 0"));
  EXPECT_FALSE(messages.Contains("Rescan"));
}

TEST(DocumentLoad, NewerCompressedObjectWinsOverAnOlderOneAtAHigherOffset) {
  // The update keeps its object 3 in an object stream: its entry has no file offset, and the
  // stale object 3 of the base file lies at a real one.
  const std::string base = MinimalWriter().Build();
  vxtest::PdfWriter update;
  update.Set(3, "<< /Type /Page /Parent 2 0 R /Marker /Updated >>");
  update.AddObjectStream({3});
  update.SetTrailer("/Root 1 0 R");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(update.BuildUpdateWithXRefStream(base, {})), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrStream);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Updated");
  EXPECT_TRUE(doc.LookupIndirectObject(3, 0)->IsCompact());
}

TEST(DocumentLoad, NewerEntryWithoutPositionDoesNotHideTheOlderOne) {
  const std::string base = MinimalWriter().Build();
  vxtest::PdfWriter update;
  update.Set(3, "<< /Type /Page /Parent 2 0 R /Marker /Updated >>");
  update.SetTrailer("/Root 1 0 R");
  std::string pdf = update.BuildUpdate(base);
  // The update lists object 3 in use at offset 0.
  size_t entry = pdf.find("\n3 1\n", base.size()) + 5;
  pdf.replace(entry, 20, loadertest::TableEntry(0, 0, 'n'));
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
}

TEST(DocumentLoad, RebuildKeepsTheLastHeaderOfAnObject) {
  // An update appended without a cross-reference of its own, and a broken startxref.
  std::string pdf = PaddedWriter().Build();
  pdf += "3 0 obj\n<< /Type /Page /Parent 2 0 R /Marker /Appended >>\nendobj\n";
  loadertest::PatchStartXref(pdf, "12");
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrCorrupted);
  EXPECT_EQ(NameOf(doc, 3, "Marker"), "Appended");
}

TEST(DocumentLoad, SourcesFromFiftyMillionBytesAreReadOnDemand) {
  struct Case {
    int64_t size;
    TPDFSource source;
  };
  for (Case c : {Case{50000000, TPDFSource::scFileStream}, Case{49999999, TPDFSource::scMemoryString}}) {
    SyntheticPdfStream stream(c.size);
    ASSERT_EQ(stream.Size(), c.size);
    TPDFDocument doc;
    ASSERT_EQ(doc.LoadPDF(&stream), lxOK) << c.size;
    EXPECT_EQ(doc.PDFSource(), c.source);
    EXPECT_EQ(doc.PDFSize(), c.size);
    EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrDirect);
    EXPECT_EQ(NameOf(doc, 3, "Marker"), "Original");
    EXPECT_EQ(doc.ReadSourceData(c.size - 6, 100), "%%EOF\n");
    if (c.source == TPDFSource::scFileStream)
      EXPECT_LT(stream.bytesRead, 1000000) << "read piece by piece";
    else
      EXPECT_EQ(stream.bytesRead, c.size) << "copied once";
  }
}

TEST(DocumentLoad, KeptStreamThatCannotBePositionedRaises) {
  SyntheticPdfStream stream(TPDFDocument::kMemorySourceLimit);
  stream.lyingSeek = true;
  TPDFDocument doc;
  try {
    doc.LoadPDF(&stream);
    FAIL() << "no exception";
  } catch (const Exception& e) {
    EXPECT_STREQ(e.what(), "Program failed to navigate to the required stream position");
  }
}

TEST(DocumentLoad, ReadSourceDataClampsToTheSource) {
  TPDFDocument doc;
  const std::string pdf = MinimalWriter().Build();
  ASSERT_EQ(doc.LoadPDF(pdf), lxOK);
  const int64_t size = static_cast<int64_t>(pdf.size());
  EXPECT_EQ(doc.ReadSourceData(-5, 5), "%PDF-");
  EXPECT_EQ(doc.ReadSourceData(size - 2, 10), pdf.substr(pdf.size() - 2));
  EXPECT_EQ(doc.ReadSourceData(size, 1), "");
  EXPECT_EQ(doc.ReadSourceData(0, 0), "");
}

TEST(DocumentLoad, ReleaseForgetsTheDocumentButKeepsItsVersion) {
  TPDFDocument doc;
  ASSERT_EQ(doc.LoadPDF(MinimalWriter("1.5").Build()), lxOK);
  doc.Release();
  EXPECT_EQ(doc.LookupIndirectObject(3, 0), nullptr);
  EXPECT_EQ(doc.GetRootObject(), nullptr);
  EXPECT_EQ(doc.PDFSize(), 0);
  EXPECT_EQ(doc.XRefAccessMode(), TPDFXRefAccessMode::xrUnknown);
  EXPECT_EQ(doc.XRefEntriesCount(), 0);
  EXPECT_EQ(doc.Version(), u"1.5");
}
