// Real files: every embedded Type 1 and CFF program loads or fails cleanly, and every glyph of
// the programs that load builds without a crash, a hang or a read outside the data.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "core/uPDFParser.h"
#include "fonts/uFontType1.h"
#include "support/CorpusManifest.h"
#include "support/MessageCapture.h"

using namespace vx;

namespace {

std::vector<std::string> FilesWithType1Fonts() {
  return vxtest::CorpusFilesWithFeatures({"font_type1_embedded", "font_type1c", "font_cidtype0c"}, 3000000);
}

}  // namespace

TEST(Type1Corpus, EveryEmbeddedProgramOfRealFiles) {
  const std::vector<std::string> files = FilesWithType1Fonts();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << vxtest::kCorpusDir << " (manifest.tsv missing)";
  // Collects the reports of all the programs, so that unknown operators can be counted once the
  // loop is over.
  vxtest::MessageCapture messages;
  int type1 = 0, type1Loaded = 0, cff = 0, cffLoaded = 0;
  size_t glyphs = 0, empty = 0;
  for (const std::string& path : files) {
    TPDFDocument doc;
    // A document that does not open is passed over without touching any of the counts.
    if (doc.LoadPDF(vxtest::ReadCorpusFile(path)) != TLumarexStatus::lxOK) continue;
    // Font descriptors can share one program, which should count once. The set is made anew per
    // document because it holds addresses of that document's objects.
    std::set<TPDFObject*> seen;
    doc.ForEachIndirectObject([&](TPDFIndirectObject& io) {
      TPDFDictionary* dict = GetDictionaryOf(io.GetObject());
      if (!dict) return;
      for (const char* key : {"FontFile", "FontFile3"}) {
        TPDFStream* program = AsStream(dict->FindValueByKeyName(key, true));
        if (!program || !seen.insert(program).second) continue;
        std::unique_ptr<TFontType1Parser> p;
        // "FontFile" has 8 characters, so key[8] is its terminating zero, while in "FontFile3" it
        // is the '3'. This picks Type 1 or CFF here and in the count below.
        if (key[8] == 0) ++type1, p = std::make_unique<TFontType1PFBParser>();
        else ++cff, p = std::make_unique<TFontType1CFFParser>();
        // The totals are already raised, so a program that fails to load lowers the share checked
        // at the end.
        if (!p->LoadFromPDFStream(*program)) continue;
        ++(key[8] == 0 ? type1Loaded : cffLoaded);
        size_t e0 = empty;
        for (const TFontChar& c : p->Chars()) {
          ++glyphs;
          // An empty shape is counted but is no failure, since a glyph such as a space draws
          // nothing.
          empty += p->CreateGliphShape(c.CharName)->Commands().empty();
        }
      }
    });
  }
  size_t unknown = 0;
  for (const std::string& m : messages.Utf8()) unknown += m.find("Unknown font command") != std::string::npos;
  std::cout << "[ corpus ] " << files.size() << " files: " << type1Loaded << " of " << type1 << " Type 1 and "
            << cffLoaded << " of " << cff << " CFF programs loaded; " << glyphs << " glyphs built (" << empty
            << " empty); " << unknown << " unknown-operator reports\n";
  // Guards against passing on a corpus that holds hardly any fonts.
  EXPECT_GT(type1 + cff, 50);
  // More than nine tenths must load: with 41 programs the integer bound is 36, so 37 are needed.
  // The strict comparison also fails when there is no program of that kind.
  EXPECT_GT(type1Loaded, type1 * 9 / 10);
  EXPECT_GT(cffLoaded, cff * 9 / 10);
}
