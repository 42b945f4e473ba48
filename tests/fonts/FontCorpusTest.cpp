// Real files: every embedded TrueType program, ToUnicode CMap and /W array they hold is read
// without a crash, a hang or a read outside the data, and most TrueType programs yield glyphs.
#include <gtest/gtest.h>

#include <iostream>
#include <set>

#include "core/uPDFParser.h"
#include "fonts/FontCMap.h"
#include "fonts/uFontType2.h"
#include "support/CorpusManifest.h"
#include "support/MessageCapture.h"

using namespace vx;

namespace {

// Files with embedded TrueType programs or ToUnicode CMaps, small enough for a quick sweep.
std::vector<std::string> FilesWithFontData() {
  return vxtest::CorpusFilesWithFeatures({"font_truetype_embedded", "font_cidtype2", "tounicode"}, 3000000);
}

}  // namespace

TEST(FontCorpus, TrueTypeProgramsCMapsAndWidthsOfRealFiles) {
  const std::vector<std::string> files = FilesWithFontData();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << vxtest::kCorpusDir << " (manifest.tsv missing)";
  vxtest::MessageCapture quiet;  // damaged files report plenty
  int programs = 0, loaded = 0, cmaps = 0, ranges = 0, widths = 0;
  for (const std::string& path : files) {
    TPDFDocument doc;
    if (doc.LoadPDF(vxtest::ReadCorpusFile(path)) != TLumarexStatus::lxOK) continue;
    std::set<TPDFObject*> seen;
    doc.ForEachIndirectObject([&](TPDFIndirectObject& io) {
      TPDFDictionary* dict = GetDictionaryOf(io.GetObject());
      if (!dict) return;
      if (TPDFStream* program = AsStream(dict->FindValueByKeyName("FontFile2", true));
          program && seen.insert(program).second) {
        ++programs;
        TFontTrueTypeParser p;
        if (p.LoadFromString(program->Unfilter())) {
          ++loaded;
          for (int g = 0; g < std::min(p.GlyphCount(), 64); ++g) p.CreateGliphShape(g);
        }
      }
      if (TPDFStream* cmap = AsStream(dict->FindValueByKeyName("ToUnicode", true)); cmap && seen.insert(cmap).second) {
        bool four = false;
        const TPDFCMap m = ParseToUnicodeCMap(cmap->Unfilter(), four);
        ++cmaps;
        ranges += !m.empty();
        ApplyCMapToDisplay(m);
      }
      if (TPDFArray* w = AsArray(dict->FindValueByKeyName("W", true)); w && IsName(dict->FindValueByKeyName("Type", true)))
        widths += !DecodeCIDWidths(w).empty();
    });
  }
  std::cout << "[ corpus ] " << files.size() << " files: " << loaded << " of " << programs
            << " TrueType programs loaded; " << ranges << " of " << cmaps << " ToUnicode CMaps with ranges; "
            << widths << " /W arrays with widths\n";
  EXPECT_GT(programs, 100);
  EXPECT_GT(loaded, programs * 9 / 10);
  EXPECT_GT(ranges, cmaps * 8 / 10);
}
