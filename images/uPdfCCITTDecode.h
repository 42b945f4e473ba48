// The CCITT driver: fax data wrapped in a TIFF file in memory and decoded by libtiff.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/uGlobals.h"

namespace vx {

struct TCCITTDecodeParameters {
  int32_t K = 0;
  bool EndOfLine = false;
  bool EncodedByteAlign = false;
  int32_t Columns = 1728;
  int32_t Rows = 0;
  bool EndOfBlock = true;
  bool BlackIs1 = false;
  int32_t DamagedRowsBeforeError = 0;
};

inline void InitCCITTDecodeParameters(TCCITTDecodeParameters& Params) { Params = {}; }

// A little-endian TIFF of one strip: "II", 42, the directory offset 8 + N, the N data bytes,
// then 13 entries (14 with T4Options): width, length, 1 bit, the compression (K < 0: 4; K = 0:
// 2 with EncodedByteAlign and without EndOfBlock, else 3; K > 0: 3 with T4Options bit 0;
// EncodedByteAlign adds bit 2), fill order, strip offset 8, orientation, one sample, rows per
// strip, N, planar, resolution unit, sample format. Rows must already be the image height.
AnsiString BuildCCITTTiff(std::string_view Data, const TCCITTDecodeParameters& Params);
// The same around Data's own buffer, which it takes over: the data is not held twice.
AnsiString BuildCCITTTiff(AnsiString&& Data, const TCCITTDecodeParameters& Params);

// Decodes such a TIFF into rows of ⌈Columns/8⌉ bytes, 1 for black; rows the data does not
// reach stay white. False when libtiff cannot read it.
bool DecodeCCITTTiff(const AnsiString& Tiff, int32_t Columns, int32_t Rows, AnsiString& Rows1Black);
// The same into Rows rows `Stride` bytes apart (at least ⌈Columns/8⌉), zero-filled beforehand.
bool DecodeCCITTTiff(const AnsiString& Tiff, int32_t Columns, int32_t Rows, uint8_t* Rows1Black, int64_t Stride);

}  // namespace vx
