// The document handle behind the flat exports, the registry of live handles and the
// process-wide GDI+ start-up count.
#pragma once

#include <vexlarion/vexlarion.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/uGlobals.h"
#include "render/uPageText.h"

namespace vx {

class TPDFDocument;
class TPages;
class TFonts;

// One loaded document and the per-handle options of the exports.
class TQORVA {
 public:
  // Makes the document, then the font cache on it, with the default options.
  TQORVA();
  // Frees the font cache, the document, then the source stream the document reads.
  ~TQORVA();
  TQORVA(const TQORVA&) = delete;
  TQORVA& operator=(const TQORVA&) = delete;

  // Copies Value into the string buffer and returns it; the pointer lives until the next
  // string-returning call on this handle.
  const char16_t* ReturnString(std::u16string Value);
  // Frees the string buffer; the string exports call it before building their result, so that
  // a large previous result is not held while the next is made.
  void ReleaseStringBuffer() { std::u16string().swap(FStrBuff); }
  // The field delimiter becomes a copy of the NUL-terminated Delimiter.
  void AssignFieldDelimiter(const char16_t* Delimiter);
  // Hands a password in the ANSI code page to the document. True only when the document is
  // encrypted and the password was accepted.
  bool SetPasswordAnsi(std::string_view Password);
  // The page tree; nil while the document has none (an encrypted one before its password).
  TPages* Pages() const;
  // Selects page 1 when the document has a page tree and no page is selected.
  void EnsurePageSelected();

  std::u16string FStrBuff;
  std::unique_ptr<TPDFDocument> FPDF;
  std::unique_ptr<TFonts> FFonts;
  std::u16string FFieldDelimiter = u"|||";
  TTextExtractionOption FTextExtractOption = TTextExtractionOption::teWordsAndPositions;
  // The source of a file load, or the stream adapter of a stream load. Large sources are read
  // from it on demand, so it lives as long as the document.
  std::unique_ptr<TStream> FFileStream;
  TRasterizerDestDev FRenderingMode = TRasterizerDestDev::rddForScreen;
  int32_t FOffsetX = 0;
  int32_t FOffsetY = 0;
  // The words of the selected page by its number, extracted once by the text exports; the
  // entries of other pages are dropped when another page's words are asked for.
  std::unordered_map<int32_t, TTextRecordStruct> FPageText;
};

// ---------------------------------------------------------------------------------------------
// Live handles. A handle is an opaque value that names one live TQORVA; handles are never
// reused, so a closed or unknown handle finds nothing.

VxlDocument* RegisterHandle(std::unique_ptr<TQORVA> Handle);
// The document behind a handle, kept alive for the caller even if the handle closes meanwhile;
// nil for nil, closed or unknown handles.
std::shared_ptr<TQORVA> LookupHandle(VxlDocument* Handle);
// Withdraws the handle; false when it was not live. The document is freed once no caller
// holds it any more.
bool CloseHandle(VxlDocument* Handle);
int32_t LiveHandleCount();

// ---------------------------------------------------------------------------------------------
// GDI+ lifetime: the process-wide start-up count that the exports and the COM server objects
// share.

// Starts GDI+ when the count is 0; false (count unchanged) when that fails, else the count rises.
bool AcquireGdiplus();
// Lowers a positive count and shuts GDI+ down when it reaches 0.
void ReleaseGdiplus();
int32_t GdiplusStartupCount();

// The version the library reports.
inline constexpr double kLibraryVersion = 1.150005;

}  // namespace vx
