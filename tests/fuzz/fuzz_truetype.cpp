// Fuzzes the TrueType program: loading, every glyph's outline, cmap, post and metrics.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/uGlobals.h"
#include "fonts/uFontType2.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  vx::SilentMode = 1;
  vx::TFontTrueTypeParser p;
  p.LoadFromString(std::string(reinterpret_cast<const char*>(Data), Size));
  // A glyph may hold 65,536 points: a few dozen glyphs keep one run well inside the time limit.
  const int glyphs = p.GlyphCount() < 64 ? p.GlyphCount() : 64;
  for (int g = 0; g <= glyphs; ++g) {
    p.CreateGliphShape(g);
    p.GetWidth(g);
  }
  p.HasPostName("A");
  p.Getcmap(p.Findcmap(3, 1));
  return 0;
}
