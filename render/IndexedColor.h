// The Indexed colour space: a palette of colours in a base space.
#pragma once

#include <cstdint>
#include <memory>

#include "core/uGlobals.h"
#include "render/ColorSpaceManager.h"
#include "render/GenericColorSpace.h"

namespace vx {

class TPDFArray;
class TPDFDocument;

class TIndexedColor : public TColorSpaceObject {
 public:
  // Reads [/Indexed base hival lookup]; hival is held to 0..255. Nesting: that of the manager
  // that makes it; the base space is parsed one level deeper by a private manager.
  TIndexedColor(TPDFDocument* PDF, TPDFArray* Source, const AnsiString& AResName, int32_t Nesting = 0);
  ~TIndexedColor() override;

  // hival + 1.
  int32_t GetEntriesCount() const { return FHival < 0 ? 0 : FHival + 1; }
  // The palette entry of a rounded index; opaque black past hival or without a palette.
  TARGBColorByte GetColor(float Input);
  // R, G, B bytes per entry for a gray, RGB, CMYK (ReverseCMYK inverts the bytes) or DeviceN
  // base, built on the first call and kept (later ReverseCMYK values have no effect). A lookup
  // shorter than the palette needs reads as padded with zero bytes.
  const AnsiString& GetRGBColorPalette(bool ReverseCMYK);

  TPDFDocument* FPDFDocument = nullptr;
  TGenericColorSpace FBaseColorSpace;
  int32_t FHival = 0;
  AnsiString FLookup;
  AnsiString FResName;
  std::unique_ptr<TColorSpaceManager> FColorSpaceManager;
  AnsiString FRGBColorPalette;

 private:
  bool FReported = false;
};

}  // namespace vx
