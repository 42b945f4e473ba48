// Encryption dictionaries of known documents (made with qpdf 11, user "user", owner "owner",
// /P -4 unless said, document ID 31415926535897932384626433832795) and their file keys.
#pragma once

#include <string>

#include "core/PDFEncryption.h"
#include "core/uPDFParser.h"
#include "support/HexBytes.h"

namespace vxtest {

inline const char* kDocIdHex = "31415926535897932384626433832795";

struct KnownEncryption {
  const char* name;
  int revision;
  const char* ownerHex;
  const char* userHex;
  int permission;
  const char* keyHex;
  const char* userPassword;
};

inline const KnownEncryption kR2Rc4_40{
    "R2 RC4-40", 2, "94e8094419662a774442fb072e3d9f19e9d130ec09a4d0061e78fe920f7ab62f",
    "2aa12f26bcf1a217c0f1ee491745f646671475ae85bddf3e3c1a45a8457391cb", -4, "ee4fd3a223", "user"};
inline const KnownEncryption kR2NoPrintNoModify{
    "R2 P -16", 2, "94e8094419662a774442fb072e3d9f19e9d130ec09a4d0061e78fe920f7ab62f",
    "d172c12da909d37d88d4759b0d3e04995d1610d7d1c00012665e20d71ae1aef4", -16, "b0c1740b42", "user"};
inline const KnownEncryption kR3Rc4_128{
    "R3 RC4-128", 3, "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
    "763f954d16622015ee88b60b3eb8f7590122456a91bae5134273a6db134c87c4", -4,
    "55831911f0f2b9a08ac3cbcc766166db", "user"};
// Revision 4 with /EncryptMetadata true derives the same values as revision 3.
inline const KnownEncryption kR4Aes{
    "R4 AES-128", 4, "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
    "763f954d16622015ee88b60b3eb8f7590122456a91bae5134273a6db134c87c4", -4,
    "55831911f0f2b9a08ac3cbcc766166db", "user"};
inline const KnownEncryption kR4AesClearMetadata{
    "R4 AES-128 clear metadata", 4, "0ba3835f88f90388e74e54584125ce142be0de24c6b0d37746e075b891756671",
    "fb8f3661d99bba02de37f0c770ae4d2a0122456a91bae5134273a6db134c87c4", -4,
    "ca7f4da6a3bdc51a30f25e233d3cb9fc", "user"};
inline const KnownEncryption kR4AesEmptyUser{
    "R4 AES-128 empty user", 4, "566fa873ee33c797cd3b904fdadf814afa34df9a38f6ed41b984e2c6da2aa6f5",
    "e21cc3d13b0faa9934db7d20f11e333e0122456a91bae5134273a6db134c87c4", -4,
    "abe32231c5baae9679dc306bb3a7427d", ""};

// The /Encrypt dictionary text of a known document; Extra goes inside the dictionary.
inline std::string EncryptDictText(const KnownEncryption& k, const std::string& extra = {}) {
  std::string head;
  if (k.revision == 2)
    head = "/V 1 /Length 40";
  else if (k.revision == 3)
    head = "/V 2 /Length 128";
  else
    head = "/V 4 /Length 128 /CF << /StdCF << /AuthEvent /DocOpen /CFM /AESV2 /Length 16 >> >> "
           "/StmF /StdCF /StrF /StdCF";
  return "<< /Filter /Standard " + head + " /R " + std::to_string(k.revision) + " /O <" + k.ownerHex +
         "> /U <" + k.userHex + "> /P " + std::to_string(k.permission) + " " + extra + " >>";
}

// Parses Text into Doc; nil when it is not a dictionary.
inline vx::TPDFDictionary* ParseDict(vx::TPDFDocument& doc, const std::string& text) {
  return vx::AsDictionary(doc.ParseObject(text));
}

// An AES string for Key: the IV is chosen so that one block decrypts to Plain (16 bytes).
std::string AesOneBlock(const std::string& key, const std::string& plain16);

}  // namespace vxtest
