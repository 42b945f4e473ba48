// The content interpreter: walks a page (and the forms, cells, appearances and glyph procedures
// it draws) in one of three modes, drawing through the back end, capturing text or listing images.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/PDFObjects.h"
#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"
#include "render/ContentOperators.h"
#include "render/ContentWalk.h"
#include "render/WalkGuard.h"
#include "render/uBlendModes.h"
#include "render/uPageText.h"
#include "render/uGraphics.h"
#include "platform/gdiplus/DeviceContext.h"
#include "platform/gdiplus/GdiPlusTypes.h"

namespace vx {

class TPDFDocument;
class TColorSpaceManager;
class TGDIPRendering;
class TFonts;
class TPDFFont;
class TGenericShape;
class TFontType3Rasterizer;
class TRenderImage;
struct TFontCharInfo;
namespace gdip {
class GraphicsPath;
class Image;
class Bitmap;
class Graphics;
class Region;
}  // namespace gdip
struct TTile;
struct TSoftMaskImage;

// A page's /Contents decoded: one stream as it is, an array of streams joined by line feeds into
// Storage (other elements skipped) up to the ceiling of a page's content. Cut, when given, tells
// whether the content stops at a ceiling.
std::string_view PageContentOf(TPDFDictionary* Page, AnsiString& Storage, bool* Cut = nullptr);
// Releases the decoded bytes of a page's /Contents streams once the page is done: they are decoded
// again from their raw bytes when the page is walked again.
void ReleasePageContent(TPDFDictionary* Page);

class TPostScriptRasterizer {
 public:
  TPostScriptRasterizer(TPDFDocument* PDF, TRasterizerMode RasterizerMode);
  ~TPostScriptRasterizer();
  TPostScriptRasterizer(const TPostScriptRasterizer&) = delete;
  TPostScriptRasterizer& operator=(const TPostScriptRasterizer&) = delete;

  // Walks the selected page. SilentM is the caller's silent mode (messages go through the error
  // reporter, which reads the process-wide one); RenderAnnotations draws the page's annotations
  // after its content.
  void ProcessCurrentPage(int32_t SilentM, bool RenderAnnotations);
  // Prepares and runs a page dictionary or one content stream (a form, a pattern cell, an
  // appearance) starting with the matrix CanvasMat.
  void ProcessPDFObject(TPDFObject* Source, const TPDFMatrix& CanvasMat, bool RenderAnnotations,
                        bool Type3CharProcsStream);
  // Runs one content stream.
  void ProcessData(std::string_view Data, bool IsTransparencyGroup, TPDFDictionary* ResourcesDict,
                   const TPDFMatrix& CanvasMat, TPDFArray* Annots, bool Type3CharProcsStream);

  // ---- routines of the walk, shared with the handlers of text, colour, XObjects and the rest ----
  // (x, y) through the walk's local CTM.
  static TPointF TransformByCTM(const TContentWalk& Walk, float X, float Y);
  // The alpha images are drawn with: the fill alpha under the normal blend mode, else 255.
  uint8_t GetImageAlpha() const;
  // Paints the back end's current path with the fill (FillMode: the gdip fill rule) or the
  // stroke settings of the graphics state.
  void FillCurrentPath(TContentWalk& Walk, int32_t FillMode);
  void StrokeCurrentPath(TContentWalk& Walk);
  // `q` and `Q`: the state with the back end's clip and path.
  void PushGraphicsConfiguration(TContentWalk& Walk);
  void PopGraphicsConfiguration(TContentWalk& Walk);
  // The current walk (nil between walks).
  TContentWalk* CurrentWalk() const { return FWalk; }
  TGDIPRendering* Rendering() const { return FGDIPRendering.get(); }
  TPDFDocument* Document() const { return FPDFDocument; }
  TRasterizerMode Mode() const { return FRasterizerMode; }

  // Transparency-group scan of the printer detour.
  bool ObjectHasTransparencyGroup(TPDFObject* Obj);
  bool ContentHasTransparencyGroup(std::string_view Content);

  // Paints a shading dictionary (axial and radial, or a mesh with the stream Mesh of which
  // Shading is the dictionary; the other types are reported) under the walk's CTM and the
  // current clip. With an infinite clip the current path becomes the clip.
  void DrawShading(TContentWalk& Walk, TPDFDictionary* Shading, TPDFStream* Mesh = nullptr);

