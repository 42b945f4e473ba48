// The image code offered to the interpreter and to the page image list.
#include <mutex>

#include "core/PDFDocument.h"
#include "images/uImageParser.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

std::unique_ptr<TRenderImage> ImageFromStream(TPDFDocument* Document, TPDFStream* Source, TARGBColorByte FillColor,
                                              TImageDrawSize Drawn) {
  auto parser = std::make_unique<TImageParser>(Document);
  parser->SetFillColor(FillColor);
  parser->SetDrawSize(Drawn);
  try {
    parser->LoadFromPDFStream(Source);
  } catch (const std::exception& e) {
    ShowError(AnsiString("Error decoding image: ") + e.what());
  }
  return parser;
}

std::unique_ptr<TRenderImage> ImageFromInline(TPDFDocument* Document, TTokenizer& Tokenizer, TPDFDictionary* Resources,
                                              TARGBColorByte FillColor) {
  auto parser = std::make_unique<TImageParser>(Document);
  parser->SetFillColor(FillColor);
  try {
    parser->LoadFromInlineImage(Tokenizer, Resources);
  } catch (const std::exception& e) {
    ShowError(AnsiString("Error decoding image: ") + e.what());
  }
  return parser;
}

// The image-extraction walk over the selected page.
void ExtractPageImages(TPDFDocument& Document, TPages& /*Pages*/) {
  TPostScriptRasterizer rasterizer(&Document, TRasterizerMode::rmImageExtraction);
  rasterizer.FDestinationDevice = TRasterizerDestDev::rddDontCare;
  rasterizer.ProcessCurrentPage(0, false);
}

}  // namespace

void InstallImageDecoding() {
  static std::once_flag once;
  std::call_once(once, [] {
    SetImageLoaders(TImageLoaders{ImageFromStream, ImageFromInline});
    // A pass installed before (a host's or a test's) stays.
    if (TPageImagePass previous = SetPageImagePass(ExtractPageImages)) SetPageImagePass(std::move(previous));
  });
}

}  // namespace vx
