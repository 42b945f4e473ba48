// Preparing a page or a content stream for the interpreter: its content, resources, group flag
// and annotations.
#include "core/PDFDocument.h"
#include "render/uRasterizer.h"

namespace vx {

std::string_view PageContentOf(TPDFDictionary* Page, AnsiString& Storage, bool* Cut) {
  bool cut = false;
  std::string_view content;
  TPDFObject* contents = Page ? Page->FindValueByKeyName("Contents", true) : nullptr;
  if (TPDFStream* stream = AsStream(contents)) {
    stream->FKeepRaw = true;
    content = stream->Unfilter();
    cut = stream->FDecodeCut;
  } else if (TPDFArray* parts = AsArray(contents)) {
    // The joined content stays within one stream's ceiling, however often a stream is listed.
    std::vector<std::string_view> pieces;
    size_t total = 0;
    for (int32_t i = 0; i < parts->ItemCount() && !cut; ++i) {
      TPDFStream* stream = AsStream(Dereference(parts->GetArrayItem(i)));
      if (!stream) continue;
      stream->FKeepRaw = true;
      std::string_view piece = stream->Unfilter();
      cut = stream->FDecodeCut;
      if (piece.empty()) continue;
      if (piece.size() >= kMaxContentStreamSize - total) {
        piece = piece.substr(0, kMaxContentStreamSize - total);
        ReportDecodeLimit("Page content", kMaxContentStreamSize);
        cut = true;
      }
      total += piece.size() + 1;
      pieces.push_back(piece);
    }
    if (pieces.size() == 1) {
      content = pieces.front();
    } else {
      Storage = JoinContentParts(pieces);
      content = Storage;
    }
  }
  if (Cut) *Cut = cut;
  return content;
}

void ReleasePageContent(TPDFDictionary* Page) {
  TPDFObject* contents = Page ? Page->FindValueByKeyName("Contents", true) : nullptr;
  if (TPDFStream* stream = AsStream(contents)) {
    stream->ReleaseDecoded();
  } else if (TPDFArray* parts = AsArray(contents)) {
    for (int32_t i = 0; i < parts->ItemCount(); ++i)
      if (TPDFStream* part = AsStream(Dereference(parts->GetArrayItem(i)))) part->ReleaseDecoded();
  }
}

void TPostScriptRasterizer::ProcessPDFObject(TPDFObject* Source, const TPDFMatrix& CanvasMat, bool RenderAnnotations,
                                             bool Type3CharProcsStream) {
  Source = Dereference(Source);
  TWalkGuard::TEntry entry = FWalkGuard->Enter(Source);
  if (!entry) {
    ShowError(FWalkGuard->InProgress(Source) ? "Content drawn from within itself: drawing skipped"
                                             : "Content nested too deeply: drawing skipped");
    return;
  }

  AnsiString storage;
  std::string_view content;
  TPDFDictionary* resources = FParentResources;
  TPDFArray* annots = nullptr;
  bool group = false;
  if (TPDFDictionary* page = AsDictionary(Source)) {
    if (resources) {
      if (TPDFDictionary* properties = AsDictionary(resources->FindValueByKeyName("Properties", true))) {
        for (const TPDFEntry& e : properties->Entries) FMappedNamesForContentGroup.push_back(e);
      }
    }
    bool cut = false;
    content = PageContentOf(page, storage, &cut);
    FContentCut |= cut;
    FContentDecoded += content.size();
    group = FPDFDocument && IsDictionary(FPDFDocument->GetInheritedObject(page, "Group"));
    if (RenderAnnotations) annots = AsArray(page->FindValueByKeyName("Annots", true));
  } else if (TPDFStream* stream = AsStream(Source)) {
    TPDFDictionary* dict = stream->Dictionary();
    if (FPDFDocument && dict) {
      if (TPDFDictionary* own = AsDictionary(FPDFDocument->GetInheritedObject(dict, "Resources"))) resources = own;
      group = IsDictionary(FPDFDocument->GetInheritedObject(dict, "Group"));
    }
    const bool cached = stream->FUnfiltred;
    if (!cached && FContentDecoded >= kMaxContentDecodedPerPass) {
      ShowError("Content beyond the decoding limit of a page: drawing skipped");
      FContentCut = true;
      return;
    }
    // A form's decoded content lasts the pass, Type 3 glyph content the document.
    if (!cached && !Type3CharProcsStream) stream->FKeepRaw = true;
    content = stream->Unfilter();
    FContentCut |= stream->FDecodeCut;
    if (!cached) {
      FContentDecoded += content.size();
      if (stream->FRawKept) FDecodedForms.push_back(stream);
    }
  }

  FGraphicsConfiguration.PTM = CanvasMat;
  ProcessData(content, group, resources, CanvasMat, annots, Type3CharProcsStream);
}

}  // namespace vx
