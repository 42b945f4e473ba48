// The image list of the selected page and the pass that fills it.
#include <mutex>

#include "core/uPages.h"

namespace vx {
namespace {

std::mutex& PassLock() {
  static std::mutex m;
  return m;
}

TPageImagePass& InstalledPass() {
  static TPageImagePass pass;
  return pass;
}

TPageImagePass CurrentPass() {
  std::lock_guard<std::mutex> lock(PassLock());
  return InstalledPass();
}

}  // namespace

TPageImagePass SetPageImagePass(TPageImagePass Pass) {
  std::lock_guard<std::mutex> lock(PassLock());
  std::swap(InstalledPass(), Pass);
  return Pass;
}

void TPages::ClearPageImages() {
  FImages.clear();
  FImageIndex.clear();
  FListed.clear();
  FImageExtracted = false;
}

int32_t TPages::GetImageCount() {
  if (!FImageExtracted && FPageNo != 0 && FPDFDocument) {
    if (TPageImagePass pass = CurrentPass()) {
      try {
        pass(*FPDFDocument, *this);
      } catch (...) {
        FImageExtracted = false;
        throw;
      }
    }
  }
  return static_cast<int32_t>(FListed.size());
}

void* TPages::GetImage(int32_t ImageIdx) {
  if (ImageIdx < 0 || ImageIdx >= static_cast<int32_t>(FListed.size())) return nullptr;
  return FImages[FListed[ImageIdx]].ImageObject->GetGpBitmap();
}

TPageImageObject* TPages::GetImage(const AnsiString& ImageRef) {
  auto it = FImageIndex.find(ImageRef);
  return it == FImageIndex.end() ? nullptr : FImages[it->second].ImageObject.get();
}

void TPages::GetImageResolution(int32_t ImageIdx, float& AResX, float& AResY) {
  if (ImageIdx < 0 || ImageIdx >= static_cast<int32_t>(FListed.size())) return;
  const TPageImageObject& image = *FImages[FListed[ImageIdx]].ImageObject;
  AResX = image.ResX();
  AResY = image.ResY();
}

void TPages::AddImage(std::unique_ptr<TPageImageObject> ImageObject, const AnsiString& ImageRef, bool Listed) {
  if (!ImageObject) return;
  FImageIndex.emplace(ImageRef, FImages.size());
  if (Listed) FListed.push_back(FImages.size());
  FImages.push_back(TParsedImage{ImageRef, std::move(ImageObject), Listed});
}

}  // namespace vx
