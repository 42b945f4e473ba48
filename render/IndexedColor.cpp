#include <algorithm>
#include <array>

#include "core/Numbers.h"
#include "core/uPDFParser.h"
#include "render/ColorBytes.h"
#include "render/DeviceNColor.h"
#include "render/IndexedColor.h"
#include "render/LabColor.h"
#include "render/SeparationColor.h"

namespace vx {

TIndexedColor::TIndexedColor(TPDFDocument* PDF, TPDFArray* Source, const AnsiString& AResName, int32_t Nesting)
    : FPDFDocument(PDF), FResName(AResName), FColorSpaceManager(std::make_unique<TColorSpaceManager>(PDF, Nesting)) {
  if (!Source || Source->ItemCount() != 4)
    ShowError("Invalid number of entries in Indexed color space. Name: " + AResName);
  if (!Source) return;

  TPDFObject* base = Dereference(Source->GetArrayItem(1));
  if (IsName(base)) FBaseColorSpace = TColorSpaceManager::NameToGenericColorSpace(base->StrValue());
  else if (TPDFArray* array = AsArray(base)) FBaseColorSpace = FColorSpaceManager->ParseColorSpaceArray(array, AnsiString());
  if (FBaseColorSpace.ColorSpace == TPdfColorSpace::csUnknown)
    ShowError("Cannot found base colorspace names in Indexed color space. Name: " + AResName);

  // The highest index of a palette is at most 255.
  TPDFObject* hival = Dereference(Source->GetArrayItem(2));
  if (IsNumeric(hival)) FHival = std::clamp(RoundToInt(hival->NumValue()), 0, 255);
  else ShowError("Cannot found Hival in Indexed color space. Name: " + AResName);

  TPDFObject* lookup = Dereference(Source->GetArrayItem(3));
  if (IsString(lookup)) FLookup = lookup->StrValue();
  else if (TPDFStream* stream = AsStream(lookup)) FLookup = stream->Unfilter();
  else ShowError("Cannot found Lookup table in Indexed color space. Name: " + AResName);
}

TIndexedColor::~TIndexedColor() {
  FRGBColorPalette.clear();
  FColorSpaceManager.reset();
}

const AnsiString& TIndexedColor::GetRGBColorPalette(bool ReverseCMYK) {
  if (!FRGBColorPalette.empty()) return FRGBColorPalette;
  const size_t n = size_t(GetEntriesCount());
  auto pad = [this](size_t length) {
    if (FLookup.size() < length) FLookup.resize(length, '\0');
  };
  AnsiString palette;
  switch (FBaseColorSpace.ColorSpace) {
    case TPdfColorSpace::csDeviceRGB:
      pad(3 * n);
      palette = FLookup.substr(0, 3 * n);
      break;
    case TPdfColorSpace::csDeviceCMYK: {
      pad(4 * n);
      const size_t entries = FLookup.size() / 4;
      palette.resize(3 * entries);
      for (size_t i = 0; i < entries; ++i) {
        uint8_t b[4];
        for (size_t k = 0; k < 4; ++k) {
          const uint8_t v = uint8_t(FLookup[4 * i + k]);
          b[k] = ReverseCMYK ? uint8_t(255 - v) : v;
        }
        const TARGBColorByte c = CMYKToColor(b[0], b[1], b[2], b[3]);
        palette[3 * i] = char(c.Red);
        palette[3 * i + 1] = char(c.Green);
        palette[3 * i + 2] = char(c.Blue);
      }
      break;
    }
    case TPdfColorSpace::csDeviceGray:
      pad(n);
      palette.resize(3 * n);
      for (size_t i = 0; i < n; ++i) palette[3 * i] = palette[3 * i + 1] = palette[3 * i + 2] = FLookup[i];
      break;
    case TPdfColorSpace::csDeviceN: {
      auto* deviceN = static_cast<TDeviceNColor*>(FBaseColorSpace.CSObject);
      const size_t c = deviceN ? size_t(deviceN->FComponentsCount) : 0;
      // Read as if padded: the bytes past the lookup are 0 (c comes from the file, so the lookup
      // is not grown to c * n).
      palette.resize(3 * n);
      std::vector<float> values(c);
      for (size_t i = 0; i < n; ++i) {
        for (size_t k = 0; k < c; ++k) {
          const size_t at = c * i + k;
          values[k] = at < FLookup.size() ? float(uint8_t(FLookup[at])) / 255.0f : 0.0f;
        }
        const TARGBColorByte color = deviceN ? deviceN->GetColor(values) : TARGBColorByte{255, 0, 0, 0};
        palette[3 * i] = char(color.Red);
        palette[3 * i + 1] = char(color.Green);
        palette[3 * i + 2] = char(color.Blue);
      }
      break;
    }
    case TPdfColorSpace::csLab: {
      // L* over 0..100, a* and b* over their ranges, one byte each.
      const auto* lab = static_cast<const TLABColor*>(FBaseColorSpace.CSObject);
      const TLABColor defaults;
      if (!lab) lab = &defaults;
      pad(3 * n);
      palette.resize(3 * n);
      for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = reinterpret_cast<const uint8_t*>(FLookup.data()) + 3 * i;
        uint8_t r, g, b;
        lab->GetColor(e[0] * 100.0f / 255.0f, lab->FRangeAMin + e[1] * (lab->FRangeAMax - lab->FRangeAMin) / 255.0f,
                      lab->FRangeBMin + e[2] * (lab->FRangeBMax - lab->FRangeBMin) / 255.0f, r, g, b);
        palette[3 * i] = char(r);
        palette[3 * i + 1] = char(g);
        palette[3 * i + 2] = char(b);
      }
      break;
    }
    case TPdfColorSpace::csSeparation: {
      auto* sep = static_cast<TSeparationColor*>(FBaseColorSpace.CSObject);
      pad(n);
      palette.resize(3 * n);
      for (size_t i = 0; i < n; ++i) {
        const TARGBColorByte c = sep ? sep->GetColor(uint8_t(FLookup[i]) / 255.0f) : TARGBColorByte{255, 0, 0, 0};
        palette[3 * i] = char(c.Red);
        palette[3 * i + 1] = char(c.Green);
        palette[3 * i + 2] = char(c.Blue);
      }
      break;
    }
    default:
      if (!FReported)
        ShowError("Cannot generate color palette from indexed color space. base color space: " +
                  TColorSpaceManager::GenericColorSpaceToName(FBaseColorSpace));
      FReported = true;
      break;
  }
  FRGBColorPalette = std::move(palette);
  return FRGBColorPalette;
}

TARGBColorByte TIndexedColor::GetColor(float Input) {
  TARGBColorByte result{255, 0, 0, 0};
  const int32_t index = std::clamp(RoundToInt(Input), 0, 255);
  if (index > FHival) return result;
  const AnsiString& palette = GetRGBColorPalette(false);
  if (palette.size() < 3 * size_t(index) + 3) return result;
  result.Red = uint8_t(palette[3 * size_t(index)]);
  result.Green = uint8_t(palette[3 * size_t(index) + 1]);
  result.Blue = uint8_t(palette[3 * size_t(index) + 2]);
  return result;
}

}  // namespace vx
