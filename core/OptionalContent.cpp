// The document's optional-content groups.
#include <unordered_map>
#include <vector>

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
  ApplyDefaultOCConfiguration(static_cast<TPDFDictionary*>(props));
}

void TPDFDocument::ApplyDefaultOCConfiguration(TPDFDictionary* Props) {
  // The default configuration: /BaseState (ON unless /OFF) for the groups it does not list, then
  // its /ON and /OFF arrays; it decides viewing and printing.
  TPDFDictionary* config = AsDictionary(Dereference(Props->FindValueByKeyName("D", false)));
  if (!config) return;
  TPDFObject* base = Dereference(config->FindValueByKeyName("BaseState", false));
  if (IsName(base) && base->StrValue() == "OFF")
    for (TOCG& g : FOCGs) g.ViewStateON = g.PrinterStateON = false;
  std::unordered_map<AnsiString, std::vector<size_t>> byRef;
  for (size_t i = 0; i < FOCGs.size(); ++i) byRef[FOCGs[i].UniqueRef].push_back(i);
  for (const char* key : {"ON", "OFF"}) {
    TPDFArray* list = AsArray(Dereference(config->FindValueByKeyName(key, false)));
    if (!list) continue;
    const bool on = key[1] == 'N';
    for (int32_t i = 0; i < list->ItemCount(); ++i) {
      TPDFObject* item = list->GetArrayItem(i);
      if (!IsReference(item)) continue;
      auto it = byRef.find(item->AsAnsiString());
      if (it == byRef.end()) continue;
      for (size_t g : it->second) FOCGs[g].ViewStateON = FOCGs[g].PrinterStateON = on;
    }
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
