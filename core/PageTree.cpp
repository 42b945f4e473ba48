// Page count and page lookup through the page tree.
#include <unordered_set>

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
  TPDFDictionary* dict = FKidsArray ? FindPageDict(FKidsArray, 0, PageNo) : nullptr;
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

// Takes the items of Kids in order, skipping whole Pages nodes by their /Count. Once the walk
// descends into a node it never comes back, so the descent is a loop; a node entered twice
// (a cycle through /Kids) is skipped.
TPDFDictionary* TPages::FindPageDict(TPDFArray* Kids, int64_t Counter, int32_t PageNo) {
  std::unordered_set<const TPDFDictionary*> entered;
  if (FPagesDict) entered.insert(FPagesDict);
  TPDFArray* kids = Kids;
  int32_t i = 0;
  while (kids && i < kids->ItemCount()) {
    TPDFObject* item = kids->GetArrayItem(i++);
    if (!IsReference(item)) continue;
    TPDFObject* target = item->GetReferencedObject();
    if (!IsDictionary(target)) continue;
    auto* node = static_cast<TPDFDictionary*>(target);
    const AnsiString type = node->DictType();
    if (type == "Pages") {
      const int64_t count = NodeCount(node);
      if (Counter + count < PageNo) {
        Counter += count;
        continue;
      }
      TPDFObject* sub = node->FindValueByKeyName("Kids", true);
      if (!IsArray(sub) || !entered.insert(node).second) continue;
      kids = static_cast<TPDFArray*>(sub);
      i = 0;
    } else if (type == "Page") {
      if (Counter + 1 == PageNo) return node;
      ++Counter;
      CachePage(Counter, node);
    }
  }
  return nullptr;
}

}  // namespace vx
