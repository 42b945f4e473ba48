// Real files with colour spaces and functions: every function and colour-space array they hold is
// read and evaluated without a crash, a hang or a read outside the data.
#include <gtest/gtest.h>

#include <array>
#include <iostream>
#include <string>
#include <vector>

#include "core/uPDFParser.h"
#include "render/uColorSpaceManager.h"
#include "render/uPDFFunctions.h"
#include "support/CorpusManifest.h"
#include "support/MessageCapture.h"

using namespace vx;

namespace {

// The files that hold colour spaces or functions.
std::vector<std::string> FilesWithColour() {
  std::vector<std::string> files;
  for (const auto& cols : vxtest::CorpusManifestRows()) {
    if (cols.size() < 11) continue;
    for (const char* tag : {"lab", "separation", "devicen", "indexed", "icc", "func_type4", "shadings"})
      if (cols[10].find(tag) != std::string::npos) {
        files.push_back(cols[0]);
        break;
      }
  }
  return files;
}

bool IsColorSpaceArray(TPDFObject* obj) {
  TPDFArray* array = AsArray(obj);
  TPDFObject* first = array ? array->GetArrayItem(0) : nullptr;
  if (!IsName(first)) return false;
  for (const char* family : {"Lab", "Separation", "DeviceN", "Indexed", "ICCBased", "Pattern", "CalRGB", "CalGray"})
    if (first->StrValue() == family) return true;
  return false;
}

// Every array and dictionary directly inside Obj (references are not followed), Obj included.
void CollectDirect(TPDFObject* Obj, std::vector<TPDFObject*>& Out, int Depth = 0) {
  if (!Obj || Depth > 32) return;
  if (TPDFArray* array = AsArray(Obj)) {
    Out.push_back(Obj);
    for (int32_t i = 0; i < array->ItemCount(); ++i) CollectDirect(array->GetArrayItem(i), Out, Depth + 1);
  } else if (TPDFDictionary* dict = GetDictionaryOf(Obj)) {
    Out.push_back(Obj);
    for (const TPDFEntry& e : dict->Entries) CollectDirect(e.Value, Out, Depth + 1);
  }
}

}  // namespace

TEST(ColorCorpus, FunctionsAndColorSpacesOfRealFiles) {
  const std::vector<std::string> files = FilesWithColour();
  if (files.empty()) GTEST_SKIP() << "no corpus at " << vxtest::kCorpusDir << " (manifest.tsv missing)";
  vxtest::MessageCapture quiet;  // damaged files report plenty
  int functions = 0, evaluated = 0, spaces = 0;
  for (const std::string& path : files) {
    TPDFDocument doc;
    if (doc.LoadPDF(vxtest::ReadCorpusFile(path)) != TLumarexStatus::lxOK) continue;
    TColorSpaceManager manager(&doc);
    std::vector<TPDFObject*> objects;
    doc.ForEachIndirectObject([&](TPDFIndirectObject& io) {
      CollectDirect(io.GetObject(), objects);
    });
    for (TPDFObject* o : objects) {
      TPDFDictionary* dict = GetDictionaryOf(o);
      if (dict && dict->FindIndexByKeyName("FunctionType") >= 0) {
        auto f = CreatePDFFunction(o);
        if (!f) continue;
        ++functions;
        std::array<float, TPDFFunction::MaxValues> out;
        for (float x : {0.0f, 0.25f, 0.5f, 1.0f}) {
          std::vector<float> in(size_t(std::max(f->InputCount(), 1)), x);
          const int32_t n = f->Evaluate(in, out);
          ASSERT_LE(n, TPDFFunction::MaxValues) << path;
          ++evaluated;
        }
      } else if (IsColorSpaceArray(o)) {
        const TGenericColorSpace g = manager.ParseColorSpaceArray(AsArray(o), "");
        ++spaces;
        const std::vector<float> values(size_t(std::max(ColorComponentsCount(g), 1)), 0.5f);
        const TARGBColorByte c = ColorFromComponents(g, values);
        EXPECT_EQ(c.Alpha, 255) << path;
        if (g.ColorSpace == TPdfColorSpace::csIndexed) {
          auto* indexed = static_cast<TIndexedColor*>(g.CSObject);
          const AnsiString& palette = indexed->GetRGBColorPalette(false);
          EXPECT_TRUE(palette.empty() || palette.size() >= size_t(3 * indexed->GetEntriesCount())) << path;
        }
      }
    }
  }
  std::cout << "[ corpus ] " << files.size() << " files: " << functions << " functions (" << evaluated
            << " evaluations), " << spaces << " colour-space arrays\n";
  EXPECT_GT(functions, 0);
  EXPECT_GT(spaces, 0);
}
