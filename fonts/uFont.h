// The font cache of a document and the PDF fonts it holds.
#pragma once

#include "fonts/FontCMap.h"
#include "fonts/FontEncodings.h"

namespace vx {

class TPDFDocument;

// The fonts of one document, loaded on first selection and freed with the cache.
class TFonts {
 public:
  // An empty cache for the fonts of PDFDocument, which must outlive it.
  explicit TFonts(TPDFDocument* PDFDocument);
  TFonts(const TFonts&) = delete;
  TFonts& operator=(const TFonts&) = delete;

  TPDFDocument* Document() const { return FPDFDocument; }

 private:
  TPDFDocument* FPDFDocument;
};

}  // namespace vx
