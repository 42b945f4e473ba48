#include <algorithm>
#include <string>

#include "core/Numbers.h"
#include "core/uPDFParser.h"
#include "render/FunctionEntries.h"
#include "render/uPDFFunctions.h"

namespace vx {

int32_t ReadFunctionNumbers(TPDFDictionary* Dict, std::string_view Key, float* Dest, int32_t Capacity) {
  TPDFArray* array = Dict ? AsArray(Dict->FindValueByKeyName(Key, true)) : nullptr;
  if (!array) return -1;
  const int32_t n = std::min(array->ItemCount(), Capacity);
  for (int32_t i = 0; i < n; ++i) {
    TPDFObject* item = array->GetArrayItem(i);
    if (IsNumeric(item)) Dest[i] = item->NumValue();
  }
  return array->ItemCount();
}

float TPDFFunction::InterpolateLinear(float x, float xmin, float xmax, float ymin, float ymax) {
  const float dx = xmax - xmin;
  const float slope = dx == 0 ? 0.0f : (ymax - ymin) / dx;
  return ymax + slope * (x - xmax);
}

TPDFFunction::TPDFFunction(TPDFObject* Source, TPDFFunctionType FType, TFunctionNesting* Nesting) {
  FFunctionType = FType;
  ReadCommon(Source);
  switch (FType) {
    case TPDFFunctionType::ftSampled:
      ReadSampled();
      break;
    case TPDFFunctionType::ftExponential:
      ReadExponential();
      break;
    case TPDFFunctionType::ftStitching: {
      TFunctionNesting own{0, 1};
      ReadStitching(Nesting ? *Nesting : own);
      break;
    }
    case TPDFFunctionType::ftPostScript:
      ReadCalculator();
      break;
    case TPDFFunctionType::ftIdentity:
      break;
  }
}

TPDFFunction::~TPDFFunction() {
  for (auto& f : FFunctions) f.reset();
  FFunctions.clear();
}

void TPDFFunction::ReadCommon(TPDFObject* Source) {
  Source = Dereference(Source);
  FDict = GetDictionaryOf(Source);
  if (TPDFStream* stream = AsStream(Source)) FStream = stream->Unfilter();

  FInputValueCount = ReadPairs("Domain", FDomain, "PDF Function error: Too many items in Domain");
  FOutputValueCount = ReadPairs("Range", FRange, "PDF Function error: Too many items in Range");
  FHasRange = FOutputValueCount >= 0;
  FInputValueCount = std::max(FInputValueCount, 0);
  FOutputValueCount = std::max(FOutputValueCount, 0);
}

int32_t TPDFFunction::ReadPairs(std::string_view Key, std::array<float, MaxPairNumbers>& Pairs, const char* TooMany) {
  const int32_t count = ReadFunctionNumbers(FDict, Key, Pairs.data(), MaxPairNumbers);
  if (count < 0) return -1;
  if (count / 2 <= MaxValues) return count / 2;
  Pairs.fill(0);
  ShowError(TooMany);
  return -1;
}

void TPDFFunction::Transform(TSingleArray& d_in, TSingleArray& d_out) {
  if (FFunctionType == TPDFFunctionType::ftIdentity) {
    d_out = d_in;
    return;
  }
  float in[MaxValues] = {};
  float out[MaxValues];
  const size_t held = std::min<size_t>(d_in.size(), MaxValues);
  std::copy_n(d_in.begin(), held, in);
  const int32_t n = Run(in, static_cast<int32_t>(held), out);
  std::copy_n(in, held, d_in.begin());
  d_out.assign(out, out + n);
}

int32_t TPDFFunction::Evaluate(std::span<const float> In, std::span<float, MaxValues> Out) {
  float in[MaxValues] = {};
  const size_t held = std::min<size_t>(In.size(), MaxValues);
  std::copy_n(In.begin(), held, in);
  return Run(in, static_cast<int32_t>(held), Out.data());
}

int32_t TPDFFunction::Run(float* In, int32_t InCount, float* Out) {
  switch (FFunctionType) {
    case TPDFFunctionType::ftIdentity:
      std::copy_n(In, InCount, Out);
      return InCount;
    case TPDFFunctionType::ftSampled:
      return RunSampled(In, Out);
    case TPDFFunctionType::ftExponential:
      return RunExponential(In, Out);
    case TPDFFunctionType::ftStitching:
      return RunStitching(In, InCount, Out);
    case TPDFFunctionType::ftPostScript:
      return RunCalculator(In, Out);
  }
  return 0;
}

std::unique_ptr<TPDFFunction> CreatePDFFunction(TPDFObject* Source) {
  TFunctionNesting nesting;
  return CreatePDFFunction(Source, nesting);
}

std::unique_ptr<TPDFFunction> CreatePDFFunction(TPDFObject* Source, TFunctionNesting& Nesting) {
  Source = Dereference(Source);
  TPDFDictionary* dict = GetDictionaryOf(Source);
  if (!dict) return nullptr;
  TPDFObject* type = dict->FindValueByKeyName("FunctionType", false);
  if (!IsNumeric(type)) return nullptr;
  const int32_t value = RoundToInt(type->NumValue());
  TPDFFunctionType kind;
  switch (value) {
    case -1: kind = TPDFFunctionType::ftIdentity; break;
    case 0: kind = TPDFFunctionType::ftSampled; break;
    case 2: kind = TPDFFunctionType::ftExponential; break;
    case 3: kind = TPDFFunctionType::ftStitching; break;
    case 4: kind = TPDFFunctionType::ftPostScript; break;
    default:
      ShowError("Unknown function type: " + std::to_string(value));
      return nullptr;
  }
  // A tree is bounded in depth and size: sub-functions shared by reference would otherwise
  // multiply, and a function that lists itself would never end.
  if (Nesting.Depth > TPDFFunction::MaxNesting || Nesting.Made >= TPDFFunction::MaxTreeFunctions) {
    if (!Nesting.Reported) ShowError("PDF Function error: Too many nested functions");
    Nesting.Reported = true;
    return nullptr;
  }
  ++Nesting.Made;
  return std::make_unique<TPDFFunction>(Source, kind, &Nesting);
}

}  // namespace vx
