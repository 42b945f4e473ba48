// The encryption object: reads /Encrypt, builds the crypt filters and the security handler,
// takes the password and decrypts object trees in place.
#include "core/PDFEncryption.h"

#include <algorithm>

#include "core/AsciiText.h"
#include "core/uPDFEncryptionStdHandler.h"
#include "core/uPDFParser.h"

namespace vx {
namespace {

// Nesting that Crypt follows; the parser builds nothing deeper.
constexpr int kMaxCryptDepth = TPDFDocument::kMaxParseDepth + 8;

}  // namespace

AnsiString DocumentIdOf(TPDFDictionary* trailer) {
  if (trailer == nullptr) return {};
  TPDFArray* ids = AsArray(trailer->FindValueByKeyName("ID", true));
  TPDFObject* first = ids ? Dereference(ids->GetArrayItem(0)) : nullptr;
  return IsString(first) ? first->StrValue() : AnsiString();
}

TEncryptionScheme EncryptionSchemeOf(TEncryptionType type, int32_t keyLenBytes) {
  switch (type) {
    case TEncryptionType::etNone: return TEncryptionScheme::esNone;
    case TEncryptionType::etRC4:
      return keyLenBytes > 5 ? TEncryptionScheme::esRC4_128 : TEncryptionScheme::esRC4_40;
    case TEncryptionType::etAES:
      return keyLenBytes > 16 ? TEncryptionScheme::esAES_256 : TEncryptionScheme::esAES_128;
    default: return TEncryptionScheme::esUnknown;
  }
}

TPDFEncryption::~TPDFEncryption() { Clear(); }

void TPDFEncryption::Clear() {
  FHandler.reset();
  FValid = false;
  FVersion = 0;
  FStrF = FStmF = FEFF = nullptr;
  FFilters.clear();
  FDependency.clear();  // the filters wipe their keys
  FDocId.clear();
  FLoadError.clear();
  FEncryptDict = nullptr;
  FSelected = false;
}

TPDFCryptFilter* TPDFEncryption::AddFilter(std::unique_ptr<TPDFCryptFilter> filter, bool fromCF) {
  TPDFCryptFilter* f = filter.get();
  FDependency.push_back(std::move(filter));
  if (fromCF) FFilters.push_back(f);
  return f;
}

void TPDFEncryption::Load(TPDFDictionary* dict, std::string_view docId, std::string_view sourceText) {
  Clear();
  FSourceText = sourceText;
  try {
    if (dict == nullptr) throw Exception("Invalid argument: dictionary cannot be null");
    FDocId.assign(docId);
    FEncryptDict = dict;
    FVersion = dict->FindValueByKeyNameInt("V", true, 0);
    const AnsiString name = dict->FindValueByKeyNameStr("Filter", true, "");
    if (name.empty()) throw Exception("Security handler name undefined");
    if (!SameTextAscii(name, "Standard"))
      throw Exception("Security handler not supported: \"" + name + "\"");
    FHandler = std::make_unique<TPDFStandardSecurityHandler>(this);
    switch (FVersion) {
      case 1:
        FStrF = FStmF = FEFF = AddFilter(TPDFCryptFilter::CreateStandardFilter(this, "V2-RC4-40", 40), false);
        break;
      case 2: {
        const int32_t len = dict->FindValueByKeyNameInt("Length", true, 40);
        FStrF = FStmF = FEFF = AddFilter(TPDFCryptFilter::CreateStandardFilter(this, "V3-RC4", len), false);
        break;
      }
      case 4:
      case 5: {
        // /V 5 is the 256-bit AES layout of revisions 5 and 6; other revisions get no filters.
        if (FVersion == 5 && dict->FindValueByKeyNameInt("R", true, 0) < 5) break;
        // Identity needs no /CF entry: without /CF only Identity filters are found.
        AddFilter(TPDFCryptFilter::CreateIdentityFilter(this, "Identity"), false);
        if (TPDFDictionary* cf = AsDictionary(dict->FindValueByKeyName("CF", true))) {
          for (const TPDFEntry& e : cf->Entries) {
            TPDFDictionary* fd = AsDictionary(Dereference(e.Value));
            if (!IsName(e.Key) || fd == nullptr) continue;
            AddFilter(FHandler->CreateCryptFilter(e.Key->StrValue(), fd), true);
          }
        }
        FindFilter(dict->FindValueByKeyNameStr("StrF", true, "Identity"), FStrF);
        FindFilter(dict->FindValueByKeyNameStr("StmF", true, "Identity"), FStmF);
        FindFilter(dict->FindValueByKeyNameStr("EFF", true, FStmF ? FStmF->Name() : AnsiString("Identity")),
                   FEFF);
        break;
      }
      default:  // /V 3 and others are not supported: no filters
        break;
    }
    FHandler->Load(dict);
  } catch (const std::exception& e) {
    std::string msg = e.what();
    Clear();
    FLoadError = std::move(msg);
  } catch (...) {
    Clear();
    FLoadError = "Invalid security descriptor";
  }
  FSourceText = {};
}

bool TPDFEncryption::FindFilter(std::string_view name, TPDFCryptFilter*& filter) const {
  if (name.empty()) return false;
  for (const auto& f : FDependency)
    if (SameTextAscii(f->Name(), name)) {
      filter = f.get();
      return true;
    }
  return false;
}

std::vector<TPDFCryptFilter*> TPDFEncryption::RoleFilters() const {
  std::vector<TPDFCryptFilter*> out;
  for (TPDFCryptFilter* f : {FStrF, FStmF, FEFF})
    if (f && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}

bool TPDFEncryption::SetPassword(std::string_view password) {
  FValid = false;
  if (FHandler && FHandler->SetPassword(password) && FStrF && FStmF) FValid = true;
  return FValid;
}

bool TPDFEncryption::SelectObj(int32_t objNum, int32_t objGenNum) {
  if (!FHandler) return false;
  FSelNum = objNum;
  FSelGen = objGenNum;
  FSelected = true;
  return FHandler->SelectObj(objNum, objGenNum) && FValid;
}

void TPDFEncryption::ReleaseObj() {
  if (FHandler) FHandler->ReleaseObj();
  FSelected = false;
}

void TPDFEncryption::WipeKeys() {
  for (auto& f : FDependency) {
    f->SetMasterKey({});
    f->ClearCryptKey();
  }
}

void TPDFEncryption::Crypt(TPDFObject* obj) { CryptTree(obj, 0); }

void TPDFEncryption::CryptTree(TPDFObject* obj, int depth) {
  if (obj == nullptr || obj == FEncryptDict || depth > kMaxCryptDepth) return;
  if (TPDFDictionary* d = AsDictionary(obj)) {
    for (const TPDFEntry& e : d->Entries) CryptTree(e.Value, depth + 1);
    d->ClearCache();
  } else if (TPDFArray* a = AsArray(obj)) {
    for (int32_t i = 0; i < a->ItemCount(); ++i) CryptTree(a->GetArrayItem(i), depth + 1);
    a->ClearCache();
  } else if (TPDFStream* s = AsStream(obj)) {
    CryptTree(s->Dictionary(), depth + 1);
    bool keep = false;
    AnsiString data = CryptStreamData(s->Dictionary(), s->StrValue(), keep);
    if (!keep) s->SetValue(std::move(data));
  } else if (IsString(obj)) {
    obj->SetStrValue(FHandler ? FHandler->CryptWithObjectKey(FStrF, obj->StrValue()) : AnsiString());
  }
}

AnsiString TPDFEncryption::CryptStreamData(TPDFDictionary* dict, std::string_view data, bool& keep) {
  keep = false;
  if (!FHandler) return {};
  if (dict == nullptr) return FHandler->CryptWithObjectKey(FStmF, data);
  // A crypt filter first in the filter chain names the filter that decrypts the data.
  TPDFObject* filter = dict->FindValueByKeyName("Filter", true);
  bool viaCrypt = false;
  TPDFObject* params = nullptr;
  if (TPDFArray* chain = AsArray(filter)) {
    TPDFObject* first = Dereference(chain->GetArrayItem(0));
    viaCrypt = IsName(first) && first->StrValue() == "Crypt";
    TPDFArray* dp = AsArray(dict->FindValueByKeyName("DecodeParms", true));
    if (viaCrypt && dp && dp->ItemCount() > 0) params = Dereference(dp->GetArrayItem(0));
  } else if (IsName(filter) && filter->StrValue() == "Crypt") {
    viaCrypt = true;
    params = dict->FindValueByKeyName("DecodeParms", true);
    if (TPDFArray* dp = AsArray(params)) params = Dereference(dp->GetArrayItem(0));
  }
  if (viaCrypt) {
    AnsiString name = "Identity";
    if (params) {
      TPDFDictionary* pd = AsDictionary(params);
      name = pd && pd->FindValueByKeyNameStr("Type", true, "CryptFilterDecodeParms") == "CryptFilterDecodeParms"
                 ? pd->FindValueByKeyNameStr("Name", true, "Identity")
                 : AnsiString();
    }
    TPDFCryptFilter* f = nullptr;
    FindFilter(name, f);
    return CryptWithNamedFilter(f, params, data);
  }
  const AnsiString type = dict->DictType();
  // Cross-reference streams are never encrypted; nor is metadata under /EncryptMetadata false.
  if (type == "XRef" || (type == "Metadata" && !FHandler->EncryptMetadata())) {
    keep = true;
    return {};
  }
  return FHandler->CryptWithObjectKey(type == "EmbeddedFile" ? FEFF : FStmF, data);
}

AnsiString TPDFEncryption::CryptWithNamedFilter(TPDFCryptFilter* filter, TPDFObject* params,
                                                std::string_view data) {
  if (filter == nullptr) return {};
  if (filter->KeyType() == TEncryptionType::etNone || !FSelected)
    return FHandler->CryptWithMasterKey(filter, params, data);
  // Named filters decrypt with the key of the selected object, like the string and stream filters.
  TSecretString previous = filter->ComputeObjectKey(FSelNum, FSelGen);
  AnsiString out = filter->CryptData(data);
  filter->SwapCryptKey(std::move(previous));
  return out;
}

AnsiString TPDFEncryption::DecryptString(int32_t objNum, int32_t objGenNum, std::string_view data) {
  SelectObj(objNum, objGenNum);
  AnsiString out = FHandler ? FHandler->CryptWithObjectKey(FStrF, data) : AnsiString();
  ReleaseObj();
  return out;
}

AnsiString TPDFEncryption::DecryptStreamData(int32_t objNum, int32_t objGenNum, TPDFDictionary* streamDict,
                                             std::string_view data) {
  SelectObj(objNum, objGenNum);
  bool keep = false;
  AnsiString out = CryptStreamData(streamDict, data, keep);
  ReleaseObj();
  return keep ? AnsiString(data) : out;
}

TEncryptionScheme TPDFEncryption::Scheme() const {
  if (!FValid || !FHandler) return TEncryptionScheme::esUnknown;
  return EncryptionSchemeOf(FHandler->GetEncryptionType(), FHandler->GetEncryptionKLen());
}

bool TPDFEncryption::EncryptMetadata() const { return FHandler ? FHandler->EncryptMetadata() : true; }

}  // namespace vx
