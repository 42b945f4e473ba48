// Encryption, password, document information and metadata.
#include "api/ExportGuard.h"
#include "core/CodePage.h"
#include "core/SecureWipe.h"
#include "core/uPDFParser.h"

using namespace vx;

namespace {

// The export's numbering of the encryption schemes.
int32_t SchemeNumber(TEncryptionScheme Scheme) {
  switch (Scheme) {
    case TEncryptionScheme::esNone:
      return 0;
    case TEncryptionScheme::esRC4_40:
      return 1;
    case TEncryptionScheme::esRC4_128:
      return 2;
    case TEncryptionScheme::esAES_128:
      return 3;
    case TEncryptionScheme::esAES_256:
      return 4;
    case TEncryptionScheme::esUnknown:
      break;
  }
  return -1;
}

// Wipes a password buffer on every path out of its scope.
class TWipeOnExit {
 public:
  explicit TWipeOnExit(std::string& Secret) : FSecret(Secret) {}
  ~TWipeOnExit() { SecureWipe(FSecret); }
  TWipeOnExit(const TWipeOnExit&) = delete;
  TWipeOnExit& operator=(const TWipeOnExit&) = delete;

 private:
  std::string& FSecret;
};

// The information entries by description index 1 to 8.
constexpr const char* kDescriptionKeys[] = {"Author",  "Title",    "Subject",      "Keywords",
                                            "Creator", "Producer", "CreationDate", "ModDate"};

}  // namespace

extern "C" VXL_API int32_t VXL_CALL VEXLARION_HasEncryption2(VXL_HANDLE h) {
  return WithHandle(h, int32_t{0}, [](TQORVA& q) { return q.FPDF->IsEncrypted() ? 1 : 0; });
}

extern "C" VXL_API int32_t VXL_CALL VEXLARION_GetEncryptionScheme2(VXL_HANDLE h) {
  return WithHandle(h, int32_t{0}, [](TQORVA& q) { return SchemeNumber(q.FPDF->GetEncryptionScheme()); });
}

extern "C" VXL_API int32_t VXL_CALL VEXLARION_SetPasswordW2(VXL_HANDLE h, const char16_t* Password) {
  if (!Password) return 0;
  return WithHandle(h, int32_t{0}, [Password](TQORVA& q) {
    const std::u16string_view text(Password);
    std::string ansi;
    TWipeOnExit wipe(ansi);
    ansi.reserve(text.size());  // one byte a character: the buffer never moves, so one wipe covers it
    // A character without a byte in the code page fails the password rather than becoming '?'.
    if (!Utf16ToAnsi(text, ansi)) return 0;
    return q.SetPasswordAnsi(ansi) ? 1 : 0;
  });
}

extern "C" VXL_API const char16_t* VXL_CALL VEXLARION_GetDescriptionW2(VXL_HANDLE h, int32_t Index) {
  return WithHandle(h, EmptyExportString(), [Index](TQORVA& q) {
    q.ReleaseStringBuffer();
    if (Index == 0) return q.ReturnString(q.FPDF->Version());
    if (Index >= 1 && Index <= 8)
      return q.ReturnString(q.FPDF->GetPDFInformation(kDescriptionKeys[Index - 1]));
    return q.ReturnString(std::u16string());
  });
}

extern "C" VXL_API const char16_t* VXL_CALL VEXLARION_GetMetadataW2(VXL_HANDLE h) {
  return WithHandle(h, EmptyExportString(), [](TQORVA& q) {
    q.ReleaseStringBuffer();
    q.EnsurePageSelected();
    return q.ReturnString(q.FPDF->GetMetaData());
  });
}
