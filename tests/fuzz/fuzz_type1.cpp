// Fuzzes the Type 1 program and charstring interpreter. Input starting with "%!" is a whole
// program (lengths found from eexec); other input is split at blank lines into the charstring of
// glyph "a" and subroutines 0, 1, ..., written unencrypted (lenIV -1) into an eexec portion.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/uGlobals.h"
#include "fonts/uFontType1.h"

namespace {

std::string Encrypt(std::string_view Plain) {
  std::string out;
  uint32_t r = 55665;
  for (unsigned char p : Plain) {
    const uint8_t c = uint8_t(p ^ (r >> 8));
    out += char(c);
    r = ((c + r) * 52845u + 22719u) & 0xFFFFu;
  }
  return out;
}

std::string Program(std::string_view Input) {
  std::vector<std::string_view> parts;
  for (size_t pos = 0;;) {
    const size_t sep = Input.find("\n\n", pos);
    parts.push_back(Input.substr(pos, sep == std::string_view::npos ? std::string_view::npos : sep - pos));
    if (sep == std::string_view::npos || parts.size() > 64) break;
    pos = sep + 2;
  }
  std::string plain = "xxxx/Private 8 dict begin /RD {string currentfile exch readstring pop} def /lenIV -1 def /Subrs " +
                      std::to_string(parts.size() - 1) + " array\n";
  for (size_t i = 1; i < parts.size(); ++i)
    plain += "dup " + std::to_string(i - 1) + " " + std::to_string(parts[i].size()) + " RD " + std::string(parts[i]) + " NP\n";
  plain += "ND /CharStrings 2 dict begin /a " + std::to_string(parts[0].size()) + " RD " + std::string(parts[0]) +
           " ND /A 3 RD \x8b\x8b\x0d ND end";
  return "%!FontType1\n/FontMatrix [0.001 0 0 0.001 0 0] def\ncurrentfile eexec\n" + Encrypt(plain);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  vx::SilentMode = 1;
  const std::string_view input(reinterpret_cast<const char*>(Data), Size);
  vx::TFontType1PFBParser p;
  if (input.substr(0, 2) == "%!" || (Size > 0 && Data[0] == 128)) p.LoadFromData(std::string(input), 0, 0, 0);
  else p.LoadFromData(Program(input), 0, 0, 0);
  const int glyphs = p.Items() < 256 ? p.Items() : 256;
  for (int g = 0; g < glyphs; ++g) p.CreateGliphShape(p.Chars()[g].CharName);
  return 0;
}
