#include <stdexcept>

#include "core/PDFDocument.h"
#include "core/uPages.h"
#include "platform/gdiplus/GdiPlus.h"
#include "render/PageTransform.h"
#include "render/uColorSpaceManager.h"
#include "render/uGDIPDrawing.h"
#include "fonts/uFont.h"
#include "render/uRasterizer.h"

namespace vx {

TPostScriptRasterizer::TPostScriptRasterizer(TPDFDocument* PDF, TRasterizerMode RasterizerMode)
    : FPDFDocument(PDF), FRasterizerMode(RasterizerMode) {
  if (FPDFDocument) {
    FPDFDocument->LoadDocumentOC();
    if (TPages* pages = FPDFDocument->Pages()) {
      FParentResources = pages->GetResourcesDict();
      pages->GetPageRect(FPageLeft, FPageTop, FPageRight, FPageBottom);
      // A box without width or height takes the default size, as the page size does.
      if (FPageRight == FPageLeft) FPageRight = FPageLeft + pages->GetPageWidth();
      if (FPageTop == FPageBottom) FPageTop = FPageBottom + pages->GetPageHeight();
    }
  }
  FColorSpaceManager = std::make_unique<TColorSpaceManager>(FPDFDocument);
  if (FRasterizerMode == TRasterizerMode::rmRendering) FGDIPRendering = std::make_unique<TGDIPRendering>();
  FPageWidth = std::abs(FPageRight - FPageLeft);
  FPageHeight = std::abs(FPageBottom - FPageTop);
  ResetGraphicsConfiguration(FGraphicsConfiguration);
}

TPostScriptRasterizer::~TPostScriptRasterizer() = default;

void TPostScriptRasterizer::ProcessCurrentPage(int32_t /*SilentM*/, bool RenderAnnotations) {
  TPages* pages = FPDFDocument ? FPDFDocument->Pages() : nullptr;
  if (FRasterizerMode == TRasterizerMode::rmImageExtraction && pages && pages->ImageExtracted()) return;
  if (!pages || pages->PageNo() == 0 || !pages->PageDict())
    throw Exception("Operation canceled: no page is selected.");
  // The decoded content of the page and its forms goes whatever way the pass ends.
  struct TContentRelease {
    TPDFDictionary* Page;
    std::vector<TPDFStream*>& Forms;
    ~TContentRelease() {
      ReleasePageContent(Page);
      for (TPDFStream* form : Forms) form->ReleaseDecoded();
      Forms.clear();
    }
  } contentRelease{pages->PageDict(), FDecodedForms};

  FPageRotation = FPDFDocument->GetPageRotation();
  FRenderingRotation = AddRotation(FPageRotation, FRotate);

  if (FDestination == TRasterizerDestLog::rdlDC && FDestinationDevice == TRasterizerDestDev::rddForPrinter &&
      FRasterizerMode == TRasterizerMode::rmRendering && ObjectHasTransparencyGroup(pages->PageDict()) &&
      RenderThroughPrinterBitmap(RenderAnnotations))
    return;

  const TPageGeometry page{FPageLeft, FPageRight, FPageTop, FPageBottom, FPageWidth, FPageHeight};
  PageCanvasSize(page, FDPI, FRenderingRotation, FCanvasWidth, FCanvasHeight);

  // The walk's graphics goes whatever way the walk ends.
  struct TGraphicsRelease {
    std::unique_ptr<gdip::Graphics>& Graphics;
    ~TGraphicsRelease() { Graphics.reset(); }
  } release{FGPGraphics};

  if (FRasterizerMode == TRasterizerMode::rmRendering) {
    SetUpRendering();
  } else {
    FDPI = 72;
    FInitialXForm = MakeMatrix(1, 0, 0, 1, FOffsetX - FPageLeft, -FPageBottom - FOffsetY);
  }

  ProcessPDFObject(pages->PageDict(), FInitialXForm, RenderAnnotations, false);

  // A list without the images decoded smaller is made again when it is asked for.
  if (FRasterizerMode != TRasterizerMode::rmTextExtraction) {
    if (FImagesReduced)
      pages->ClearPageImages();
    else
      pages->SetImageExtracted(true);
  }
}

void TPostScriptRasterizer::SetUpRendering() {
  FInitialXForm = IdentityMatrix;
  FGDIPRendering->SetPageSize(FPageWidth, FPageHeight);
  switch (FDestination) {
    case TRasterizerDestLog::rdlGpFlateImage:
      FGPGraphics = gdip::Graphics::FromImage(FGPFlateImage);
      break;
    case TRasterizerDestLog::rdlDC:
      FGPGraphics = gdip::Graphics::FromHDC(FDC);
      break;
    case TRasterizerDestLog::rdlGPBitmap:
      FGPGraphics = gdip::Graphics::FromImage(FGPBitmap);
      break;
    default:
      break;
  }
  if (!FGPGraphics) throw Exception("Cannot render the page: no drawing surface");
  if (FDestinationDevice != TRasterizerDestDev::rddForPrinter && !FTargetWhite)
    FGPGraphics->Clear(gdip::Color(0xFFFFFFFF));
  FGDIPRendering->INITGdipGraphicFromGPGraphics(FGPGraphics.get());
  const TPageGeometry page{FPageLeft, FPageRight, FPageTop, FPageBottom, FPageWidth, FPageHeight};
  TPDFMatrix device = PageDeviceTransformation(page, FDPI, FRenderingRotation, FOffsetX, FOffsetY);
  FGDIPRendering->SetTransformationMatrix(device);
  // The page box in page space: the device transformation already holds the offsets, so the
  // clip follows the page wherever they put it.
  FGDIPRendering->INITInitialClipRegion(std::min(FPageLeft, FPageRight), FPageBottom);
}

}  // namespace vx
