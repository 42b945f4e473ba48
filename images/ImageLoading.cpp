// Loading an image: the image dictionary or inline header read into the parser, the colour
// space, the component count, and the masks.
#include <algorithm>
#include <cmath>

#include "core/BitmapRowHelpers.h"
#include "core/Numbers.h"
#include "core/uPDFParser.h"
#include "images/uImageParser.h"
#include "platform/gdiplus/BitmapHandles.h"
#include "render/ColorSpaceManager.h"
#include "render/DeviceNColor.h"
#include "render/IndexedColor.h"
#include "render/uTokenizer.h"

namespace vx {
namespace {

// The entry under its full key, or under its inline abbreviation when there is one.
TPDFObject* Entry(TPDFDictionary* Dict, std::string_view Key, std::string_view Abbr, bool FollowRef = true) {
  // The full key wins when both are present. For a stream's dictionary LoadFromDictionary passes
  // an empty abbreviation, so a short key there is not looked up.
  TPDFObject* v = Dict->FindValueByKeyName(Key, FollowRef);
  if (!v && !Abbr.empty()) v = Dict->FindValueByKeyName(Abbr, FollowRef);
  return v;
}

// Rounding lets a decode array written as [0.99 0.01] still count as [1 0].
bool RoundsTo(const TPDFObject* Obj, int32_t Value) {
  return IsNumeric(Obj) && RoundToInt(Obj->NumValue()) == Value;
}

// Samples the data must hold when it has no filter: the size that ends the inline data.
int64_t ExpectedInlineLength(const TImageParser& P, int64_t Limit) {
  // With a filter the coded length cannot be told from the dimensions, and -1 stands for no
  // expected length.
  if (!P.FFilter.empty() || P.FBitmapWidth <= 0 || P.FBitmapHeight <= 0) return -1;
  const int32_t comps = P.FOwnMaskType == TMaskType::mtStencil ? 1 : P.FComponents;
  if (comps <= 0 || P.FBitsPerComponent <= 0) return -1;
  const int64_t row = GetBytesPerLine(P.FBitmapWidth, comps, P.FBitsPerComponent);
  // Dividing first keeps row * height from overflowing and from passing Limit. With 300 bytes a
  // row and a limit of 10000, 33 rows are accepted and 34 are not.
  if (row <= 0 || row > Limit || P.FBitmapHeight > Limit / row) return -1;
  return row * P.FBitmapHeight;
}

}  // namespace

TImageParser::TImageParser(TPDFDocument* PDFDocument) : FPDFDocument(PDFDocument) {}

TImageParser::~TImageParser() {
  // The handle refers to FComposedBitmap, which is destroyed only after this body has run, so it
  // is withdrawn while the bitmap still exists.
  if (FHandle) gdip::WithdrawBitmap(FHandle);
}

// The bitmap is lent on the first call and later calls return the same handle. The parser keeps
// ownership, so the handle must not be used after the parser is gone.
void* TImageParser::GetGpBitmap() {
  if (!FComposedBitmap || !FComposedBitmap->IsValid()) return nullptr;
  if (!FHandle) FHandle = gdip::LendBitmap(FComposedBitmap.get());
  return FHandle;
}

bool TImageParser::WithinBudget(int64_t Width, int64_t Height) const {
  // The limit is divided by the width instead of multiplying the two sides, so no product can
  // overflow. Zero and negative sizes fail as well.
  if (Width > 0 && Height > 0 && Width <= MaxImagePixels && Height <= MaxImagePixels / Width) return true;
  ShowError("Image too large: " + std::to_string(Width) + " x " + std::to_string(Height) + " pixels");
  return false;
}

void TImageParser::ParseImageColorSpace(TPDFObject* Obj, TGenericColorSpace& Result) {
  // Result is reset first, so an object that is neither a name nor an array leaves a default
  // colour space, not the previous one.
  Result = TGenericColorSpace{};
  if (!FColorSpaceManager) FColorSpaceManager = std::make_unique<TColorSpaceManager>(FPDFDocument);
  Obj = Dereference(Obj);
  if (IsName(Obj)) {
    Result = TColorSpaceManager::NameToGenericColorSpace(Obj->StrValue());
  } else if (TPDFArray* arr = AsArray(Obj)) {
    Result = FColorSpaceManager->ParseColorSpaceArray(arr, "");
  }
}

TPdfColorSpace TImageParser::GetIndexedBaseColorSpace() const {
  // CSObject may be cast to TIndexedColor only when the family says so, hence the test first.
  if (FColorSpace.ColorSpace != TPdfColorSpace::csIndexed || !FColorSpace.CSObject) return TPdfColorSpace::csUnknown;
  return static_cast<TIndexedColor*>(FColorSpace.CSObject)->FBaseColorSpace.ColorSpace;
}

// Derives FComponents from the colour space. Without a usable space it falls back to 1, and a
// DeviceN count below 1 is raised to 1, so size calculations do not meet zero.
void TImageParser::CalcComponents() {
  using enum TPdfColorSpace;
  switch (FColorSpace.ColorSpace) {
    case csIndexed: case csDeviceGray: case csSeparation:
      FComponents = 1;
      return;
    case csDeviceRGB: case csLab:
      FComponents = 3;
      return;
    case csDeviceCMYK:
      FComponents = 4;
      return;
    case csDeviceN:
      if (FColorSpace.CSObject) {
        FComponents = std::max(1, static_cast<TDeviceNColor*>(FColorSpace.CSObject)->FComponentsCount);
        return;
      }
      FComponents = 1;
      break;
    default:
      FComponents = 1;
      break;
  }
  // A JPEG 2000 codestream may carry its own colour space.
  bool jpx = false;
  for (const AnsiString& f : FFilter) jpx |= ExpandInlineImageName(f) == "JPXDecode";
  if (FOwnMaskType != TMaskType::mtStencil && !jpx)
    ShowError("TImageParser.CalcComponents : unknown color space\rColorSpace: " +
              TColorSpaceManager::GenericColorSpaceToName(FColorSpace));
}

// Reads the header entries of stream and inline images alike into the fields that decoding uses.
// Fields add up and are not cleared, so a parser is meant for one image.
TLumarexStatus TImageParser::LoadFromDictionary(TPDFDictionary* Dict) {
  // FScratch marks an inline image, so LoadFromInlineImage has to create it before calling here.
  const bool inlineImage = FScratch != nullptr;
  if (TPDFArray* decode = AsArray(Entry(Dict, "Decode", inlineImage ? "D" : ""))) {
    for (int32_t i = 0; i < decode->ItemCount(); ++i) {
      TPDFObject* v = Dereference(decode->GetArrayItem(i));
      // A value that is not a number counts as 0, so that the later minimum and maximum pairs do
      // not shift.
      FDecode.push_back(IsNumeric(v) ? v->NumValue() : 0.0f);
    }
    // Only the first pair is tested, so [1 0 1 0 1 0] on an RGB image also sets FPhotoMetric to 0.
    if (decode->ItemCount() >= 2 && RoundsTo(Dereference(decode->GetArrayItem(0)), 1) &&
        RoundsTo(Dereference(decode->GetArrayItem(1)), 0))
      FPhotoMetric = 0;
  }
  TPDFObject* filter = Entry(Dict, "Filter", inlineImage ? "F" : "");
  if (IsName(filter)) {
    FFilter.push_back(filter->StrValue());
  } else if (TPDFArray* names = AsArray(filter)) {
    for (int32_t i = 0; i < names->ItemCount(); ++i) {
      TPDFObject* v = Dereference(names->GetArrayItem(i));
      // An empty name keeps the place of a bad entry; DecodeImageData skips it.
      FFilter.push_back(IsName(v) ? v->StrValue() : AnsiString());
    }
  }
  TPDFObject* parms = Entry(Dict, "DecodeParms", inlineImage ? "DP" : "");
  if (TPDFDictionary* one = AsDictionary(parms)) {
    // A lone dictionary is paired with the first filter, because parameters are matched by index.
    FDecodeParms.push_back(one);
  } else if (TPDFArray* list = AsArray(parms)) {
    for (int32_t i = 0; i < list->ItemCount(); ++i) FDecodeParms.push_back(AsDictionary(Dereference(list->GetArrayItem(i))));
  }
  // The globals belong to the JBIG2Decode filter's own parameters.
  for (size_t i = 0; i < FFilter.size() && i < FDecodeParms.size(); ++i) {
    if (ExpandInlineImageName(FFilter[i]) != "JBIG2Decode" || !FDecodeParms[i]) continue;
    TPDFObject* globals = FDecodeParms[i]->FindValueByKeyName("JBIG2Globals", true);
    if (TPDFStream* s = AsStream(globals)) {
      // Globals in a stream are unfiltered first, while a string is taken as it stands.
      FJBIGParams = s->Unfilter();
    } else if (IsString(globals)) {
      FJBIGParams = globals->StrValue();
    }
  }
  if (TPDFObject* w = Entry(Dict, "Width", inlineImage ? "W" : ""); IsNumeric(w)) FBitmapWidth = RoundToInt(w->NumValue());
  if (TPDFObject* h = Entry(Dict, "Height", inlineImage ? "H" : ""); IsNumeric(h)) FBitmapHeight = RoundToInt(h->NumValue());
  TPDFObject* bpc = Entry(Dict, "BitsPerComponent", inlineImage ? "BPC" : "");
  // Zero means that no depth was given, which the mask branch below relies on to supply 1.
  FBitsPerComponent = IsNumeric(bpc) ? RoundToInt(bpc->NumValue()) : 0;
  if (TPDFObject* i = Entry(Dict, "Interpolate", inlineImage ? "I" : ""); IsBoolean(i)) FInterpolate = i->BoolValue();
  TPDFObject* mask = Entry(Dict, "ImageMask", inlineImage ? "IM" : "", inlineImage);
  const bool imageMask = IsBoolean(mask) && mask->BoolValue();
  if (imageMask) {
    // A mask is one bit a sample unless it says otherwise.
    if (FBitsPerComponent == 0) FBitsPerComponent = 1;
    if (inlineImage) FIsMask = true;
    // Only a 1-bit mask is a stencil; one of another depth is decoded as a gray image.
    if (FBitsPerComponent == 1) FOwnMaskType = TMaskType::mtStencil;
  }
  if (imageMask) {
    FColorSpace.ColorSpace = TPdfColorSpace::csDeviceGray;
  } else if (FColorSpace.ColorSpace == TPdfColorSpace::csUnknown) {
    // (an inline image's named space may have been found in the resources already)
    if (TPDFObject* cs = Entry(Dict, "ColorSpace", inlineImage ? "CS" : "")) ParseImageColorSpace(cs, FColorSpace);
  }
  if (!inlineImage) {
    // Colour-key ranges are applied while the samples are at hand.
    TPDFArray* key = AsArray(Dict->FindValueByKeyName("Mask", true));
    // With a soft mask stream the key ranges are not even read, so BuildKeyAlpha is not run and
    // LoadMasks cannot choose the colour key.
    if (key && !IsStream(Dict->FindValueByKeyName("SMask", true))) {
      for (int32_t i = 0; i < key->ItemCount(); ++i) {
        TPDFObject* v = Dereference(key->GetArrayItem(i));
        FMaskColor.push_back(IsNumeric(v) ? v->NumValue() : 0.0f);
      }
    }
  }
  // Comes last because it reads the colour space, the filters and the mask type set above.
  CalcComponents();
  return TLumarexStatus::lxOK;
}

// Serves both an image and, through LoadMaskChild, its mask. The header is read first, since
// decoding needs the sizes, filters and key ranges; masks follow only after the image itself has
// decoded.
TLumarexStatus TImageParser::LoadFromPDFStream(TPDFStream* Source) {
  TPDFDictionary* dict = Source ? Source->Dictionary() : nullptr;
  if (!dict) return TLumarexStatus::lxGenericError;
  LoadFromDictionary(dict);
  // Only an image without masks may be decoded smaller: a mask must meet it at its size.
  if (dict->FindValueByKeyName("SMask", true) || dict->FindValueByKeyName("Mask", true)) FDrawSize = {};
  FData = Source->StrValue();
  TLumarexStatus status = DecodeImageData();
  if (status != TLumarexStatus::lxOK) return status;
  if (FOwnMaskType == TMaskType::mtStencil && FIsMask) {
    // The parent finds the painted stencil in FGPBitmap.
    ComposeBitmap();
    if (!FComposedBitmap) {
      ShowError("LoadFromPDFStream: Error composing bitmap");
      return TLumarexStatus::lxGenericError;
    }
    // The parent reads FGPBitmap, so the composed result is moved there, and GetGpBitmap of this
    // child returns null from then on.
    FGPBitmap = std::move(FComposedBitmap);
    FStencil = false;
    return TLumarexStatus::lxOK;
  }
  // A mask child has FIsMask set and stops here, so masks of a mask are not followed. This also
  // ends the recursion when a mask stream names itself as its own mask.
  if (FOwnMaskType == TMaskType::mtNone && !FIsMask) return LoadMasks(dict);
  return TLumarexStatus::lxOK;
}

// FMaskImage and FOwnMaskType change only after the child has loaded. After a failure the type is
// still mtNone, which lets LoadMasks go on to the Mask entry.
TLumarexStatus TImageParser::LoadMaskChild(TPDFStream* Source, TMaskType Kind) {
  auto child = std::make_unique<TImageParser>(FPDFDocument);
  // Must be set before loading, as it decides how the child ends its own load.
  child->FIsMask = true;
  const TLumarexStatus status = child->LoadFromPDFStream(Source);
  if (status != TLumarexStatus::lxOK) return status;
  FMaskImage = std::move(child);
  FOwnMaskType = Kind;
  return TLumarexStatus::lxOK;
}

TLumarexStatus TImageParser::LoadMasks(TPDFDictionary* Dict) {
  TLumarexStatus result = TLumarexStatus::lxOK;
  if (TPDFStream* smask = AsStream(Dict->FindValueByKeyName("SMask", true))) {
    result = LoadMaskChild(smask, TMaskType::mtSoft);
    TPDFDictionary* maskDict = smask->Dictionary();
    if (TPDFArray* matte = maskDict ? AsArray(maskDict->FindValueByKeyName("Matte", true)) : nullptr) {
      // At most four values are kept, each clamped to 0..1.
      for (int32_t i = 0; i < matte->ItemCount() && i < 4; ++i) {
        TPDFObject* v = Dereference(matte->GetArrayItem(i));
        FMatte.push_back(IsNumeric(v) ? std::clamp(v->NumValue(), 0.0f, 1.0f) : 0.0f);
      }
    }
  }
  // Reached with mtNone when there is no soft mask or when it failed to load. A Mask stream then
  // replaces the failed status with its own.
  if (FOwnMaskType == TMaskType::mtNone) {
    TPDFObject* mask = Dict->FindValueByKeyName("Mask", true);
    if (TPDFStream* s = AsStream(mask)) {
      result = LoadMaskChild(s, TMaskType::mtExplicit);
    } else if (IsArray(mask) && !FMaskColor.empty()) {
      // Nothing is decoded here: the ranges were applied while the samples were being built.
      FOwnMaskType = TMaskType::mtColorKey;
    }
  }
  return result;
}

// Collects the header tokens into the text of a dictionary, parses that with a scratch document,
// and then shares LoadFromDictionary and DecodeImageData with stream images. Mask entries are not
// loaded on this path.
TLumarexStatus TImageParser::LoadFromInlineImage(TTokenizer& Tokenizer, TPDFDictionary* ResourcesDict) {
  AnsiString text = "<<";
  std::string_view token;
  // An empty token also ends the loop, so a header cut off before ID cannot run on; that case is
  // turned into an error after the dictionary has been read.
  for (token = Tokenizer.NextToken(); !token.empty() && token != "ID"; token = Tokenizer.NextToken()) {
    text += ' ';
    // Abbreviated names are written out, so that the header reads as an image dictionary.
    text += token[0] == '/' ? ExpandInlineImageName(token) : AnsiString(token);
  }
  text += " >>";
  // The header's objects belong to this image, not to the document.
  FScratch = std::make_unique<TPDFDocument>();
  if (TPDFDocument* doc = FPDFDocument)
    FScratch->SetIndirectObjectResolver([doc](int32_t n, int32_t g) { return doc->ResolveReference(n, g); });
  TPDFDictionary* dict = AsDictionary(FScratch->ParseObject(text));
  // If the text does not parse as a dictionary, an empty one takes its place, so the steps below
  // need no null check.
  if (!dict) dict = FScratch->CreateObjectDictionary();
  if (TPDFObject* cs = Entry(dict, "ColorSpace", "CS"); IsName(cs)) {
    const AnsiString& name = cs->StrValue();
    // The three device names are not looked up in the resources. Another name found there sets
    // FColorSpace now, and LoadFromDictionary keeps it unless the image is a mask; a name not
    // found is left to LoadFromDictionary.
    if (name != "DeviceGray" && name != "DeviceRGB" && name != "DeviceCMYK" && ResourcesDict) {
      // A colour space of the resources.
      if (TPDFDictionary* spaces = AsDictionary(ResourcesDict->FindValueByKeyName("ColorSpace", true))) {
        if (TPDFObject* v = spaces->FindValueByKeyName(name, true)) {
          ParseImageColorSpace(v, FColorSpace);
        }
      }
    }
  }
  LoadFromDictionary(dict);
  if (TPDFObject* cs = Entry(dict, "ColorSpace", "CS");
      cs && FColorSpace.ColorSpace == TPdfColorSpace::csUnknown && !FIsMask)
    ShowError("Inline Image error: cannot find ColorSpace. CS: /" + (IsName(cs) ? cs->StrValue() : AnsiString()));
  if (token != "ID") return TLumarexStatus::lxGenericError;

  int64_t start = 0, length = 0;
  if (Tokenizer.FindInlineImageData(start, length, ExpectedInlineLength(*this, Tokenizer.FDataLength))) {
    // The found start counts from 1, so start - 1 is the offset into the data. When nothing is
    // found FData stays empty, and DecodeImageData returns lxAborted.
    FData = Tokenizer.FData.substr(size_t(start - 1), size_t(length));
  } else {
    ShowError("Inline image error: can not found EI token");
  }
  if (FBitmapWidth < 1 || FBitmapHeight < 1) return TLumarexStatus::lxGenericError;
  return DecodeImageData();
}

}  // namespace vx
