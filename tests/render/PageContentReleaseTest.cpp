// A page's decoded content is released when a pass over the page ends, and decoded again from
// the kept raw bytes by the next pass.
#include <gtest/gtest.h>

#include <cstring>

#include "render/RasterizerFixture.h"

namespace vxtest {
namespace {

using namespace vx;

class PageContentRelease : public RasterizerTest {};

TEST_F(PageContentRelease, PassesReleaseDecodedContentAndLaterPassesDrawTheSame) {
  struct Case {
    const char* name;
    std::string contents;
    std::vector<std::pair<std::string, std::string>> streams;  // objects 50, 51, ...: (dictionary, data)
    bool released;  // unfiltered content is its raw bytes: nothing to release
  };
  const std::string fill = "0 0 1 rg 10 10 50 50 re f";
  const Case cases[] = {
      {"one compressed stream", "/Contents 50 0 R", {{"/Filter /FlateDecode", PdfWriter::Deflate(fill)}}, true},
      {"an array of compressed streams",
       "/Contents [50 0 R 51 0 R]",
       {{"/Filter /FlateDecode", PdfWriter::Deflate("0 0 1 rg")},
        {"/Filter [/ASCIIHexDecode]", "3130203130203530203530207265206620>"}},
       true},
      {"one plain stream", "/Contents 50 0 R", {{"", fill}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageSetup setup;
    setup.pageExtra = c.contents;
    for (size_t i = 0; i < c.streams.size(); ++i) setup.streams[int(50 + i)] = c.streams[i];
    auto doc = MakePageDocument(setup);
    auto stream = [&](size_t i) { return AsStream(doc->LookupIndirectObject(int(50 + i), 0)->GetObject()); };

    auto first = Render(*doc, {});  // a text pass (the canvas size), then a rendering pass
    for (size_t i = 0; i < c.streams.size(); ++i) {
      ASSERT_NE(stream(i), nullptr);
      EXPECT_EQ(stream(i)->FUnfiltred, !c.released) << i;
      EXPECT_EQ(stream(i)->FUnfiltredValue.empty(), c.released) << i;
      EXPECT_FALSE(stream(i)->StrValue().empty() && stream(i)->FUnfiltredValue.empty()) << i;
    }
    auto second = Render(*doc, {});
    ASSERT_EQ(first->Stride(), second->Stride());
    const size_t bytes = size_t(first->Stride()) * first->GetHeight();
    EXPECT_EQ(std::memcmp(first->Bits(), second->Bits(), bytes), 0);
    uint32_t px;
    std::memcpy(&px, second->Bits() + 60 * second->Stride() + 30 * 4, 4);
    EXPECT_EQ(px, 0xFF0000FFu) << std::hex << px;  // opaque blue
  }
}

// Forms a pass decoded give their decoded bytes up when it ends, nested ones too; the next
// pass decodes them again from the kept raw bytes and draws the same.
TEST_F(PageContentRelease, PassesReleaseTheFormsTheyDecoded) {
  const std::string form = "/Type /XObject /Subtype /Form /BBox [0 0 100 100] /Filter /FlateDecode";
  const std::string fill = "0 0 1 rg 10 10 50 50 re f";
  struct Case {
    const char* name;
    std::string content;                                         // the page's plain content
    std::vector<std::pair<std::string, std::string>> forms;  // objects 51, 52, ...: (more entries, content)
  };
  const Case cases[] = {
      {"a form drawn once", "/Fm0 Do", {{"", fill}}},
      {"a form drawn twice", "/Fm0 Do /Fm0 Do", {{"", fill}}},
      {"a form within a form", "/Fm0 Do", {{"/Resources << /XObject << /Fm1 52 0 R >> >>", "/Fm1 Do"}, {"", fill}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageSetup setup;
    setup.pageExtra = "/Contents 50 0 R";
    setup.resources = "<< /XObject << /Fm0 51 0 R >> >>";
    setup.streams[50] = {"", c.content};
    for (size_t i = 0; i < c.forms.size(); ++i)
      setup.streams[int(51 + i)] = {form + " " + c.forms[i].first, PdfWriter::Deflate(c.forms[i].second)};
    auto doc = MakePageDocument(setup);
    auto stream = [&](size_t i) { return AsStream(doc->LookupIndirectObject(int(51 + i), 0)->GetObject()); };
    std::unique_ptr<gdip::Bitmap> passes[2];
    for (auto& pass : passes) {
      pass = Render(*doc, {});
      for (size_t i = 0; i < c.forms.size(); ++i) {
        ASSERT_NE(stream(i), nullptr);
        EXPECT_FALSE(stream(i)->FUnfiltred) << i;
        EXPECT_EQ(stream(i)->FUnfiltredValue.capacity(), AnsiString().capacity()) << i;  // storage given back
        EXPECT_FALSE(stream(i)->StrValue().empty()) << i;
      }
    }
    ASSERT_EQ(passes[0]->Stride(), passes[1]->Stride());
    const size_t bytes = size_t(passes[0]->Stride()) * passes[0]->GetHeight();
    EXPECT_EQ(std::memcmp(passes[0]->Bits(), passes[1]->Bits(), bytes), 0);
    uint32_t px;
    std::memcpy(&px, passes[1]->Bits() + 60 * passes[1]->Stride() + 30 * 4, 4);
    EXPECT_EQ(px, 0xFF0000FFu) << std::hex << px;  // opaque blue
  }
}

// The raw bytes a stream keeps serve every later decoding; other streams give theirs up.
TEST(StreamRelease, OnlyStreamsDecodedKeepingTheirRawBytesRelease) {
  PageSetup setup;
  setup.pageExtra = "/Contents 50 0 R";
  setup.streams[50] = {"/Filter /FlateDecode", PdfWriter::Deflate("1 0 0 RG")};
  setup.streams[51] = {"/Filter /FlateDecode", PdfWriter::Deflate("0 1 0 RG")};
  auto doc = MakePageDocument(setup);
  TPDFStream* kept = AsStream(doc->LookupIndirectObject(50, 0)->GetObject());
  TPDFStream* plain = AsStream(doc->LookupIndirectObject(51, 0)->GetObject());
  ASSERT_TRUE(kept && plain);
  kept->FKeepRaw = true;
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(kept->Unfilter(), "1 0 0 RG");
    EXPECT_TRUE(kept->ReleaseDecoded());
    EXPECT_EQ(kept->FUnfiltredValue.capacity(), AnsiString().capacity());
    EXPECT_FALSE(kept->ReleaseDecoded());  // nothing left to release
  }
  EXPECT_EQ(plain->Unfilter(), "0 1 0 RG");
  EXPECT_TRUE(plain->StrValue().empty());  // the raw bytes are given back
  EXPECT_EQ(plain->FStrValue.capacity(), AnsiString().capacity());
  EXPECT_FALSE(plain->ReleaseDecoded());
  EXPECT_EQ(plain->Unfilter(), "0 1 0 RG");
  kept->Unfilter();
  kept->SetValue("new raw bytes");  // stored bytes replace the kept ones
  EXPECT_FALSE(kept->ReleaseDecoded());
}

}  // namespace
}  // namespace vxtest
