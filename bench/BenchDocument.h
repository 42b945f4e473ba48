// One-page documents for the rendering benchmarks, loaded once per program, and an opening for
// the peers: with VX_BENCH_PDF_OUT set, the page is written there too (VX_BENCH_PDF_OUT with
// "%s" takes the document's name), so that other renderers can be timed on the same file.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/PDFDocument.h"
#include "core/uPages.h"
#include "platform/gdiplus/GdiPlus.h"

namespace vxbench {

// Objects 1 to 3 are the catalogue, the page tree and the page (with Resources), 4 the content;
// Extra are objects 5 and on.
inline std::string OnePageDocument(const std::string& content, const std::string& resources = "<< >>",
                                   const std::vector<std::string>& extra = {}) {
  std::vector<std::string> objects = {
      "<< /Type /Catalog /Pages 2 0 R >>",
      "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
      "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources " + resources + " /Contents 4 0 R >>",
      "<< /Length " + std::to_string(content.size()) + " >>\nstream\n" + content + "\nendstream",
  };
  objects.insert(objects.end(), extra.begin(), extra.end());
  std::string pdf = "%PDF-1.7\n";
  std::vector<size_t> offsets;
  for (size_t i = 0; i < objects.size(); ++i) {
    offsets.push_back(pdf.size());
    pdf += std::to_string(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
  }
  const size_t xref = pdf.size();
  pdf += "xref\n0 " + std::to_string(objects.size() + 1) + "\n0000000000 65535 f \n";
  for (size_t off : offsets) {
    std::string num = std::to_string(off);
    pdf += std::string(10 - num.size(), '0') + num + " 00000 n \n";
  }
  pdf += "trailer\n<< /Size " + std::to_string(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
         std::to_string(xref) + "\n%%EOF\n";
  return pdf;
}

inline void WriteDocumentForPeers(const std::string& pdf, const std::string& name = "") {
  const char* pattern = std::getenv("VX_BENCH_PDF_OUT");
  if (!pattern || !*pattern) return;
  std::string path = pattern;
  if (const size_t at = path.find("%s"); at != std::string::npos) path.replace(at, 2, name);
  if (std::FILE* f = std::fopen(path.c_str(), "wb")) {
    std::fwrite(pdf.data(), 1, pdf.size(), f);
    std::fclose(f);
  }
}

// The drawing layer started and the document loaded with its page selected.
struct Session {
  explicit Session(const std::string& pdf, const std::string& name = "") {
    vx::gdip::GdiplusStartupInput in;
    vx::gdip::GdiplusStartup(&token, &in, nullptr);
    WriteDocumentForPeers(pdf, name);
    doc.LoadPDF(pdf);
    doc.Pages()->SelectPage(1);
  }
  ~Session() { vx::gdip::GdiplusShutdown(token); }
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  uintptr_t token = 0;
  vx::TPDFDocument doc;
};

}  // namespace vxbench
