// The glyph command list.
#include <charconv>

#include "fonts/FontCmdStack.h"

namespace vx {

// Keeps a glyph's commands as fixed-size entries that point into one shared parameter array, and
// prints them as text. AddCommand stores where a command's values begin, and GetEntry and
// GetOutput find them again through that offset, so the two vectors must grow and be cleared
// together.
const char* FontOperatorName(TFontOperator Op) {
  // The operator's value is the index, so the names must follow the enumeration's order.
  static const char* const Names[] = {"hsbw",    "sbw",  "rrcurveto", "flex",     "t2flex",
                                      "rmoveto", "setcurrentpoint", "rlineto", "seac", "closepath",
                                      "endchar", "hintmask", "cntrmask", "hstem", "vstem"};
  const auto i = static_cast<size_t>(Op);
  return i < std::size(Names) ? Names[i] : "unknown";
}

void TFontCmdStack::AddCommand(TFontOperator ACmd, int32_t AParamCount, const float* AParams) {
  if (AParamCount < 0) AParamCount = 0;
  // The offset is taken before the values are appended: after commands with 2 and 6 values, the
  // third gets First 8.
  FEntries.push_back({ACmd, AParamCount, static_cast<uint32_t>(FParams.size())});
  FParams.insert(FParams.end(), AParams, AParams + AParamCount);
}

TFontCommand TFontCmdStack::GetEntry(int32_t Idx) const {
  const TEntry& e = FEntries[Idx];
  const float* p = FParams.data() + e.First;
  return {e.Command, e.ParamCount, TSingleArray(p, p + e.ParamCount)};
}

std::string TFontCmdStack::GetOutput() const {
  std::string out;
  for (int32_t i = 0; i < Count(); ++i) {
    if (i) out += '\r';
    out += FontOperatorName(FEntries[i].Command);
    out += '(';
    for (int32_t k = 0; k < FEntries[i].ParamCount; ++k) {
      if (k) out += ", ";
      char buf[32];
      auto r = std::to_chars(buf, buf + sizeof buf, Params(i)[k]);
      out.append(buf, r.ptr);
    }
    out += ')';
  }
  return out;
}

}  // namespace vx
