// Preparing a page or a content stream for the interpreter: its content, resources, group flag
// and annotations.
#include "core/PDFDocument.h"
#include "render/uRasterizer.h"

namespace vx {

std::string_view PageContentOf(TPDFDictionary* Page, AnsiString& Storage) {
  TPDFObject* contents = Page ? Page->FindValueByKeyName("Contents", true) : nullptr;
  if (TPDFStream* stream = AsStream(contents)) return stream->Unfilter();
  TPDFArray* parts = AsArray(contents);
  if (!parts) return {};
  std::vector<std::string_view> pieces;
  pieces.reserve(static_cast<size_t>(parts->ItemCount()));
  for (int32_t i = 0; i < parts->ItemCount(); ++i) {
    if (TPDFStream* stream = AsStream(Dereference(parts->GetArrayItem(i)))) pieces.push_back(stream->Unfilter());
  }
  Storage = JoinContentParts(pieces);
  return Storage;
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
    content = PageContentOf(page, storage);
    group = FPDFDocument && IsDictionary(FPDFDocument->GetInheritedObject(page, "Group"));
    if (RenderAnnotations) annots = AsArray(page->FindValueByKeyName("Annots", true));
  } else if (TPDFStream* stream = AsStream(Source)) {
    TPDFDictionary* dict = stream->Dictionary();
    if (FPDFDocument && dict) {
      if (TPDFDictionary* own = AsDictionary(FPDFDocument->GetInheritedObject(dict, "Resources"))) resources = own;
      group = IsDictionary(FPDFDocument->GetInheritedObject(dict, "Group"));
    }
    content = stream->Unfilter();
  }

  FGraphicsConfiguration.PTM = CanvasMat;
  ProcessData(content, group, resources, CanvasMat, annots, Type3CharProcsStream);
}

}  // namespace vx
