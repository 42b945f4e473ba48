// The password-based standard security handler (revisions 2 to 4: RC4 40 to 128 bits, AES 128;
// revisions 5 and 6: AES 256).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/PDFEncryption.h"
#include "core/PDFRights.h"
#include "core/SecureWipe.h"

namespace vx {

class TPDFStandardSecurityHandler : public TPDFSecurityHandler {
 public:
  explicit TPDFStandardSecurityHandler(TPDFEncryption* Owner);

  void Clear();

  TEncryptionType GetEncryptionType() override;
  int32_t GetEncryptionKLen() override;
  TPDFRights GetPermission() override { return FPdfPermission; }
  // Reads /R, /O, /U, /P and /EncryptMetadata; throws vx::Exception on a malformed dictionary.
  void Load(TPDFDictionary* Dict) override;
  bool SetPassword(std::string_view Password) override;
  bool SelectObj(int32_t ObjNum, int32_t ObjGenNum) override;
  void ReleaseObj() override;
  bool EncryptMetadata() const override { return FCryptMTDT; }

  TPDFDictionary* Dict() const { return FDict; }
  int32_t Revision() const { return FRevision; }
  const AnsiString& UserKey() const { return FUserKey; }
  const AnsiString& OwnerKey() const { return FOwnerKey; }
  // /UE and /OE: the file key wrapped by the user and owner passwords (revisions 5 and 6).
  const AnsiString& UserEncKey() const { return FUserEncKey; }
  const AnsiString& OwnerEncKey() const { return FOwnerEncKey; }
  int32_t PermissionKey() const { return FPermission; }
  TPDFCryptFilter* StdFilter() const { return FStdCF; }

 private:
  TPDFDictionary* FDict = nullptr;
  int32_t FRevision = 0;
  AnsiString FUserKey;
  AnsiString FOwnerKey;
  AnsiString FUserEncKey;
  AnsiString FOwnerEncKey;
  int32_t FPermission = 0;
  bool FCryptMTDT = true;
  TPDFCryptFilter* FStdCF = nullptr;
  // The filter that checks the password when /CF defines none and strings and streams are
  // stored as they are (Identity): 128-bit, as /V 4 keys are.
  std::unique_ptr<TPDFCryptFilter> FIdentityKeyCF;
  TPDFRights FPdfPermission;
};

// One password check against the values of a standard encryption dictionary.
class TPasswordChecker {
 public:
  // Throws "Invalid argument: encryption handler cannot be null" / "... not initialized".
  explicit TPasswordChecker(TPDFStandardSecurityHandler* Handler);
  // KeyLen is the file-key length in bytes.
  TPasswordChecker(int32_t Revision, AnsiString UserKey, AnsiString OwnerKey, int32_t Permission,
                   bool CryptMTDT, AnsiString DocId, TEncryptionType KeyType, int32_t KeyLen);

  // The user check, then the owner check. Throws when the key cannot be used (empty key).
  bool CheckPassword(std::string_view Password);
  bool AuthenticateUserPassword(std::string_view Password);
  bool AuthenticateOwnerPassword(std::string_view Password);

  // The file key derived from a password (the key algorithm of the standard handler).
  TSecretString ComputeEncryptionKey(std::string_view Password) const;
  // The first 32 bytes of /U that a file key produces (16 significant, 16 zero).
  AnsiString ComputeUserKey(std::string_view Key) const;

  const std::string& MasterKey() const { return FMasterKey.Str(); }
  const std::string& OwnerPassword() const { return FOwnerPassword.Str(); }
  const std::string& UserPassword() const { return FUserPassword.Str(); }
  bool AcceptedAsOwner() const { return FAcceptedAsOwner; }
  // /UE and /OE for revisions 5 and 6.
  void SetWrappedKeys(AnsiString UserEncKey, AnsiString OwnerEncKey);
  int32_t KeyLen() const { return FKeyLen; }

 private:
  int32_t FRevision = 0;
  AnsiString FUserKey;
  AnsiString FOwnerKey;
  AnsiString FUserEncKey;
  AnsiString FOwnerEncKey;
  int32_t FPermission = 0;
  bool FCryptMTDT = true;
  AnsiString FDocId;
  TEncryptionType FKeyType = TEncryptionType::etUnknown;
  int32_t FKeyLen = 0;
  TSecretString FMasterKey;
  TSecretString FOwnerPassword;
  TSecretString FUserPassword;
  bool FAcceptedAsOwner = false;
};

// The 32-byte password padding string of the standard handler.
std::string_view PasswordPadding();
// The rights of a user password from the /P bits.
TPDFRights PdfPermissionsToRights(int32_t P);
// Cuts the trailing first p bytes of Padding (1 <= p <= 32) from Value when it ends with them.
void RemovePasswordPadding(std::string& Value, std::string_view Padding);
// The file-key length in bytes of a /V 4 crypt filter: an absent /Length is 128 bits, 40 or
// more counts in bits, less in bytes; the result lies in 5..16.
int32_t CryptFilterKeyBytes(int32_t Length, bool Given);


// The 32-byte hash of a password with an 8-byte salt and the 48 bytes of /U for owner checks
// (empty for user checks): SHA-256 for revision 5, the iterated SHA-2 hash for revision 6.
// The password counts up to its first 127 bytes.
TSecretString AES256PasswordHash(int32_t Revision, std::string_view Password, std::string_view Salt,
                                 std::string_view UserData);
// The 32-byte file key when Password is the user (against /U, unwrapping /UE) or the owner
// password (against /O and /U, unwrapping /OE); empty otherwise.
TSecretString AES256UserFileKey(int32_t Revision, std::string_view Password, std::string_view U,
                                std::string_view UE);
TSecretString AES256OwnerFileKey(int32_t Revision, std::string_view Password, std::string_view O,
                                 std::string_view U, std::string_view OE);

}  // namespace vx
