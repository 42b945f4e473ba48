// Page count and page lookup through the page tree.
#include <cstdint>

#include "core/uPDFParser.h"
#include "core/uPages.h"

namespace vx {
namespace {

// A node's /Count; a negative or non-numeric count counts as 0.
int64_t NodeCount(TPDFDictionary* node) {
  int32_t n = node->FindValueByKeyNameInt("Count", true, 0);
  return n < 0 ? 0 : n;
}

}  // namespace

TPages* CreatePages(TPDFDocument* Document, TPDFDictionary* PagesDict) {
  return new TPages(Document, PagesDict);
}

void TPagesDeleter::operator()(TPages* Pages) const { delete Pages; }

TPages::TPages(TPDFDocument* Parent, TPDFDictionary* Pages)
    : FPDFDocument(Parent), FPagesDict(Pages) {
  if (FPagesDict) {
    TPDFObject* kids = FPagesDict->FindValueByKeyName("Kids", true);
    if (IsArray(kids)) FKidsArray = static_cast<TPDFArray*>(kids);
  }
}

TPages::~TPages() {
  FPagesArray.clear();
  ClearPageImages();
}

int32_t TPages::GetPageCount() {
  if (FPageCount == 0 && FPagesDict) FPageCount = static_cast<int32_t>(NodeCount(FPagesDict));
  return FPageCount;
}

TLumarexStatus TPages::SelectPage(int32_t PageNo) {
  if (PageNo == FPageNo || PageNo < 1 || PageNo > GetPageCount()) return TLumarexStatus::lxOK;
  ClearPageImages();
  ClearPageGeometry();
  FPageDict = nullptr;
  FResourcesDict = nullptr;
  FResourcesLooked = false;

  auto cached = FPagesArray.find(PageNo);
  if (cached != FPagesArray.end()) {
    FPageDict = cached->second;
    FPageNo = PageNo;
    return TLumarexStatus::lxOK;
  }
  TPDFDictionary* dict = FindPageDict(PageNo);
  if (!dict) {
    ShowError("Cant find Page Dict");
    FPageNo = 0;
    return TLumarexStatus::lxCantLoadPageDict;
  }
  FPageDict = dict;
  FPageNo = PageNo;
  CachePage(PageNo, dict);
  return TLumarexStatus::lxOK;
}

void TPages::CachePage(int64_t PageNo, TPDFDictionary* Dict) {
  if (PageNo >= 1 && PageNo <= GetPageCount())
    FPagesArray.emplace(static_cast<int32_t>(PageNo), Dict);
}

// Takes the items of the root's Kids in order, skipping whole Pages nodes by their /Count.
// A node is told by its /Kids as much as by its /Type, as files with a wrong /Type are read.
// Once the walk descends into a node it never comes back; a node that is already being walked
// (a cycle through /Kids) is skipped. The walk is kept after a page is found: a later walk for
// a higher number takes the same path as far as every node on it still covers that number, so
// it resumes there instead of starting again, and selecting pages in order walks the tree once.
TPDFDictionary* TPages::FindPageDict(int32_t PageNo) {
  if (!FKidsArray) return nullptr;
  if (!FWalk.empty() && PageNo > FWalkCounter) {
    // Leave every node on the path whose pages end before PageNo: a fresh walk skips it.
    for (size_t i = 1; i < FWalk.size(); ++i) {
      if (FWalk[i].End < PageNo) {
        FWalkCounter = FWalk[i].End;
        for (size_t j = i; j < FWalk.size(); ++j) FWalkNodes.erase(FWalk[j].Node);
        FWalk.resize(i);
        break;
      }
    }
  } else {
    FWalk.clear();
    FWalkNodes.clear();
    FWalk.push_back({FKidsArray, 0, INT64_MAX, FPagesDict});
    if (FPagesDict) FWalkNodes.insert(FPagesDict);
    FWalkCounter = 0;
  }
  int64_t& counter = FWalkCounter;
  while (!FWalk.empty()) {
    TWalkLevel& level = FWalk.back();
    if (level.Next >= level.Kids->ItemCount()) break;  // the walk does not come back up
    TPDFObject* item = level.Kids->GetArrayItem(level.Next++);
    if (!IsReference(item)) continue;
    TPDFObject* target = item->GetReferencedObject();
    if (!IsDictionary(target)) continue;
    auto* node = static_cast<TPDFDictionary*>(target);
    const AnsiString type = node->DictType();
    // A kid with /Kids is a node and one without is a page, whatever a wrong /Type says.
    TPDFArray* sub = AsArray(node->FindValueByKeyName("Kids", true));
    if (type == "Pages" || (type != "Page" && sub)) {
      const int64_t count = NodeCount(node);
      if (counter + count < PageNo) {
        counter += count;
        continue;
      }
      if (!sub || !FWalkNodes.insert(node).second) continue;
      FWalk.push_back({sub, 0, counter + count, node});
    } else {
      if (counter + 1 == PageNo) {
        counter = PageNo;
        return node;
      }
      ++counter;
      CachePage(counter, node);
    }
  }
  FWalk.clear();
  FWalkNodes.clear();
  return nullptr;
}

}  // namespace vx
