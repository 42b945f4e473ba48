// The reader of binary PBM ("P4") pages, as the JBIG2 driver writes them.
#pragma once

#include <cstdint>
#include <memory>

#include "core/uGlobals.h"
#include "platform/Streams.h"
#include "platform/gdiplus/Bitmap.h"

namespace vx {

class TPBMGraphic {
 public:
  // A 1 bpp bitmap (default palette: black, white) of the page in Stream, from its position.
  // Each raster byte is stored inverted unless Reverse, so that a PBM 1 (black) becomes index 0.
  // Raises vx::Exception "Not a valid bitonal PBM file." or "Invalid width & height for PBM
  // file.". Raster bytes past the end of the stream count as 0 (white in PBM terms). A size
  // the bitmap layer refuses gives a bitmap without width.
  std::unique_ptr<gdip::Bitmap> LoadBWPBMFromStream(TStream& Stream, bool Reverse);

 private:
  static constexpr int32_t kBufferSize = 4096;
  // Header lines longer than this are cut (the rest of the line is still consumed).
  static constexpr size_t kMaxLine = 4096;

  uint8_t PBMPeekByte() const;
  // The next byte, refilling the buffer when it is used up; 0 at the end of the stream.
  uint8_t PBMReadByte();
  int32_t PBMReadInteger();
  void PBMReadLine(AnsiString& Line);
  // Up to Count raster bytes through the buffer; the number copied.
  int64_t PBMReadBytes(uint8_t* Dest, int64_t Count);
  bool AtEnd() const { return FIndex >= FCount && FEof; }

  TStream* FStream = nullptr;
  uint8_t FBuffer[kBufferSize] = {};
  int32_t FIndex = kBufferSize;  // the next buffered byte; FCount: used up
  int32_t FCount = kBufferSize;  // valid bytes in FBuffer
  bool FEof = false;             // the stream has no more bytes
};

}  // namespace vx
