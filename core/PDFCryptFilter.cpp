// Crypt filters: method, key length, file key and per-object key.
#include "core/AsciiText.h"
#include "core/Numbers.h"
#include "core/PDFEncryption.h"
#include "core/uEncryption.h"
#include "core/uPDFParser.h"

namespace vx {

TPDFCryptFilter::TPDFCryptFilter(TPDFEncryption* owner, AnsiString name, TEncryptionType type,
                                 int32_t keyLen)
    : FOwner(owner), FName(std::move(name)), FKeyType(type), FKeyLen(keyLen) {
  if (owner == nullptr) throw Exception("Invalid argument: owner cannot be null");
}

std::unique_ptr<TPDFCryptFilter> TPDFCryptFilter::CreateStandardFilter(TPDFEncryption* owner,
                                                                       AnsiString name, int32_t keyLen) {
  return std::unique_ptr<TPDFCryptFilter>(
      new TPDFCryptFilter(owner, std::move(name), TEncryptionType::etRC4, keyLen));
}

std::unique_ptr<TPDFCryptFilter> TPDFCryptFilter::CreateIdentityFilter(TPDFEncryption* owner,
                                                                       AnsiString name) {
  return std::unique_ptr<TPDFCryptFilter>(
      new TPDFCryptFilter(owner, std::move(name), TEncryptionType::etNone, 0));
}

TPDFCryptFilter::TPDFCryptFilter(TPDFEncryption* owner, AnsiString name, TPDFDictionary* dict)
    : FOwner(owner), FName(std::move(name)) {
  if (owner == nullptr) throw Exception("Invalid argument: owner cannot be null");
  if (dict == nullptr) throw Exception("Invalid argument: dictionary cannot be null");
  const AnsiString cfm = dict->FindValueByKeyNameStr("CFM", true, "None");
  if (SameTextAscii(cfm, "None"))
    FKeyType = TEncryptionType::etNone;
  else if (SameTextAscii(cfm, "V2"))
    FKeyType = TEncryptionType::etRC4;
  else if (SameTextAscii(cfm, "AESV2") || (SameTextAscii(cfm, "AESV3") && owner->Version() >= 5))
    FKeyType = TEncryptionType::etAES;
  else
    FKeyType = TEncryptionType::etUnknown;
  TPDFObject* len = dict->FindValueByKeyName("Length", true);
  FKeyLenGiven = IsNumeric(len);
  FKeyLen = FKeyLenGiven ? RoundToInt(len->NumValue()) : 0;
  FAuthType = dict->FindValueByKeyNameStr("AuthEvent", true, "DocOpen") == "EFOpen"
                  ? TAuthorizationType::atEFAccess
                  : TAuthorizationType::atDocOpen;
}

AnsiString TPDFCryptFilter::CryptData(std::string_view data) {
  if (FKeyType == TEncryptionType::etNone) return AnsiString(data);
  if (FCryptKey.Empty() || FKeyType == TEncryptionType::etUnknown) return {};
  try {
    if (FKeyType == TEncryptionType::etRC4) return RC4Crypt(FCryptKey.View(), data);
    return AESDecryptString(FCryptKey.View(), data);
  } catch (...) {
    return {};
  }
}

TSecretString TPDFCryptFilter::SwapCryptKey(TSecretString key) {
  std::swap(key, FCryptKey);
  return key;
}

TSecretString TPDFCryptFilter::ComputeObjectKey(int32_t objNum, int32_t objGenNum) {
  // Without a file key there is no object key: decryption then gives "".
  if (FMasterKey.Empty()) return SwapCryptKey(TSecretString());
  // 256-bit keys (/V 5) decrypt every object with the file key itself.
  if (FOwner->Version() >= 5) return SwapCryptKey(FMasterKey);
  std::string buf;
  buf.reserve(FMasterKey.Size() + 9);
  buf.append(FMasterKey.View());
  const uint32_t n = uint32_t(objNum), g = uint32_t(objGenNum);
  buf.push_back(char(n));
  buf.push_back(char(n >> 8));
  buf.push_back(char(n >> 16));
  buf.push_back(char(g));
  buf.push_back(char(g >> 8));
  if (FKeyType == TEncryptionType::etAES) buf.append("sAlT");
  TMD5Digest d;
  MD5OfString(buf, d);
  SecureWipe(buf);
  const size_t len = std::min<size_t>(FMasterKey.Size() + 5, 16);
  TSecretString key(std::string(reinterpret_cast<const char*>(d.data()), len));
  SecureWipe(d.data(), d.size());
  return SwapCryptKey(std::move(key));
}

}  // namespace vx
