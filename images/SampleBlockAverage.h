// Rows of 8-bit samples reduced as they arrive: each output sample the rounded mean of a block
// of Rx x Ry input samples of its channel, so a tall image never needs to be held whole.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

class TSampleBlockAverage {
 public:
  // Height input rows of Width pixels of Channels samples; OutputSize(Height, Ry) output rows of
  // OutputSize(Width, Rx) pixels written Stride bytes apart from Out (rows beyond Height are
  // ignored). Rx and Ry are 1 to 128.
  TSampleBlockAverage(int32_t Width, int32_t Height, int32_t Channels, int32_t Rx, int32_t Ry, uint8_t* Out,
                      int64_t Stride);

  int32_t OutputWidth() const { return FOutWidth; }
  static int32_t OutputSize(int32_t Size, int32_t Factor) { return Size > 0 ? (Size - 1) / Factor + 1 : 0; }

  // The next input row; every Ry rows one output row is written.
  void AddRow(const uint8_t* Row);
  // Writes the bottom block the rows so far leave open (averaging the rows it holds).
  void Finish();

 private:
  void Emit();

  int32_t FWidth, FHeight, FChannels, FRx, FRy, FOutWidth;
  uint8_t* FOut;
  int64_t FStride;
  int32_t FRows = 0;     // rows in the open block
  int32_t FTaken = 0;    // input rows taken
  int32_t FWritten = 0;  // output rows written
  std::vector<uint32_t> FSums;         // per output sample, when blocks are wider than 1
  std::vector<uint16_t> FColumnSums;   // per column, when they are 1 wide
};

}  // namespace vx
