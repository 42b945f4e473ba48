// Reading the number arrays of a function dictionary, and the clipping shared by the kinds.
#pragma once

#include <cstdint>
#include <string_view>

namespace vx {

class TPDFDictionary;

// The array under Key (the reference followed): its item count, -1 when there is none. The
// first Capacity items that are numbers are written to Dest; other items leave Dest alone.
int32_t ReadFunctionNumbers(TPDFDictionary* Dict, std::string_view Key, float* Dest, int32_t Capacity);

// Lo when x < Lo, else Hi when x > Hi, else x.
inline float ClipToInterval(float x, float Lo, float Hi) { return x < Lo ? Lo : (x > Hi ? Hi : x); }

}  // namespace vx
