// One-page documents made from content strings, walked by the interpreter and read back through
// pixel probes or the graphics state.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "core/PDFDocument.h"
#include "core/uPages.h"
#include "platform/gdiplus/GdiPlus.h"
#include "render/uRasterizer.h"
#include "support/PdfWriter.h"

namespace vxtest {

struct PageSetup {
  // One stream: /Contents refers to it; several: /Contents is an array of them.
  std::vector<std::string> contents;
  std::string resources = "<< >>";
  std::string mediaBox = "[0 0 100 100]";
  std::string pageExtra;     // more page entries, such as "/Rotate 90"
  std::string catalogExtra;  // more catalogue entries, such as "/OCProperties << ... >>"
  // Further objects by number (use 50 and above).
  std::map<int, std::string> objects;
  std::map<int, std::pair<std::string, std::string>> streams;  // number -> (dictionary entries, data)
};

// The document of one page, loaded, with its page selected.
inline std::unique_ptr<vx::TPDFDocument> MakePageDocument(const PageSetup& setup) {
  PdfWriter w;
  w.Set(1, "<< /Type /Catalog /Pages 2 0 R " + setup.catalogExtra + " >>");
  w.Set(2, "<< /Type /Pages /Kids [3 0 R] /Count 1 >>");
  std::string contents;
  if (setup.contents.size() == 1) {
    contents = "/Contents 4 0 R";
  } else if (!setup.contents.empty()) {
    contents = "/Contents [";
    for (size_t i = 0; i < setup.contents.size(); ++i) contents += std::to_string(4 + i) + " 0 R ";
    contents += "]";
  }
  w.Set(3, "<< /Type /Page /Parent 2 0 R /MediaBox " + setup.mediaBox + " /Resources " + setup.resources + " " +
               contents + " " + setup.pageExtra + " >>");
  for (size_t i = 0; i < setup.contents.size(); ++i) w.SetStream(int(4 + i), "", setup.contents[i]);
  for (const auto& [num, body] : setup.objects) w.Set(num, body);
  for (const auto& [num, s] : setup.streams) w.SetStream(num, s.first, s.second);
  w.SetTrailer("/Root 1 0 R");
  auto doc = std::make_unique<vx::TPDFDocument>();
  EXPECT_EQ(doc->LoadPDF(w.Build()), vx::TLumarexStatus::lxOK);
  if (doc->Pages()) {
    EXPECT_EQ(doc->Pages()->SelectPage(1), vx::TLumarexStatus::lxOK);
  }
  return doc;
}

// Keeps the drawing layer started for the duration of a test.
class RasterizerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    vx::gdip::GdiplusStartupInput in;
    ASSERT_EQ(vx::gdip::GdiplusStartup(&token_, &in, nullptr), vx::gdip::Ok);
  }
  void TearDown() override { vx::gdip::GdiplusShutdown(token_); }

 public:
  struct RenderOptions {
    float dpi = 72;
    int32_t rotate = 0;
    float offsetX = 0, offsetY = 0;
    vx::TRasterizerDestDev device = vx::TRasterizerDestDev::rddForScreen;
    bool annotations = false;  // draw the page's annotations too
  };

  // Renders the selected page into a new premultiplied bitmap of Width x Height pixels (by default
  // the canvas size the rasterizer works out).
  std::unique_ptr<vx::gdip::Bitmap> Render(vx::TPDFDocument& doc, const RenderOptions& o, int32_t width = -1,
                                           int32_t height = -1) {
    if (width < 0 || height < 0) std::tie(width, height) = Canvas(doc, o);
    auto bitmap = std::make_unique<vx::gdip::Bitmap>(width, height, vx::gdip::PixelFormat32bppPARGB);
    EXPECT_TRUE(bitmap->IsValid());
    vx::TPostScriptRasterizer r(&doc, vx::TRasterizerMode::rmRendering);
    r.FDPI = o.dpi;
    r.FRotate = o.rotate;
    r.FGPFlateImage = bitmap.get();
    r.FDestination = vx::TRasterizerDestLog::rdlGpFlateImage;
    r.FDestinationDevice = o.device;
    r.FOffsetX = o.offsetX;
    r.FOffsetY = o.offsetY;
    r.ProcessCurrentPage(1, o.annotations);
    lastCanvasWidth = r.FCanvasWidth;
    lastCanvasHeight = r.FCanvasHeight;
    return bitmap;
  }

  // The canvas size a walk works out for the page (before extraction sets its resolution to 72).
  static std::pair<int32_t, int32_t> Canvas(vx::TPDFDocument& doc, const RenderOptions& o) {
    vx::TPostScriptRasterizer r(&doc, vx::TRasterizerMode::rmTextExtraction);
    r.FDPI = o.dpi;
    r.FRotate = o.rotate;
    r.ProcessCurrentPage(1, false);
    return {r.FCanvasWidth, r.FCanvasHeight};
  }

  int32_t lastCanvasWidth = 0, lastCanvasHeight = 0;

 private:
  uintptr_t token_ = 0;
};

}  // namespace vxtest