  // ---- fields the callers set between construction and the walk, and the walk's state ----
  float FPageWidth = 0;
  float FPageHeight = 0;
  float FPageLeft = 0;
  float FPageRight = 0;
  float FPageTop = 0;
  std::unique_ptr<TColorSpaceManager> FColorSpaceManager;  // the walk's colour spaces
  float FPageBottom = 0;
  int32_t FCanvasWidth = 0;
  int32_t FCanvasHeight = 0;
  gdip::Image* FGPFlateImage = nullptr;  // rdlGpFlateImage target; not owned
  bool FTargetWhite = false;             // the target already holds opaque white: no clear
  gdip::Bitmap* FGPBitmap = nullptr;     // rdlGPBitmap target; not owned
  std::unique_ptr<gdip::Graphics> FGPGraphics;  // the rendering walk's graphics
  TGenericShape* FGenericShape = nullptr;  // what a glyph procedure records into; not owned
  gdip::HDC FDC = nullptr;                      // rdlDC target; not owned
  float FDPI = 72;
  TPDFDocument* FPDFDocument = nullptr;
  TFonts* FFonts = nullptr;  // not owned
  std::unique_ptr<TFonts> FOwnFonts;  // made when the walk needs fonts and no cache was given
  TPDFMatrix FInitialXForm;
  AnsiString FOptionalContentName;  // the properties operand of the last BDC
  TPDFDictionary* FParentResources = nullptr;
  int32_t FRotate = 0;
  int32_t FPageRotation = 0;
  int32_t FRenderingRotation = 0;
  TGraphicsConfiguration FGraphicsConfiguration;
  TGraphicsConfigurationStack FGraphicsConfigurationStack;
  TRasterizerDestLog FDestination = TRasterizerDestLog::rdlUnknown;
  TRasterizerDestDev FDestinationDevice = TRasterizerDestDev::rddDontCare;
  float FOffsetX = 0;
  float FOffsetY = 0;
  AnsiString FCurrentFontRef;
  TPDFDictionary* FCurrentFontResources = nullptr;  // the resources FCurrentFontRef was found in
  TPDFFont* FCurrentFont = nullptr;  // owned by the font cache
  TWordBuilder FNativeTextRecord;  // the words of a text-extraction walk
  // The glyph outlines of the clipping text modes, collected until ET.
  std::unique_ptr<gdip::GraphicsPath> FTextClipPath;
  std::vector<TPDFEntry> FMappedNamesForContentGroup;  // the page resources' /Properties entries
  TPDFBox FGlyphBBox;
  bool FGlyphCreated = false;
  bool FImagesReduced = false;  // an image was decoded smaller for this pass and not listed
  bool FContentCut = false;  // content walked so far stopped at a decoding ceiling
  size_t FContentDecoded = 0;  // bytes of content streams this pass decoded
  std::vector<TPDFStream*> FDecodedForms;  // forms this pass decoded; released when it ends
  // Objects whose walk or scan is in progress, and the nesting of walks.
  std::shared_ptr<TWalkGuard> FWalkGuard = std::make_shared<TWalkGuard>();
  gdip::Bitmap* FGroupSurface = nullptr;  // the group bitmap being drawn into; nil: the destination
  TGDIPRendering* FGroupBackEnd = nullptr;  // the back end drawing on FGroupSurface
  int64_t FGroupBytes = 0;                // group bitmaps being drawn into, in bytes
  // Bitmaps of groups, layers and masks alive at once, nested ones together.
  static constexpr int64_t MaxGroupBytes = int64_t(1) << 30;

 private:
  friend class TGroupSurfaceScope;
  const TRasterizerMode FRasterizerMode;
  std::unique_ptr<TGDIPRendering> FGDIPRendering;  // rendering mode only
  TContentWalk* FWalk = nullptr;
  int32_t FTilingDepth = 0;  // tiling cells being rendered, one inside the other

  // Page set-up.
  bool RenderThroughPrinterBitmap(bool RenderAnnotations);
  void SetUpRendering();

  // The walk.
  void RunWalk(TContentWalk& Walk);
  void ExecuteOperator(TContentOperator Op, TContentWalk& Walk);
  void ReportLeftOperands(TContentWalk& Walk);
  void CloseLeftStates(TContentWalk& Walk, int32_t Depth);
  // Drawing is possible: rendering mode, and in a glyph procedure only once its surface exists.
  bool CanDraw(const TContentWalk& Walk) const;

