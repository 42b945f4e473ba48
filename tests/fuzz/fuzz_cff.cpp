// Fuzzes the CFF program (bare or OpenType) and the Type 2 charstring interpreter.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/uGlobals.h"
#include "fonts/uFontType1.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  vx::SilentMode = 1;
  vx::TFontType1CFFParser p;
  p.LoadFromString(std::string(reinterpret_cast<const char*>(Data), Size));
  const int glyphs = p.Items() < 256 ? p.Items() : 256;
  for (int g = 0; g < glyphs; ++g) p.CreateGliphShape(p.Chars()[g].CharName);
  return 0;
}
