// Loading a document from a file or a host stream, and closing its handle.
#include <sys/stat.h>

#include <exception>
#include <string>

#include "api/ExportGuard.h"
#include "core/uPDFParser.h"
#include "platform/MessageBox.h"
#include "platform/com/ComStreams.h"
#include "platform/gdiplus/PixelMemory.h"

namespace vx {
namespace {

// An unpaired surrogate names no file: it has no UTF-8 form.
bool IsWellFormedUtf16(std::u16string_view s) {
  for (size_t i = 0; i < s.size(); ++i) {
    const char16_t c = s[i];
    if (c >= 0xD800 && c <= 0xDBFF) {
      if (i + 1 >= s.size() || s[i + 1] < 0xDC00 || s[i + 1] > 0xDFFF) return false;
      ++i;
    } else if (c >= 0xDC00 && c <= 0xDFFF) {
      return false;
    }
  }
  return true;
}

// A regular file of that name exists (a directory does not count).
bool FileExists(std::u16string_view Name) {
  if (Name.empty() || !IsWellFormedUtf16(Name)) return false;
  const std::string path = platform::Utf16ToUtf8(std::u16string(Name));
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Loads the handle's document from its source stream: the registered handle, or nil (the
// handle is then freed with its source).
VxlDocument* LoadFromSource(std::unique_ptr<TQORVA> Handle) {
  try {
    if (Handle->FPDF->LoadPDF(Handle->FFileStream.get()) != TLumarexStatus::lxOK) return nullptr;
  } catch (const std::exception& e) {
    ShowError(std::string("PDF parsing error code Load:") + e.what());
    return nullptr;
  }
  return RegisterHandle(std::move(Handle));
}

// Holds a reference on the host's stream for the duration of a call.
class TStreamReference {
 public:
  VX_FOREIGN_COM_CALL explicit TStreamReference(IStream* Stream) : FStream(Stream) { FStream->AddRef(); }
  VX_FOREIGN_COM_CALL ~TStreamReference() { FStream->Release(); }
  TStreamReference(const TStreamReference&) = delete;
  TStreamReference& operator=(const TStreamReference&) = delete;

 private:
  IStream* FStream;
};

}  // namespace
}  // namespace vx

using namespace vx;

extern "C" VXL_API VXL_HANDLE VXL_CALL VEXLARION_LoadFromFileW2(const char16_t* FileName) {
  try {
    if (!FileName) return nullptr;
    const std::u16string_view name(FileName);
    if (!FileExists(name)) return nullptr;
    auto handle = std::make_unique<TQORVA>();
    try {
      handle->FFileStream = TFileStreamEx::CreateW(name, fmOpenRead | fmShareDenyNone);
    } catch (const std::exception& e) {
      ShowError(std::string("PDF LoadFromFile error: ") + e.what());
      return nullptr;
    }
    return LoadFromSource(std::move(handle));
  } catch (...) {
    return nullptr;
  }
}

extern "C" VXL_API VXL_HANDLE VXL_CALL VEXLARION_LoadFromStream2(IStream* Stream) {
  try {
    if (!Stream) return nullptr;
    TStreamReference hold(Stream);
    auto handle = std::make_unique<TQORVA>();
    handle->FFileStream = std::make_unique<com::TOleStream>(Stream);
    return LoadFromSource(std::move(handle));
  } catch (...) {
    return nullptr;
  }
}

extern "C" VXL_API int32_t VXL_CALL VEXLARION_Close(VXL_HANDLE h) {
  try {
    const bool closed = CloseHandle(h);
    gdip::ReleaseKeptPixels();  // the buffer kept for the next page's bitmap
    return closed ? 1 : 0;
  } catch (...) {
    return 0;
  }
}
