#include "images/PBMGraphic.h"

#include <algorithm>
#include <cstring>

#include "images/BitmapMemory.h"

namespace vx {

uint8_t TPBMGraphic::PBMPeekByte() const { return FIndex < FCount ? FBuffer[FIndex] : 0; }

uint8_t TPBMGraphic::PBMReadByte() {
  if (FIndex >= FCount) {
    if (FEof) return 0;
    const int64_t n = FStream->Read(FBuffer, kBufferSize);
    if (n <= 0) {
      FEof = true;
      FCount = FIndex = 0;
      return 0;
    }
    FCount = int32_t(n);
    FIndex = 0;
  }
  return FBuffer[FIndex++];
}

void TPBMGraphic::PBMReadLine(AnsiString& Line) {
  Line.clear();
  for (;;) {
    if (AtEnd()) break;
    const uint8_t b = PBMReadByte();
    if (b == 10) break;
    if (b == 13) {
      if (PBMPeekByte() == 10) PBMReadByte();
      break;
    }
    if (AtEnd()) break;  // the 0 of the end, not a byte of the line
    if (Line.size() < kMaxLine) Line += char(b);
  }
  const size_t hash = Line.find('#');
  if (hash != AnsiString::npos) Line.resize(hash);
}

int32_t TPBMGraphic::PBMReadInteger() {
  uint8_t b;
  for (;;) {
    b = PBMReadByte();
    if (b == '#') {
      AnsiString rest;
      PBMReadLine(rest);
      b = PBMReadByte();  // tested in the comment's place, never as a new comment
    }
    if (IsDigit(b)) break;
    if (AtEnd()) return 0;
  }
  int64_t value = 0;
  while (IsDigit(b)) {
    value = value * 10 + (b - '0');
    if (value > INT32_MAX) value = INT32_MAX;  // no overflow on long digit runs
    if (AtEnd()) break;
    b = PBMReadByte();
  }
  return int32_t(value);
}

int64_t TPBMGraphic::PBMReadBytes(uint8_t* Dest, int64_t Count) {
  int64_t done = 0;
  while (done < Count) {
    if (FIndex >= FCount) {
      if (FEof) break;
      // Large remainders go straight from the stream; the buffer serves the small ones.
      if (Count - done >= kBufferSize) {
        const int64_t n = FStream->Read(Dest + done, Count - done);
        if (n <= 0) {
          FEof = true;
          FCount = FIndex = 0;
          break;
        }
        done += n;
        continue;
      }
      PBMReadByte();
      if (AtEnd()) break;
      --FIndex;  // put the byte back for the copy below
    }
    const int64_t n = std::min<int64_t>(Count - done, FCount - FIndex);
    std::memcpy(Dest + done, FBuffer + FIndex, size_t(n));
    FIndex += int32_t(n);
    done += n;
  }
  return done;
}

std::unique_ptr<gdip::Bitmap> TPBMGraphic::LoadBWPBMFromStream(TStream& Stream, bool Reverse) {
  FStream = &Stream;
  FIndex = FCount = kBufferSize;
  FEof = false;

  AnsiString magic;
  PBMReadLine(magic);
  if (magic.size() < 2 || magic[0] != 'P' || magic[1] != '4')
    throw Exception("Not a valid bitonal PBM file.");
  const int32_t width = PBMReadInteger();
  const int32_t height = PBMReadInteger();
  if (width < 1 || height < 1) throw Exception("Invalid width & height for PBM file.");

  auto bitmap = std::make_unique<gdip::Bitmap>(width, height, gdip::PixelFormat1bppIndexed);
  uint8_t* bits = GetBitmapBits(bitmap.get());
  const int64_t stride = GetBitmapStride(bitmap.get());
  if (bits == nullptr) return bitmap;
  const int64_t rowBytes = (int64_t(width) + 7) / 8;
  for (int32_t y = 0; y < height; ++y) {
    uint8_t* row = bits + stride * y;
    const int64_t got = PBMReadBytes(row, rowBytes);
    std::memset(row + got, 0, size_t(rowBytes - got));
    if (!Reverse)
      for (int64_t i = 0; i < rowBytes; ++i) row[i] = uint8_t(~row[i]);
  }
  return bitmap;
}

}  // namespace vx
