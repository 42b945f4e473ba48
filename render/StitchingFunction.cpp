#include <algorithm>

#include "core/uPDFParser.h"
#include "render/FunctionEntries.h"
#include "render/uPDFFunctions.h"

namespace vx {

void TPDFFunction::ReadStitching(TFunctionNesting& Nesting) {
  if (TPDFArray* functions = FDict ? AsArray(FDict->FindValueByKeyName("Functions", true)) : nullptr) {
    int32_t k = functions->ItemCount();
    if (k > MaxSubFunctions) {
      ShowError("PDF Function error: Too many items in Functions");
      k = 0;
    }
    FFuncCount = k;
    FFunctions.resize(size_t(k));
    ++Nesting.Depth;
    for (int32_t i = 0; i < k; ++i)
      if (TPDFObject* item = Dereference(functions->GetArrayItem(i)))
        FFunctions[size_t(i)] = CreatePDFFunction(item, Nesting);
    --Nesting.Depth;
  }
  const int32_t k = FFuncCount;

  std::array<float, MaxSubFunctions + 1> bounds{};
  const int32_t boundsCount = ReadFunctionNumbers(FDict, "Bounds", bounds.data(), MaxSubFunctions);
  if (boundsCount < 0) {
    ShowError("Missing Bounds entry in stitching function");
    FBounds[0] = 0;
    FBounds[1] = 1;
  } else if (boundsCount != k - 1) {
    ShowError("Invalid Bounds entry in stitching function");
  } else {
    FBounds[0] = FDomain[0];
    std::copy_n(bounds.begin(), k - 1, FBounds.begin() + 1);
    FBounds[size_t(k)] = FDomain[1];
  }

  std::array<float, MaxPairNumbers> encode{};
  const int32_t encodeCount = ReadFunctionNumbers(FDict, "Encode", encode.data(), MaxPairNumbers);
  if (encodeCount < 0)
    ShowError("Missing Encode entry in stitching function");
  else if (encodeCount != 2 * k)
    ShowError("Invalid Encode entry in stitching function");
  else
    FEncode = encode;

  for (int32_t i = 0; i < k; ++i) {
    const float width = FBounds[size_t(i + 1)] - FBounds[size_t(i)];
    FScale[size_t(i)] = width == 0 ? 0.0f : (FEncode[size_t(2 * i + 1)] - FEncode[size_t(2 * i)]) / width;
  }
}

int32_t TPDFFunction::RunStitching(float* In, int32_t InCount, float* Out) {
  // Sized before anything is chosen: a slot without a function gives zeros.
  std::fill_n(Out, FOutputValueCount, 0.0f);
  const float x = ClipToInterval(In[0], FDomain[0], FDomain[1]);
  In[0] = x;
  if (FFuncCount == 0) return FOutputValueCount;
  int32_t i = 0;
  while (i < FFuncCount - 1 && !(x < FBounds[size_t(i + 1)])) ++i;
  In[0] = (x - FBounds[size_t(i)]) * FScale[size_t(i)] + FEncode[size_t(2 * i)];
  TPDFFunction* f = FFunctions[size_t(i)].get();
  return f ? f->Run(In, std::max(InCount, 1), Out) : FOutputValueCount;
}

}  // namespace vx
