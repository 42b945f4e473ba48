// The page tree of a document: page lookup, page boxes and the image list of the selected page.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/uGlobals.h"

namespace vx {

class TPDFDocument;
class TPDFDictionary;
class TPDFArray;
class TPages;

// An image decoded for the selected page. The image decoder's parser derives from this, so the
// page list can own and free it without the core knowing the decoder.
class TPageImageObject {
 public:
  virtual ~TPageImageObject() = default;
  // The decoded bitmap, owned by the object.
  virtual void* GetGpBitmap() = 0;
  virtual float ResX() const = 0;
  virtual float ResY() const = 0;
};

struct TParsedImage {
  AnsiString ImageRef;  // the image's reference as text, such as "12 0 R"
  std::unique_ptr<TPageImageObject> ImageObject;
  bool Listed = true;  // counted and handed out; an image that failed to load is only kept
};

// The image-extraction pass over the selected page of `Pages`. It adds each image it decodes
// with AddImage and sets ImageExtracted when it completes; it may throw. A higher layer
// installs it; without one, a page lists no images.
using TPageImagePass = std::function<void(TPDFDocument& Document, TPages& Pages)>;

// Installs the process-wide image pass and returns the one it replaces.
TPageImagePass SetPageImagePass(TPageImagePass Pass);

class TPages {
 public:
  TPages(TPDFDocument* Parent, TPDFDictionary* Pages);
  ~TPages();
  TPages(const TPages&) = delete;
  TPages& operator=(const TPages&) = delete;

  int32_t GetPageCount();
  TLumarexStatus SelectPage(int32_t PageNo);
  float GetPageWidth();
  float GetPageHeight();
  void GetPageRect(float& Left, float& Top, float& Right, float& Bottom);
  TPDFDictionary* GetResourcesDict();

  int32_t GetImageCount();
  void* GetImage(int32_t ImageIdx);
  TPageImageObject* GetImage(const AnsiString& ImageRef);
  void GetImageResolution(int32_t ImageIdx, float& AResX, float& AResY);
  // Appends an image; the list owns it. An unlisted one is found again by its reference but
  // neither counted nor handed out.
  void AddImage(std::unique_ptr<TPageImageObject> ImageObject, const AnsiString& ImageRef, bool Listed = true);

  int32_t PageNo() const { return FPageNo; }
  TPDFDictionary* PageDict() const { return FPageDict; }
  int32_t ImageCount() { return GetImageCount(); }
  bool ImageExtracted() const { return FImageExtracted; }
  void SetImageExtracted(bool Value) { FImageExtracted = Value; }
  // Drops the image list (made again when asked for); none of its images may be in use.
  void ClearPageImages();

 private:
  TPDFDictionary* FindPageDict(int32_t PageNo);
  void CachePage(int64_t PageNo, TPDFDictionary* Dict);
  void ClearPageGeometry();
  void LoadPageBoxes();
  void ReadPageBox(TPDFDictionary* Dict, const AnsiString& Key, bool& Has, TPDFBox& Box);
  void CalcPageSize();

  int32_t FPageCount = 0;
  TPDFDocument* FPDFDocument = nullptr;
  TPDFDictionary* FPagesDict = nullptr;
  // Pages found so far by number. Sparse: the file's /Count sizes nothing.
  std::unordered_map<int32_t, TPDFDictionary*> FPagesArray;
  TPDFArray* FKidsArray = nullptr;
  // The last walk of the tree, kept so that the next one can resume it: one level per node
  // entered, with the next item to take and the last page number the node claims.
  struct TWalkLevel {
    TPDFArray* Kids;
    int32_t Next;
    int64_t End;
    const TPDFDictionary* Node;
  };
  std::vector<TWalkLevel> FWalk;
  std::unordered_set<const TPDFDictionary*> FWalkNodes;  // the nodes on the walk's path
  int64_t FWalkCounter = 0;  // pages before the walk's next item
  int32_t FPageNo = 0;
  TPDFDictionary* FPageDict = nullptr;
  float FPageWidth = 0;
  float FPageHeight = 0;
  bool FPageBoxesLoaded = false;
  bool FHasMediaBox = false;
  TPDFBox FMediaBox;
  bool FHasCropBox = false;
  TPDFBox FCropBox;
  bool FHasBleedBox = false;
  TPDFBox FBleedBox;
  bool FHasTrimBox = false;
  TPDFBox FTrimBox;
  bool FHasArtBox = false;
  TPDFBox FArtBox;
  TPDFDictionary* FResourcesDict = nullptr;
  bool FResourcesLooked = false;
  std::vector<TParsedImage> FImages;
  std::unordered_map<AnsiString, size_t> FImageIndex;  // first image of a reference
  std::vector<size_t> FListed;                          // the listed images, in order
  bool FImageExtracted = false;
};

}  // namespace vx
