// The document handle: what it owns and the helpers the exports share.
#include "api/uvexlarion.h"
#include "core/uPDFParser.h"
#include "core/uPages.h"
#include "fonts/uFont.h"
#include "images/uImageParser.h"

namespace vx {
namespace {
// Images are decoded and drawn from the first document on.
const bool kImageDecodingInstalled = (InstallImageDecoding(), true);
}  // namespace

TQORVA::TQORVA() : FPDF(std::make_unique<TPDFDocument>()), FFonts(std::make_unique<TFonts>(FPDF.get())) {}

TQORVA::~TQORVA() {
  // The fonts refer into the document, and the document reads its source on demand.
  FFonts.reset();
  FPDF.reset();
  FFileStream.reset();
}

const char16_t* TQORVA::ReturnString(std::u16string Value) {
  FStrBuff = std::move(Value);
  return FStrBuff.c_str();
}

void TQORVA::AssignFieldDelimiter(const char16_t* Delimiter) {
  if (Delimiter) FFieldDelimiter = Delimiter;
}

bool TQORVA::SetPasswordAnsi(std::string_view Password) {
  if (!FPDF->IsEncrypted()) return false;
  return FPDF->Unencrypt(Password);
}

TPages* TQORVA::Pages() const { return FPDF->Pages(); }

void TQORVA::EnsurePageSelected() {
  if (TPages* pages = Pages(); pages && pages->PageNo() == 0) pages->SelectPage(1);
}

}  // namespace vx
