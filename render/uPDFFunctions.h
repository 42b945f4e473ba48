// PDF functions: sampled (type 0), exponential (2), stitching (3), PostScript calculator (4) and
// identity. A function is read once from its dictionary or stream and then evaluated any number
// of times, per pixel in shadings and images: evaluation allocates nothing beyond the caller's
// output array.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "core/uGlobals.h"
#include "render/CalculatorProgram.h"

namespace vx {

class TPDFObject;
class TPDFDictionary;

enum class TPDFFunctionType : uint16_t {
  ftIdentity = 0,
  ftSampled = 1,
  ftExponential = 2,
  ftStitching = 3,
  ftPostScript = 4,
};

// How deep and how large one tree of functions (a stitching function and everything under it)
// may get; shared by every function created for the tree.
struct TFunctionNesting {
  int32_t Depth = 0;  // stitching levels above the function being made
  int32_t Made = 0;   // functions made so far
  bool Reported = false;
};

class TPDFFunction {
 public:
  // Inputs, outputs, /Size, /C0 and /C1 values; (min, max) pairs of /Domain, /Range, /Encode
  // and /Decode.
  static constexpr int32_t MaxValues = 32;
  static constexpr int32_t MaxPairNumbers = 2 * MaxValues;
  static constexpr int32_t MaxSubFunctions = 16;
  // Stitching levels, and functions in one tree.
  static constexpr int32_t MaxNesting = 8;
  static constexpr int32_t MaxTreeFunctions = 256;
  // Values the calculator stack keeps; a push onto a full stack drops the oldest value.
  static constexpr int32_t CalculatorStackLimit = 1024;
  // Samples decoded in advance at most; larger tables are read from the data at each evaluation.
  static constexpr int64_t MaxCachedSamples = int64_t(1) << 20;

  // Reads the entries of the given kind from a dictionary, or from a stream and its dictionary.
  // Sub-functions are made as members of Nesting's tree (a tree of its own without one).
  TPDFFunction(TPDFObject* Source, TPDFFunctionType FType, TFunctionNesting* Nesting = nullptr);
  ~TPDFFunction();
  TPDFFunction(const TPDFFunction&) = delete;
  TPDFFunction& operator=(const TPDFFunction&) = delete;

  // Evaluates the function. Missing inputs read as 0; the clipping to the domain and a
  // stitching function's re-encoding are written back into the inputs that d_in holds.
  // d_out receives the outputs (see OutputCount and the kinds).
  void Transform(TSingleArray& d_in, TSingleArray& d_out);
  // The same without any allocation: In is left alone, Out receives the outputs, and the
  // number of outputs is returned.
  int32_t Evaluate(std::span<const float> In, std::span<float, MaxValues> Out);

  TPDFFunctionType FunctionType() const { return FFunctionType; }
  int32_t InputCount() const { return FInputValueCount; }
  // n: the /Range pairs (for exponential functions also /C0 or /C1). A stitching function's
  // outputs are those of the chosen sub-function.
  int32_t OutputCount() const { return FOutputValueCount; }
  bool HasRange() const { return FHasRange; }
  int32_t FuncCount() const { return FFuncCount; }
  TPDFFunction* SubFunction(int32_t Index) const {
    return Index >= 0 && Index < FFuncCount ? FFunctions[size_t(Index)].get() : nullptr;
  }
  // Values left on the calculator stack between evaluations.
  int32_t StackLength() const { return FStackLength; }

  TPDFFunctionType FFunctionType = TPDFFunctionType::ftIdentity;
  TPDFDictionary* FDict = nullptr;  // not owned
  AnsiString FStream;  // decoded data: samples or program text; empty for a dictionary
  int32_t FInputValueCount = 0;
  int32_t FOutputValueCount = 0;
  std::vector<std::unique_ptr<TPDFFunction>> FFunctions;
  int32_t FFuncCount = 0;
  std::array<float, MaxPairNumbers> FDomain{};
  std::array<float, MaxPairNumbers> FRange{};
  bool FHasRange = false;
  std::array<float, MaxValues> FSampleSize{};
  std::array<float, MaxPairNumbers> FEncode{};
  std::array<float, MaxPairNumbers> FDecode{};
  int32_t FBitsPerSample = 0;
  float FN = 1.0f;
  std::array<float, MaxValues> FC0{};
  std::array<float, MaxValues> FC1{};
  std::array<float, MaxSubFunctions + 1> FBounds{};
  std::array<float, MaxSubFunctions + 1> FScale{};
  TSingleArray FSngStack;  // ring of CalculatorStackLimit values
  int32_t FStackLength = 0;

  // slope = (ymax - ymin) / (xmax - xmin), 0 for equal x bounds; ymax + slope * (x - xmax).
  static float InterpolateLinear(float x, float xmin, float xmax, float ymin, float ymax);

 private:
  void ReadCommon(TPDFObject* Source);
  // The (min, max) pairs of Key: their count; -1 without the array or, reported, with too many.
  int32_t ReadPairs(std::string_view Key, std::array<float, MaxPairNumbers>& Pairs, const char* TooMany);
  void ReadSampled();
  void ReadExponential();
  void ReadStitching(TFunctionNesting& Nesting);
  void ReadCalculator();

  // In holds MaxValues inputs (those past InCount are 0) and takes the written-back values.
  int32_t Run(float* In, int32_t InCount, float* Out);
  int32_t RunSampled(float* In, float* Out) const;
  int32_t RunExponential(float* In, float* Out) const;
  int32_t RunStitching(float* In, int32_t InCount, float* Out);
  int32_t RunCalculator(const float* In, float* Out);

  // Sampled functions: the sample at a position counted in samples.
  float SampleValue(uint64_t Index, int32_t Output) const;

  // Calculator stack, a ring whose oldest value a push onto a full stack replaces.
  void Push(float Value);
  float Pop();
  // The value Depth places below the top (0 is the top); Depth < FStackLength.
  float& At(int32_t Depth) { return FSngStack[size_t((FStackTop - 1 - Depth) & (CalculatorStackLimit - 1))]; }
  void Roll(int32_t Count, int32_t Steps);

  // Sampled functions.
  std::array<uint64_t, MaxValues> FStrides{};  // in samples, saturated
  uint64_t FSampleCount = 0;                   // samples that the data holds, a partial one included
  std::vector<float> FSampleTable;             // decoded samples when there are few enough
  std::array<float, MaxValues> FZeroSample{};  // the output of a sample past the data
  // Calculator.
  TCalculatorProgram FProgram;
  int32_t FStackTop = 0;  // ring index of the next push
};

// The function of a dictionary or stream, by its /FunctionType: -1 identity, 0 sampled,
// 2 exponential, 3 stitching, 4 calculator. Nil when Source has no dictionary, no numeric
// /FunctionType or an unknown type ("Unknown function type: " and the value).
std::unique_ptr<TPDFFunction> CreatePDFFunction(TPDFObject* Source);
// The same as a member of the tree that Nesting describes; nil past the tree's limits.
std::unique_ptr<TPDFFunction> CreatePDFFunction(TPDFObject* Source, TFunctionNesting& Nesting);

}  // namespace vx
