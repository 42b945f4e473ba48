// A document whose indirect objects are given as text, for tests that need no file layout.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>

#include "core/uPDFParser.h"
#include "core/uPages.h"

namespace vxtest {

class InMemoryDocument {
 public:
  InMemoryDocument() {
    doc.SetIndirectObjectResolver([this](int32_t num, int32_t gen) -> vx::TPDFObject* {
      ++resolves;
      auto it = objects_.find({num, gen});
      return it == objects_.end() ? nullptr : it->second;
    });
  }

  // Object Num generation 0 from its text (the part between "obj" and "endobj").
  vx::TPDFObject* Add(int32_t Num, const std::string& Text) {
    vx::TPDFObject* obj = doc.ParseObject(Text);
    objects_[{Num, 0}] = obj;
    return obj;
  }

  // A stream object with the dictionary DictText and the raw bytes Data.
  vx::TPDFStream* AddStream(int32_t Num, const std::string& DictText, const std::string& Data) {
    vx::TPDFStream* stream = doc.CreateObjectStream(Data);
    stream->Dictionary()->SetDict(vx::AsDictionary(doc.ParseObject(DictText)));
    objects_[{Num, 0}] = stream;
    return stream;
  }

  // The trailer's entries from dictionary text.
  void SetTrailer(const std::string& Text) {
    doc.FTrailer->SetDict(vx::AsDictionary(doc.ParseObject(Text)));
  }

  // Builds the page tree from the catalogue's /Pages, as a load does.
  vx::TPages& MakePages() {
    vx::TPDFDictionary* root = doc.GetRootObject();
    vx::TPDFObject* pages = root ? root->FindValueByKeyName("Pages", true) : nullptr;
    doc.FPages.reset(vx::CreatePages(&doc, vx::AsDictionary(pages)));
    return *doc.FPages;
  }

  vx::TPDFDocument doc;
  int resolves = 0;  // references followed so far

 private:
  std::map<std::pair<int32_t, int32_t>, vx::TPDFObject*> objects_;
};

}  // namespace vxtest
