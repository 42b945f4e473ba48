// The document's optional-content groups.
#include "core/uPDFParser.h"

namespace vx {
namespace {

// Sets State from Usage's Category dictionary when it has the entry StateKey.
void ReadUsageState(TPDFDictionary* Usage, const char* Category, const char* StateKey,
                    bool& State) {
  TPDFObject* cat = Usage->FindValueByKeyName(Category, true);
  if (!IsDictionary(cat)) return;
  TPDFObject* value = static_cast<TPDFDictionary*>(cat)->FindValueByKeyName(StateKey, true);
  if (value) State = IsName(value) && value->StrValue() == "ON";
}

}  // namespace

void TPDFDocument::LoadDocumentOC() {
  // Read once, and not before the password: the names would still be ciphertext.
  if (FOCLoaded || IsEncrypted()) return;
  FOCLoaded = true;
  TPDFDictionary* root = GetRootObject();
  TPDFObject* props = root ? root->FindValueByKeyName("OCProperties", true) : nullptr;
  if (!IsDictionary(props)) return;
  TPDFObject* groups = static_cast<TPDFDictionary*>(props)->FindValueByKeyName("OCGs", false);
  if (!IsArray(groups)) return;
  auto* arr = static_cast<TPDFArray*>(groups);
  for (int32_t i = 0; i < arr->ItemCount(); ++i) {
    TPDFObject* item = arr->GetArrayItem(i);
    if (!item) continue;
    const AnsiString ref = item->AsAnsiString();
    TPDFObject* target = Dereference(item);
    if (!IsDictionary(target)) continue;
    auto* dict = static_cast<TPDFDictionary*>(target);
    TPDFObject* type = dict->FindValueByKeyName("Type", true);
    if (!IsName(type) || type->StrValue() != "OCG") continue;
    TOCG group;
    group.UniqueRef = ref;
    TPDFObject* name = dict->FindValueByKeyName("Name", true);
    if (IsString(name) || IsName(name)) group.Name = name->StrValue();
    TPDFObject* usage = dict->FindValueByKeyName("Usage", true);
    if (IsDictionary(usage)) {
      auto* u = static_cast<TPDFDictionary*>(usage);
      ReadUsageState(u, "Print", "PrintState", group.PrinterStateON);
      ReadUsageState(u, "View", "ViewState", group.ViewStateON);
      ReadUsageState(u, "Export", "ExportState", group.ExportStateON);
    }
    FOCGs.push_back(std::move(group));
  }
}

int32_t TPDFDocument::OCGCount() {
  LoadDocumentOC();
  return static_cast<int32_t>(FOCGs.size());
}

TOCG TPDFDocument::GetOCG(int32_t Idx) {
  if (Idx < 0 || Idx >= static_cast<int32_t>(FOCGs.size())) return TOCG{};
  return FOCGs[Idx];
}

}  // namespace vx
