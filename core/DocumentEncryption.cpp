// Opening an encrypted document: detection, the password and in-place decryption.
#include "core/uPDFParser.h"
#include "core/uPages.h"

namespace vx {

bool TPDFDocument::IsEncrypted() {
  if (!FUnencrypted && !FEncryptChecked && FTrailer) {
    TPDFObject* entry = FTrailer->FindValueByKeyName("Encrypt", false);
    if (entry) {
      // Read once, without decryption: an object stream holding the dictionary is decoded as
      // stored, as the nested calls of IsEncrypted see the flag set.
      FEncryptChecked = true;
      TPDFObject* target = Dereference(entry);
      // The object stream holding the dictionary has been decoded as stored: decrypting it
      // later would empty it.
      if (IsReference(entry))
        if (TPDFIndirectObject* io = LookupIndirectObject(entry->FRefObjNum, entry->FRefGenNum); io && io->IsCompact())
          if (TPDFIndirectObject* holder = LookupIndirectObject(io->FObjStrNum, 0)) holder->FUnencrypted = true;
      if (TPDFDictionary* dict = AsDictionary(target)) {
        // The dictionary's own text lets /P be read exactly, beyond single precision.
        std::string_view text;
        AnsiString storage;
        if (IsReference(entry))
          if (TPDFIndirectObject* io = LookupIndirectObject(entry->FRefObjNum, entry->FRefGenNum))
            if (!GetObjectData(*io, text, storage)) text = {};
        auto encryption = std::make_unique<TPDFEncryption>();
        encryption->Load(dict, DocumentIdOf(FTrailer), text);
        FEncryption = std::move(encryption);
        CheckEncryptionUsable();
      } else if (target && target->FDataType != TPDFDataType::dtNull) {
        FEncryptUnusable = "the /Encrypt entry is not a dictionary";
      }
    }
  }
  return FEncryption && !FUnencrypted;
}

// A handler whose string or stream filter has an unknown method would accept a password and
// then decrypt everything to nothing. (Without a handler or filters no password is accepted.)
void TPDFDocument::CheckEncryptionUsable() {
  for (const TPDFCryptFilter* f : {FEncryption->StrFilter(), FEncryption->StmFilter()})
    if (f && f->KeyType() == TEncryptionType::etUnknown) FEncryptUnusable = "unknown crypt filter method";
}

bool TPDFDocument::DecryptionKeyKnown() { return FEncryption && FEncryption->Valid(); }

void TPDFDocument::DecryptIndirectObject(TPDFIndirectObject& IndirectObject) {
  if (!FEncryption) return;
  FEncryption->SelectObj(IndirectObject.FObjectNumber, IndirectObject.FObjectGenerationNumber);
  FEncryption->Crypt(IndirectObject.FObject);
  FEncryption->ReleaseObj();
}

bool TPDFDocument::Unencrypt(std::string_view Password) {
  if (!IsEncrypted()) return true;
  if (!FEncryption->SetPassword(Password)) return false;
  if (FXRefAccessMode == TPDFXRefAccessMode::xrStream)
    ForEachIndirectObject([](TPDFIndirectObject& io) { io.GetObject(); });
  // An object that comes out of an object stream is marked decrypted by its own decoding,
  // which first decrypts the object stream; Unencrypt checks the mark after decoding.
  ForEachIndirectObject([](TPDFIndirectObject& io) { io.Unencrypt(); });
  // Every object is in the clear now: the key is not kept.
  FEncryption->WipeKeys();
  if (!FPages) LoadPages(true);
  FUnencrypted = true;
  return true;
}

TEncryptionScheme TPDFDocument::GetEncryptionScheme() {
  if (!IsEncrypted()) return TEncryptionScheme::esNone;
  if (!FEncryption->Valid()) return TEncryptionScheme::esUnknown;
  return FEncryption->Scheme();
}

}  // namespace vx
