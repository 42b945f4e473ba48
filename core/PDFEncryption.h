// The document's view of its /Encrypt dictionary: crypt filters, the security handler base,
// and the encryption object that takes the password and decrypts objects in place.
//
// Use by the document loader:
//   TPDFEncryption enc;
//   enc.Load(encryptDict, DocumentIdOf(trailer), rawTextOfEncryptDict);
//                                           // never throws; LoadError() tells why it failed
//   if (!enc.SetPassword(password)) ...     // tried as user, then as owner password
//   for every indirect object N G (the /Encrypt dictionary itself is left alone):
//     enc.SelectObj(N, G); enc.Crypt(obj); enc.ReleaseObj();
//   The stream of an object stream is decrypted as its own object; the objects inside it are not.
//   or, for single values: enc.DecryptString(N, G, bytes) / enc.DecryptStreamData(N, G, dict, bytes)
//   enc.Scheme() gives the TEncryptionScheme once a password has been accepted.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/PDFRights.h"
#include "core/SecureWipe.h"
#include "core/uGlobals.h"

namespace vx {

class TPDFObject;
class TPDFDictionary;
class TPDFEncryption;

enum class TEncryptionType : uint16_t { etNone, etUnknown, etRC4, etAES };
enum class TAuthorizationType : uint16_t { atUnknown, atDocOpen, atEFAccess };
enum class TEncryptionScheme : uint16_t {
  esNone = 0, esUnknown = 1, esRC4_40 = 2, esRC4_128 = 3, esAES_128 = 4, esAES_256 = 5
};

// The first string of a trailer's /ID array; "" when there is none.
AnsiString DocumentIdOf(TPDFDictionary* Trailer);

// The integer value of Key at the top level of the first dictionary in Text, exactly as written.
bool ScanDictionaryInteger(std::string_view Text, std::string_view Key, int64_t& Value);

// The scheme of a handler's key type and file-key length in bytes.
TEncryptionScheme EncryptionSchemeOf(TEncryptionType KeyType, int32_t KeyLenBytes);

// One crypt filter: its method, key length, file key and the key of the current object.
class TPDFCryptFilter {
 public:
  // An RC4 filter of the given key length (bits) for /V 1 and 2.
  static std::unique_ptr<TPDFCryptFilter> CreateStandardFilter(TPDFEncryption* Owner, AnsiString Name,
                                                               int32_t KeyLen);
  // The identity filter: data passes unchanged.
  static std::unique_ptr<TPDFCryptFilter> CreateIdentityFilter(TPDFEncryption* Owner, AnsiString Name);
  // A filter from a crypt filter dictionary of /CF.
  TPDFCryptFilter(TPDFEncryption* Owner, AnsiString Name, TPDFDictionary* Dict);
  virtual ~TPDFCryptFilter() = default;
  TPDFCryptFilter(const TPDFCryptFilter&) = delete;
  TPDFCryptFilter& operator=(const TPDFCryptFilter&) = delete;

  // Decrypts with the current object key; never throws. The identity filter returns Data;
  // an unknown method, an empty key or a failure give "".
  virtual AnsiString CryptData(std::string_view Data);

  void SetMasterKey(std::string_view Key) { FMasterKey.Assign(Key); }
  // Stores Key as the object key and returns the key it replaced.
  TSecretString SwapCryptKey(TSecretString Key);
  // MD5 of file key, object and generation number (and "sAlT" for AES), cut to n + 5 bytes
  // (at most 16): the new object key. Returns the key it replaced.
  TSecretString ComputeObjectKey(int32_t ObjNum, int32_t ObjGenNum);
  void ClearCryptKey() { FCryptKey.Clear(); }

  TPDFEncryption* Owner() const { return FOwner; }
  const AnsiString& Name() const { return FName; }
  TEncryptionType KeyType() const { return FKeyType; }
  // As written: bits for /V 1 and 2, the /CF /Length for /V 4 (0 when absent).
  int32_t KeyLen() const { return FKeyLen; }
  bool KeyLenGiven() const { return FKeyLenGiven; }
  TAuthorizationType AuthType() const { return FAuthType; }
  const std::string& MasterKey() const { return FMasterKey.Str(); }
  const std::string& CryptKey() const { return FCryptKey.Str(); }

 private:
  TPDFCryptFilter(TPDFEncryption* Owner, AnsiString Name, TEncryptionType Type, int32_t KeyLen);

  TPDFEncryption* FOwner;
  AnsiString FName;
  TEncryptionType FKeyType = TEncryptionType::etNone;
  int32_t FKeyLen = 0;
  bool FKeyLenGiven = true;
  TAuthorizationType FAuthType = TAuthorizationType::atDocOpen;
  TSecretString FMasterKey;
  TSecretString FCryptKey;
};

// Base of the security handlers.
class TPDFSecurityHandler {
 public:
  explicit TPDFSecurityHandler(TPDFEncryption* Owner);
  virtual ~TPDFSecurityHandler() = default;
  TPDFSecurityHandler(const TPDFSecurityHandler&) = delete;
  TPDFSecurityHandler& operator=(const TPDFSecurityHandler&) = delete;