  // Path construction and painting.
  void PathOperator(TContentOperator Op, TContentWalk& Walk);
  void PaintOperator(TContentOperator Op, TContentWalk& Walk);
  void EndPath();
  // Line style.
  void SetDash(TContentWalk& Walk);
  // Marked and optional content.
  void BeginMarkedContentWithProperties(TContentWalk& Walk);
  bool OptionalContentHidden(const TContentWalk& Walk, std::string_view PropertyName);
  TPDFObject* FindPropertiesEntry(const TContentWalk& Walk, std::string_view PropertyName);
  void SkipHiddenContent(TContentWalk& Walk);
  // Colour operators, and `gs`.
  void ColorOperator(TContentOperator Op, TContentWalk& Walk);
  void ApplyExtGState(TContentWalk& Walk, const AnsiString& Name);

  // Handlers of text, XObjects, inline images, shadings, patterns, glyph surfaces and
  // annotations (ContentDispatch.cpp until each has a file of its own): each takes its operands.
  void TextOperator(TContentOperator Op, TContentWalk& Walk);
  // Makes FCurrentFont the font of TextFont in the walk's resources (the generic font if none).
  void SelectCurrentFont(TContentWalk& Walk);
  void ShowText(TContentWalk& Walk, const TAnsiStringStack& Items);
  void InlineImage(TContentWalk& Walk);
  // `Do` (XObjects.cpp): the named XObject of the resources, a form or an image.
  void InvokeXObject(TContentWalk& Walk, const AnsiString& Name);
  void DrawXObject(TContentWalk& Walk, TPDFObject* XObject);
  void DrawForm(TContentWalk& Walk, TPDFStream* Form);
  // Intersects the back end's clip with a form's /BBox under FormCTM.
  void ClipToBBox(TPDFDictionary* Dict, const TPDFMatrix& FormCTM);
  void DrawImageXObject(TContentWalk& Walk, TPDFStream* Image, const AnsiString& Key);
  // Transparency groups (TransparencyGroup.cpp): whether a form goes through the compositor,
  // the device area it covers (false: nothing to draw), its content or a soft mask's drawn into
  // a bitmap of that area, and the target's pixels there (nil when they cannot be read).
  bool FormIsComposited(const TContentWalk& Walk, TPDFDictionary* Form, bool& Isolated) const;
  void DoTransparencyGroup(TContentWalk& Walk, TPDFStream* Form, const TPDFMatrix& FormCTM, bool Isolated);
  bool GroupArea(const TPDFMatrix& FormCTM, TPDFDictionary* Form, gdip::Rect& Area, bool Clipped = true);
  std::unique_ptr<gdip::Bitmap> RenderGroupToBitmap(TContentWalk& Walk, TPDFObject* Content,
                                                    const TPDFMatrix& FormCTM, const gdip::Rect& Area);
  std::unique_ptr<gdip::Bitmap> ReadBackdrop(const gdip::Rect& Area);
  // Paint drawn on a transparent bitmap of Area (device pixels of the target) under the
  // target's transformation, clip (when Clipped) and current path (when WithPath); nil when none
  // can be made.
  std::unique_ptr<gdip::Bitmap> RenderLayer(const gdip::Rect& Area, bool Clipped, bool WithPath,
                                            const std::function<void()>& Paint);
  // A layer of Area blended over the target with Mode, weighed by its coverage, Mask and Alpha
  // (Alpha: only when Isolated, or under a mask), and drawn there.
  void CompositeLayer(gdip::Bitmap& Layer, const gdip::Rect& Area, TBlendMode Mode, uint8_t Alpha, bool Isolated,
                      const TSoftMaskImage* Mask);
  // The soft mask Mask, set under MaskCTM, for the whole canvas (SoftMask.cpp); nil when none.
  std::shared_ptr<const TSoftMaskImage> SoftMaskImage(TContentWalk& Walk, TPDFDictionary* Mask,
                                                      const TPDFMatrix& MaskCTM);
  std::shared_ptr<const TSoftMaskImage> FSoftMaskCache;  // the last mask made
  // The content being walked is a knockout group's: each of its objects goes through a layer of
  // its own and blends with nothing drawn before it.
  bool FKnockout = false;
  // A non-isolated knockout group's initial backdrop (its area, as drawn before it); nil: none.
  const TPixelPlane* FKnockoutBackdrop = nullptr;
  // Paths, text, images and shadings painted directly under a blend mode or a soft mask
  // (TransparentPaint.cpp): whether one is in force, the canvas part the clip leaves, and
  // Paint composited through a layer of Area.
  bool TransparencyInForce(const TContentWalk& Walk) const;
  gdip::Rect ClipArea();
  void PaintTransparent(TContentWalk& Walk, const gdip::Rect& Area, const std::function<void()>& Paint);
  // The device pixels an image under the walk's CTM can paint, within the clip.
  gdip::Rect ImageArea(const TContentWalk& Walk);
  // Draws Image, a stencil mask, painting the fill pattern through it; False when it could not
  // (the caller paints the plain fill colour).
  bool PaintStencilWithPattern(TContentWalk& Walk, TRenderImage& Image);
  bool PatternedStencil(const TRenderImage& Image) const;
  // The XObject's /OC (a group or a membership dictionary) hides it on this device.
  bool XObjectHidden(TPDFDictionary* Dict);
  void PaintShading(TContentWalk& Walk, const AnsiString& Name);
  // Paints the named pattern of the resources over the current path (Stroke: the stroke's
  // pattern, whose base colour is the stroke colour); False when it could not.
  bool ApplyPattern(TContentWalk& Walk, const AnsiString& Name, bool Stroke = false);
  // One tile of a tiling pattern's cell, placed in page space; nil when none can be made.
  // Copies: whether a cell on a turned lattice may be drawn once and copied (for areas that
  // are not too large to compose pixel for pixel).
  std::unique_ptr<TTile> RenderTilingCell(TContentWalk& Walk, TPDFStream* Cell, const TPattern& Pattern,
                                          TARGBColorByte BaseColor, bool Copies);
  // Pattern space to device pixels.
  TPDFMatrix TransformPatternPoint(const TPattern& Pattern) const;
  // A shading pattern painted through the stroke of the current path; how far (device pixels)
  // a stroke with the pen of PenMatrix reaches beyond its path.
  void StrokeWithShading(TContentWalk& Walk, TPDFDictionary* Shading, const TPDFMatrix& PenMatrix,
                         TPDFStream* Mesh = nullptr);
  double StrokeReach(const TPDFMatrix& PenMatrix) const;
  // The clip bounds a shading is drawn in (page space); see DrawShading.
  gdip::Rect ShadingClipBounds();
  void SetUpGlyphSurface(TContentOperator Op, TContentWalk& Walk);
  // The walk's annotations after its content, each from CanvasMat and PageClip (Annotations.cpp).
  void RenderAnnotationList(TContentWalk& Walk, const TPDFMatrix& CanvasMat,
                            const std::shared_ptr<const gdip::Region>& PageClip);
  void DrawAppearance(TContentWalk& Walk, TPDFDictionary* Annot, TPDFDictionary* AP, const TRectF& Rect);
  void DrawFieldValue(TContentWalk& Walk, TPDFDictionary* Annot, const TRectF& Rect);
  void DrawFreeText(TContentWalk& Walk, TPDFDictionary* Annot, const TRectF& Rect);
  // Sets the text state and colours from the annotation's DA (or the generic font) and selects
  // the current font; DA is the text to repeat in the drawing. False without a font.
  bool SelectDefaultAppearance(TContentWalk& Walk, TPDFDictionary* Annot, AnsiString& DA);
  // A shape from a markup annotation's entries or a widget's frame, then its field value.
  void DrawWithoutAppearance(TContentWalk& Walk, TPDFDictionary* Annot, const TRectF& Rect);
  // A Type 3 glyph through GlyphMatrix (glyph space to the walk's world space), drawn from the
  // font's raster cache (Type3Glyphs.cpp).
  void DrawType3Glyph(TContentWalk& Walk, TFontType3Rasterizer& Font, const TFontCharInfo& FontChar,
                      const TPDFMatrix& GlyphMatrix);
  // Runs a glyph procedure starting with CanvasMat on the back end in force (Uncoloured: a d1
  // glyph, painted in the fill colour; Open: one without d0 or d1, drawn from its start); false
  // when it never reached d0 or d1.
  bool RunGlyphProcedure(TContentWalk& Walk, TFontType3Rasterizer& Font, std::string_view Content, const void* Key,
                         const TPDFMatrix& CanvasMat, bool Uncoloured, bool Open);
  int32_t FType3Depth = 0;  // Type 3 glyphs being drawn, one inside the other
};

}  // namespace vx
