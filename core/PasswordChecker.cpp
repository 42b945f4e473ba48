// Password checks and file-key derivation of the standard security handler.
#include <algorithm>

#include "core/uEncryption.h"
#include "core/uPDFEncryptionStdHandler.h"

namespace vx {
namespace {

constexpr char kPadding[33] =
    "\x28\xBF\x4E\x5E\x4E\x75\x8A\x41\x64\x00\x4E\x56\xFF\xFA\x01\x08"
    "\x2E\x2E\x00\xB6\xD0\x68\x3E\x80\x2F\x0C\xA9\xFE\x64\x53\x69\x7A";

// The password cut or filled to 32 bytes with the padding string.
TSecretString PadPassword(std::string_view pw) {
  std::string s;
  s.reserve(32);
  s.append(pw.substr(0, 32));
  s.append(kPadding, 32 - s.size());
  return TSecretString(std::move(s));
}

TSecretString Md5(std::string_view s) {
  TMD5Digest d;
  MD5OfString(s, d);
  TSecretString r(MD5DigestToString(d));
  SecureWipe(d.data(), d.size());
  return r;
}

TSecretString XorKey(std::string_view key, uint8_t i) {
  std::string k(key);
  for (char& c : k) c = char(uint8_t(c) ^ i);
  return TSecretString(std::move(k));
}

}  // namespace

std::string_view PasswordPadding() { return std::string_view(kPadding, 32); }

TPDFRights PdfPermissionsToRights(int32_t p) {
  struct Bit { uint32_t mask; TPDFPermission right; };
  static constexpr Bit kBits[] = {
      {4, TPDFPermission::rgCanPrint},         {8, TPDFPermission::rgCanChange},
      {16, TPDFPermission::rgCanCopy},         {32, TPDFPermission::rgCanAddNotes},
      {256, TPDFPermission::rgCanFillFields},  {512, TPDFPermission::rgCanCopyAccess},
      {1024, TPDFPermission::rgCanAssemble},   {2048, TPDFPermission::rgCanPrintFull},
  };
  TPDFRights r;
  for (const auto& b : kBits)
    if (uint32_t(p) & b.mask) r.Include(b.right);
  return r;
}

void RemovePasswordPadding(std::string& value, std::string_view padding) {
  const size_t most = std::min({value.size(), padding.size(), size_t(32)});
  for (size_t p = 1; p <= most; ++p)
    if (std::string_view(value).substr(value.size() - p) == padding.substr(0, p)) {
      value.resize(value.size() - p);
      return;
    }
}

int32_t CryptFilterKeyBytes(int32_t length, bool given) {
  int32_t bytes = !given ? 16 : length >= 40 ? length / 8 : length;
  return std::clamp(bytes, 5, 16);
}

TPasswordChecker::TPasswordChecker(int32_t revision, AnsiString userKey, AnsiString ownerKey,
                                   int32_t permission, bool cryptMTDT, AnsiString docId,
                                   TEncryptionType keyType, int32_t keyLen)
    : FRevision(revision), FUserKey(std::move(userKey)), FOwnerKey(std::move(ownerKey)),
      FPermission(permission), FCryptMTDT(cryptMTDT), FDocId(std::move(docId)),
      FKeyType(keyType), FKeyLen(keyLen) {}

TPasswordChecker::TPasswordChecker(TPDFStandardSecurityHandler* handler) {
  if (handler == nullptr) throw Exception("Invalid argument: encryption handler cannot be null");
  TPDFCryptFilter* stdcf = handler->StdFilter();
  if (stdcf == nullptr) throw Exception("Invalid argument: encryption handler not initialized");
  FRevision = handler->Revision();
  FUserKey = handler->UserKey();
  FOwnerKey = handler->OwnerKey();
  FPermission = handler->PermissionKey();
  FUserEncKey = handler->UserEncKey();
  FOwnerEncKey = handler->OwnerEncKey();
  FCryptMTDT = handler->EncryptMetadata();
  TPDFEncryption* enc = handler->Owner();
  FDocId = enc->DocId();
  FKeyType = stdcf->KeyType();
  FKeyLen = enc->Version() < 4 ? stdcf->KeyLen() / 8
                               : CryptFilterKeyBytes(stdcf->KeyLen(), stdcf->KeyLenGiven());
}

TSecretString TPasswordChecker::ComputeEncryptionKey(std::string_view password) const {
  std::string buf;
  buf.reserve(32 + FOwnerKey.size() + 4 + FDocId.size() + 4);
  buf.append(PadPassword(password).View());
  buf.append(FOwnerKey);
  for (int i = 0; i < 4; ++i) buf.push_back(char(uint32_t(FPermission) >> (8 * i)));
  buf.append(FDocId);
  if (FRevision >= 4 && !FCryptMTDT) buf.append("\xFF\xFF\xFF\xFF");
  TSecretString h = Md5(buf);
  SecureWipe(buf);
  if (FRevision < 3) return TSecretString(h.Str().substr(0, 5));
  const size_t n = size_t(std::clamp(FKeyLen, 0, 16));
  for (int i = 0; i < 50; ++i) h = Md5(h.View().substr(0, n));
  return TSecretString(h.Str().substr(0, n));
}

AnsiString TPasswordChecker::ComputeUserKey(std::string_view key) const {
  AnsiString u;
  if (FRevision < 3) {
    u = RC4Crypt(key, PasswordPadding());
  } else {
    std::string seed(PasswordPadding());
    seed.append(FDocId);
    u = RC4Crypt(key, Md5(seed).View());
    for (uint8_t i = 1; i <= 19; ++i) u = RC4Crypt(XorKey(key, i).View(), u);
  }
  u.append(16, '\0');
  return u;
}

void TPasswordChecker::SetWrappedKeys(AnsiString userEncKey, AnsiString ownerEncKey) {
  FUserEncKey = std::move(userEncKey);
  FOwnerEncKey = std::move(ownerEncKey);
}

bool TPasswordChecker::AuthenticateUserPassword(std::string_view password) {
  if (FRevision < 2) return false;
  if (FRevision >= 5) {
    TSecretString key = AES256UserFileKey(FRevision, password, FUserKey, FUserEncKey);
    if (key.Empty()) return false;
    FMasterKey = std::move(key);
    FUserPassword.Assign(password);
    FOwnerPassword.Clear();
    return true;
  }
  TSecretString key = ComputeEncryptionKey(password);
  const AnsiString u = ComputeUserKey(key.View());
  if (FUserKey.size() < 16 || u.compare(0, 16, FUserKey, 0, 16) != 0) return false;
  FMasterKey = std::move(key);
  FUserPassword.Assign(password);
  FOwnerPassword.Clear();
  return true;
}

bool TPasswordChecker::AuthenticateOwnerPassword(std::string_view password) {
  if (FRevision < 2) return false;
  if (FRevision >= 5) {
    TSecretString key = AES256OwnerFileKey(FRevision, password, FOwnerKey, FUserKey, FOwnerEncKey);
    if (key.Empty()) return false;
    FMasterKey = std::move(key);
    FUserPassword.Clear();
    FOwnerPassword.Assign(password);
    return true;
  }
  TSecretString k = Md5(PadPassword(password).View());
  if (FRevision >= 3)
    for (int i = 0; i < 50; ++i) k = Md5(k.View());
  const size_t n = FRevision >= 3 ? size_t(std::clamp(FKeyLen, 0, 16)) : 5;
  TSecretString key(k.Str().substr(0, n));
  std::string user;
  if (FRevision < 3) {
    user = RC4Crypt(key.View(), FOwnerKey);
  } else {
    user = FOwnerKey;
    for (int i = 19; i >= 0; --i) {
      std::string next = RC4Crypt(XorKey(key.View(), uint8_t(i)).View(), user);
      SecureWipe(user);
      user = std::move(next);
    }
  }
  RemovePasswordPadding(user, PasswordPadding());
  TSecretString recovered(std::move(user));
  if (!AuthenticateUserPassword(recovered.View())) return false;
  FOwnerPassword.Assign(password);
  return true;
}

bool TPasswordChecker::CheckPassword(std::string_view password) {
  FAcceptedAsOwner = false;
  if (AuthenticateUserPassword(password)) return true;
  FAcceptedAsOwner = AuthenticateOwnerPassword(password);
  return FAcceptedAsOwner;
}

}  // namespace vx
