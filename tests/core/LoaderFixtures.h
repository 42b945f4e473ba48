// Shared pieces of the document-loading suites: a minimal document and small accessors.
#pragma once

#include <cstdio>
#include <string>

#include "core/uPDFParser.h"
#include "support/PdfWriter.h"

namespace loadertest {

constexpr auto lxOK = vx::TLumarexStatus::lxOK;
constexpr auto lxGenericError = vx::TLumarexStatus::lxGenericError;

// Catalog 1, page tree 2, page 3 (with a /Marker name to tell versions apart), trailer /Root 1 0 R.
inline vxtest::PdfWriter MinimalWriter(const std::string& version = "1.7") {
  vxtest::PdfWriter w(version);
  w.Add("<< /Type /Catalog /Pages 2 0 R >>");
  w.Add("<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  w.Add("<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Marker /Original >>");
  w.SetTrailer("/Root 1 0 R");
  return w;
}

// The decoded object Num (generation Gen) of a loaded document; nil when it cannot be had.
inline vx::TPDFObject* Obj(vx::TPDFDocument& doc, int num, int gen = 0) {
  vx::TPDFIndirectObject* io = doc.LookupIndirectObject(num, gen);
  return io ? io->GetObject() : nullptr;
}

// The name value of Key in the dictionary of object Num; "" when there is none.
inline std::string NameOf(vx::TPDFDocument& doc, int num, const std::string& key) {
  vx::TPDFDictionary* d = vx::GetDictionaryOf(Obj(doc, num));
  return d ? d->FindValueByKeyNameStr(key, true, "") : "";
}

// A 20-byte classic entry.
inline std::string TableEntry(size_t offset, int gen, char kind) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%010zu %05d %c\r\n", offset, gen, kind);
  return buf;
}

// Replaces the classic-table entry of object Num (in the table at XRefOffset whose only
// subsection starts at 0) by Entry.
inline void PatchEntry(std::string& pdf, size_t xrefOffset, int num, const std::string& entry) {
  size_t first = pdf.find('\n', pdf.find('\n', xrefOffset) + 1) + 1;
  pdf.replace(first + static_cast<size_t>(num) * 20, 20, entry);
}

// Replaces the last startxref value by Text.
inline void PatchStartXref(std::string& pdf, const std::string& text) {
  size_t p = pdf.rfind("startxref") + 10;
  size_t e = pdf.find('\n', p);
  pdf.replace(p, e - p, text);
}

}  // namespace loadertest
