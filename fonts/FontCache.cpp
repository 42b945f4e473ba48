// The font cache.
#include "fonts/uFont.h"

namespace vx {

TFonts::TFonts(TPDFDocument* PDFDocument) : FPDFDocument(PDFDocument) {}

}  // namespace vx
