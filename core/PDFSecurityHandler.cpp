// Base of the security handlers: filter creation and decryption with object or file key.
#include "core/PDFEncryption.h"
#include "core/uPDFParser.h"

namespace vx {

TPDFSecurityHandler::TPDFSecurityHandler(TPDFEncryption* owner) : FOwner(owner) {
  if (owner == nullptr) throw Exception("Invalid argument: \"Encryption\" cannot be null");
}

std::unique_ptr<TPDFCryptFilter> TPDFSecurityHandler::CreateCryptFilter(AnsiString name,
                                                                        TPDFDictionary* dict) {
  return std::make_unique<TPDFCryptFilter>(FOwner, std::move(name), dict);
}

AnsiString TPDFSecurityHandler::CryptWithObjectKey(TPDFCryptFilter* filter, std::string_view data) {
  return filter ? filter->CryptData(data) : AnsiString();
}

AnsiString TPDFSecurityHandler::CryptWithMasterKey(TPDFCryptFilter* filter, TPDFObject* /*params*/,
                                                   std::string_view data) {
  if (filter == nullptr) return {};
  TSecretString previous = filter->SwapCryptKey(TSecretString(filter->MasterKey()));
  AnsiString out = filter->CryptData(data);  // never throws
  filter->SwapCryptKey(std::move(previous));
  return out;
}

bool TPDFSecurityHandler::SelectObj(int32_t objNum, int32_t objGenNum) {
  for (TPDFCryptFilter* f : FOwner->RoleFilters()) f->ComputeObjectKey(objNum, objGenNum);
  return FOwner->StrFilter() != nullptr && FOwner->StmFilter() != nullptr;
}

void TPDFSecurityHandler::ReleaseObj() {
  for (TPDFCryptFilter* f : FOwner->RoleFilters()) f->ClearCryptKey();
}

}  // namespace vx
