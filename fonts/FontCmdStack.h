// The normalised outline commands into which the Type 1 and Type 2 charstring interpreters
// translate one glyph.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/uGlobals.h"

namespace vx {

enum class TFontOperator : uint16_t {
  hsbw = 0,             // sbx, wx
  sbw = 1,              // sbx, sby, wx, wy
  rrcurveto = 2,        // three relative points
  flex = 3,             // seven relative points, the reference point first
  t2flex = 4,           // two relative curves (12 values, a 13th rides along unused)
  rmoveto = 5,          // dx, dy
  setcurrentpoint = 6,  // x, y (absolute)
  rlineto = 7,          // dx, dy
  seac = 8,             // asb, adx, ady
  closepath = 9,
  endchar = 10,
  hintmask = 11,
  cntrmask = 12,
  hstem = 13,
  vstem = 14,
};

// The name of an operator ("rmoveto"); "unknown" outside the enumeration.
const char* FontOperatorName(TFontOperator Op);

struct TFontCommand {
  TFontOperator Command = TFontOperator::endchar;
  int32_t ParamCount = 0;
  TSingleArray Params;
};

// Commands in order; the parameters of all commands share one flat array.
class TFontCmdStack {
 public:
  TFontCmdStack() { FEntries.reserve(20); }

  // Appends a command with a copy of the first ParamCount values of Params.
  void AddCommand(TFontOperator ACmd, int32_t AParamCount, const float* AParams);
  // A copy of command Idx (0 <= Idx < Count()).
  TFontCommand GetEntry(int32_t Idx) const;
  // Operator name, "(", parameters separated by ", ", ")"; commands separated by CR.
  std::string GetOutput() const;

  int32_t Count() const { return static_cast<int32_t>(FEntries.size()); }
  size_t Capacity() const { return FEntries.capacity(); }
  TFontOperator Command(int32_t Idx) const { return FEntries[Idx].Command; }
  int32_t ParamCount(int32_t Idx) const { return FEntries[Idx].ParamCount; }
  const float* Params(int32_t Idx) const { return FParams.data() + FEntries[Idx].First; }
  void Clear() {
    FEntries.clear();
    FParams.clear();
  }

 private:
  struct TEntry {
    TFontOperator Command;
    int32_t ParamCount;
    uint32_t First;
  };
  std::vector<TEntry> FEntries;
  std::vector<float> FParams;
};

}  // namespace vx