  virtual TEncryptionType GetEncryptionType() = 0;
  // The file-key length in bytes, -1 when the handler has no key filter.
  virtual int32_t GetEncryptionKLen() = 0;
  virtual TPDFRights GetPermission() = 0;
  virtual std::unique_ptr<TPDFCryptFilter> CreateCryptFilter(AnsiString Name, TPDFDictionary* Dict);
  virtual AnsiString CryptWithObjectKey(TPDFCryptFilter* Filter, std::string_view Data);
  virtual AnsiString CryptWithMasterKey(TPDFCryptFilter* Filter, TPDFObject* Params, std::string_view Data);
  virtual void Load(TPDFDictionary* Dict) = 0;
  virtual bool SetPassword(std::string_view Password) = 0;
  virtual bool SelectObj(int32_t ObjNum, int32_t ObjGenNum);
  virtual void ReleaseObj();
  // False when the metadata stream is stored in the clear (/EncryptMetadata false).
  virtual bool EncryptMetadata() const { return true; }

  TPDFEncryption* Owner() const { return FOwner; }

 protected:
  TPDFEncryption* FOwner;
};

class TPDFEncryption {
 public:
  TPDFEncryption() = default;
  ~TPDFEncryption();
  TPDFEncryption(const TPDFEncryption&) = delete;
  TPDFEncryption& operator=(const TPDFEncryption&) = delete;

  void Clear();
  // Reads the encryption dictionary; DocId is the first string of the trailer's /ID ("" when
  // absent). SourceText, when given, is the dictionary's text in the file: /P is read from it
  // exactly (numbers of the object model are single precision). Never throws: a malformed
  // dictionary leaves no handler (see LoadError).
  void Load(TPDFDictionary* Dict, std::string_view DocId = {}, std::string_view SourceText = {});
  bool FindFilter(std::string_view Name, TPDFCryptFilter*& Filter) const;
  // Tries Password as the user and then as the owner password. The password is not kept.
  bool SetPassword(std::string_view Password);
  bool SelectObj(int32_t ObjNum, int32_t ObjGenNum);
  void ReleaseObj();
  // Wipes the file key and the object key of every filter (nothing decrypts afterwards).
  void WipeKeys();
  // Decrypts every string and stream of an object tree in place, for the selected object.
  void Crypt(TPDFObject* Obj);

  // One value of object N G, without touching the tree (select, decrypt, release).
  AnsiString DecryptString(int32_t ObjNum, int32_t ObjGenNum, std::string_view Data);
  AnsiString DecryptStreamData(int32_t ObjNum, int32_t ObjGenNum, TPDFDictionary* StreamDict,
                               std::string_view Data);

  // esUnknown until a password has been accepted, then the scheme of the handler's key.
  TEncryptionScheme Scheme() const;
  // False when the document keeps its metadata stream in the clear.
  bool EncryptMetadata() const;

  TPDFSecurityHandler* Handler() const { return FHandler.get(); }
  int32_t Version() const { return FVersion; }
  TPDFCryptFilter* StrFilter() const { return FStrF; }
  TPDFCryptFilter* StmFilter() const { return FStmF; }
  TPDFCryptFilter* EFFilter() const { return FEFF; }
  bool Valid() const { return FValid; }
  const std::string& DocId() const { return FDocId; }
  // The string, stream and embedded-file filters that exist, each once.
  std::vector<TPDFCryptFilter*> RoleFilters() const;
  // The filters made from /CF, in dictionary order.
  const std::vector<TPDFCryptFilter*>& Filters() const { return FFilters; }
  // The text of the failure that left Load without a handler ("" otherwise).
  const std::string& LoadError() const { return FLoadError; }
  // The source text handed to Load; empty once Load has returned.
  std::string_view SourceText() const { return FSourceText; }

 private:
  TPDFCryptFilter* AddFilter(std::unique_ptr<TPDFCryptFilter> Filter, bool FromCF);
  void CryptTree(TPDFObject* Obj, int Depth);
  AnsiString CryptStreamData(TPDFDictionary* Dict, std::string_view Data, bool& Keep);
  AnsiString CryptWithNamedFilter(TPDFCryptFilter* Filter, TPDFObject* Params, std::string_view Data);

  std::unique_ptr<TPDFSecurityHandler> FHandler;
  std::vector<std::unique_ptr<TPDFCryptFilter>> FDependency;  // owns every filter made
  std::vector<TPDFCryptFilter*> FFilters;                     // the /CF filters
  int32_t FVersion = 0;
  TPDFCryptFilter* FStrF = nullptr;
  TPDFCryptFilter* FStmF = nullptr;
  TPDFCryptFilter* FEFF = nullptr;
  bool FValid = false;
  std::string FDocId;
  std::string FLoadError;
  std::string_view FSourceText;
  const TPDFObject* FEncryptDict = nullptr;  // never decrypted
  int32_t FSelNum = 0, FSelGen = 0;  // the selected object
  bool FSelected = false;
};

}  // namespace vx
