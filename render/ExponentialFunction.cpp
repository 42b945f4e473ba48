#include <cmath>

#include "core/uPDFParser.h"
#include "render/FunctionEntries.h"
#include "render/uPDFFunctions.h"

namespace vx {

namespace {

// /C0 or /C1 into Values; an array of c values gives the output count when none is known yet.
// Returns false when the key holds no array.
bool ReadEndValues(TPDFDictionary* Dict, std::string_view Key, std::array<float, TPDFFunction::MaxValues>& Values,
                   int32_t& OutputCount, const char* TooMany) {
  std::array<float, TPDFFunction::MaxValues> read{};
  const int32_t count = ReadFunctionNumbers(Dict, Key, read.data(), TPDFFunction::MaxValues);
  if (count < 0) return false;
  if (count > TPDFFunction::MaxValues) {
    ShowError(TooMany);
    return true;
  }
  if (OutputCount == 0) OutputCount = count;
  Values = read;
  return true;
}

}  // namespace

void TPDFFunction::ReadExponential() {
  if (!ReadEndValues(FDict, "C0", FC0, FOutputValueCount, "PDF Function error: Too many items in C0")) FC0[0] = 0;
  if (!ReadEndValues(FDict, "C1", FC1, FOutputValueCount, "PDF Function error: Too many items in C1")) FC1[0] = 1;
  if (FOutputValueCount == 0) FOutputValueCount = 1;
  FN = FDict ? FDict->FindValueByKeyNameDbl("N", true, 1.0f) : 1.0f;
}

int32_t TPDFFunction::RunExponential(float* In, float* Out) const {
  const float x = ClipToInterval(In[0], FDomain[0], FDomain[1]);
  In[0] = x;
  const float xn = FN == 1.0f ? x : std::pow(x, FN);
  for (int32_t j = 0; j < FOutputValueCount; ++j) {
    float v = FC0[size_t(j)] + xn * (FC1[size_t(j)] - FC0[size_t(j)]);
    if (FHasRange) v = ClipToInterval(v, FRange[size_t(2 * j)], FRange[size_t(2 * j + 1)]);
    Out[j] = v;
  }
  return FOutputValueCount;
}

}  // namespace vx
