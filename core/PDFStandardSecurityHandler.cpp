// The standard security handler: reads its dictionary entries, accepts a password and keys
// the crypt filters.
#include <cmath>

#include "core/Numbers.h"
#include "core/uPDFEncryptionStdHandler.h"
#include "core/uPDFParser.h"

namespace vx {
namespace {

// /P as a signed 32-bit value: exactly from the source text when the number is too large for
// single precision, otherwise from the number object.
int32_t ReadPermission(const TPDFObject* p, std::string_view sourceText) {
  const float v = p->NumValue();
  int64_t exact;
  if (std::fabs(v) >= 16777216.0f && ScanDictionaryInteger(sourceText, "P", exact))
    return int32_t(uint32_t(uint64_t(exact)));
  return int32_t(uint32_t(uint64_t(RoundToInt64(v))));
}

bool IsKeyedFilter(const TPDFCryptFilter* f) {
  return f->KeyType() == TEncryptionType::etRC4 || f->KeyType() == TEncryptionType::etAES;
}

}  // namespace

TPDFStandardSecurityHandler::TPDFStandardSecurityHandler(TPDFEncryption* owner)
    : TPDFSecurityHandler(owner) {
  Clear();
}

void TPDFStandardSecurityHandler::Clear() {
  FDict = nullptr;
  FRevision = 0;
  FUserKey.clear();
  FOwnerKey.clear();
  FUserEncKey.clear();
  FOwnerEncKey.clear();
  FPermission = 0;
  FCryptMTDT = true;
  FStdCF = nullptr;
  FIdentityKeyCF.reset();
  FPdfPermission = TPDFRights();
}

void TPDFStandardSecurityHandler::Load(TPDFDictionary* dict) {
  Clear();
  FDict = dict;
  if (dict == nullptr) throw Exception("Invalid security descriptor: revision number is missing");
  TPDFObject* r = dict->FindValueByKeyName("R", true);
  if (!IsNumeric(r)) throw Exception("Invalid security descriptor: revision number is missing");
  FRevision = RoundToInt(r->NumValue());
  TPDFObject* o = dict->FindValueByKeyName("O", true);
  if (!IsString(o)) throw Exception("Invalid security descriptor: owner key is missing");
  TPDFObject* u = dict->FindValueByKeyName("U", true);
  if (!IsString(u)) throw Exception("Invalid security descriptor: user key is missing");
  FOwnerKey = o->StrValue();
  FUserKey = u->StrValue();
  if (TPDFObject* ue = dict->FindValueByKeyName("UE", true); IsString(ue)) FUserEncKey = ue->StrValue();
  if (TPDFObject* oe = dict->FindValueByKeyName("OE", true); IsString(oe)) FOwnerEncKey = oe->StrValue();
  TPDFObject* p = dict->FindValueByKeyName("P", true);
  if (!IsNumeric(p)) throw Exception("Invalid security descriptor: permission key is missing");
  FPermission = ReadPermission(p, FOwner->SourceText());
  TPDFObject* em = dict->FindValueByKeyName("EncryptMetadata", true);
  if (IsBoolean(em)) FCryptMTDT = em->BoolValue();
  if (FRevision < 2) throw Exception("Invalid security descriptor: revision number not supported");
  if (FRevision < 4) {
    FStdCF = FOwner->StrFilter();
  } else {
    TPDFCryptFilter* f = nullptr;
    FStdCF = FOwner->FindFilter("StdCF", f) ? f : nullptr;
    const TPDFCryptFilter* str = FOwner->StrFilter();
    const TPDFCryptFilter* stm = FOwner->StmFilter();
    if (!FStdCF && str && stm && str->KeyType() == TEncryptionType::etNone &&
        stm->KeyType() == TEncryptionType::etNone) {
      FIdentityKeyCF = TPDFCryptFilter::CreateStandardFilter(FOwner, "", 128);
      FStdCF = FIdentityKeyCF.get();
    }
  }
  if (FStdCF) FStdCF->SetMasterKey({});
}

bool TPDFStandardSecurityHandler::SetPassword(std::string_view password) {
  if (FDict == nullptr || FStdCF == nullptr) return false;
  FPdfPermission = TPDFRights();
  // Every keyed filter of the document shares the file key.
  auto setKey = [this](std::string_view key) {
    FStdCF->SetMasterKey(key);
    for (TPDFCryptFilter* f : FOwner->Filters())
      if (f != FStdCF && IsKeyedFilter(f)) f->SetMasterKey(key);
  };
  setKey({});
  if (FRevision < 2) return false;
  try {
    TPasswordChecker checker(this);
    if (!checker.CheckPassword(password)) return false;
    if (checker.MasterKey().empty()) throw Exception("empty file key");
    FPdfPermission = checker.AcceptedAsOwner() ? TPDFRights::All() : PdfPermissionsToRights(FPermission);
    setKey(checker.MasterKey());
    return true;
  } catch (...) {
    setKey({});
    FPdfPermission = TPDFRights();
    return false;
  }
}

bool TPDFStandardSecurityHandler::SelectObj(int32_t objNum, int32_t objGenNum) {
  if (FStdCF == nullptr) return false;
  FStdCF->ComputeObjectKey(objNum, objGenNum);
  // A string or stream filter other than StdCF gets its object key from the same file key.
  for (TPDFCryptFilter* f : FOwner->RoleFilters())
    if (f != FStdCF && IsKeyedFilter(f)) f->ComputeObjectKey(objNum, objGenNum);
  return true;
}

void TPDFStandardSecurityHandler::ReleaseObj() {
  if (FStdCF) FStdCF->ClearCryptKey();
  for (TPDFCryptFilter* f : FOwner->RoleFilters()) f->ClearCryptKey();
}

TEncryptionType TPDFStandardSecurityHandler::GetEncryptionType() {
  if (FStdCF == nullptr || FStdCF->MasterKey().empty()) return TEncryptionType::etUnknown;
  return FStdCF->KeyType();
}

int32_t TPDFStandardSecurityHandler::GetEncryptionKLen() {
  if (FStdCF == nullptr) return -1;
  return int32_t(FStdCF->MasterKey().size());
}

}  // namespace vx
