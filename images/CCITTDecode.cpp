#include <algorithm>
#include <cstring>

#include "images/uPdfCCITTDecode.h"
#include "platform/gdiplus/codecs/TiffDecoder.h"

namespace vx {
namespace {

void WriteWord(AnsiString& S, uint16_t V) {
  S += char(V & 0xFF);
  S += char(V >> 8);
}

void WriteDWord(AnsiString& S, uint32_t V) {
  for (int i = 0; i < 4; ++i) S += char((V >> (8 * i)) & 0xFF);
}

void AddShortTag(AnsiString& S, uint16_t Tag, uint16_t Value) {
  WriteWord(S, Tag);
  WriteWord(S, 3);
  WriteDWord(S, 1);
  WriteWord(S, Value);
  WriteWord(S, 0);
}

void AddLongTag(AnsiString& S, uint16_t Tag, uint32_t Value) {
  WriteWord(S, Tag);
  WriteWord(S, 4);
  WriteDWord(S, 1);
  WriteDWord(S, Value);
}

// The file's header: byte order, magic number, and the directory's offset after N data bytes.
AnsiString TiffHeader(uint32_t N) {
  AnsiString s = "II";
  WriteWord(s, 42);
  WriteDWord(s, 8 + N);
  return s;
}

// The directory of one strip of N bytes at offset 8.
AnsiString TiffDirectory(uint32_t N, const TCCITTDecodeParameters& P) {
  uint16_t compression;
  uint32_t options = 0;
  if (P.K < 0) {
    compression = 4;
  } else if (P.K == 0) {
    compression = P.EncodedByteAlign && !P.EndOfBlock ? 2 : 3;
  } else {
    compression = 3;
    options |= 1;
  }
  if (P.EncodedByteAlign) options |= 4;
  AnsiString s;
  WriteWord(s, options ? 14 : 13);
  AddLongTag(s, 256, uint32_t(P.Columns));
  AddLongTag(s, 257, uint32_t(P.Rows));
  AddShortTag(s, 258, 1);
  AddShortTag(s, 259, compression);
  AddShortTag(s, 266, 1);
  AddLongTag(s, 273, 8);
  AddLongTag(s, 274, 1);
  AddLongTag(s, 277, 1);
  AddLongTag(s, 278, uint32_t(P.Rows));
  AddLongTag(s, 279, N);
  AddLongTag(s, 284, 1);
  if (options) AddLongTag(s, 292, options);
  AddLongTag(s, 296, 2);
  AddLongTag(s, 339, 1);
  WriteDWord(s, 0);
  return s;
}

}  // namespace

AnsiString BuildCCITTTiff(std::string_view Data, const TCCITTDecodeParameters& P) {
  const uint32_t n = uint32_t(Data.size());
  const AnsiString head = TiffHeader(n), tail = TiffDirectory(n, P);
  AnsiString s;
  s.reserve(head.size() + Data.size() + tail.size());
  s.append(head).append(Data).append(tail);
  return s;
}

AnsiString BuildCCITTTiff(AnsiString&& Data, const TCCITTDecodeParameters& P) {
  AnsiString s = std::move(Data);
  const uint32_t n = uint32_t(s.size());
  const AnsiString head = TiffHeader(n), tail = TiffDirectory(n, P);
  s.reserve(head.size() + s.size() + tail.size());  // a buffer without that much room is copied once
  s.insert(0, head);
  s.append(tail);
  return s;
}

bool DecodeCCITTTiff(const AnsiString& Tiff, int32_t Columns, int32_t Rows, uint8_t* Rows1Black, int64_t Stride) {
  gdip::codecs::TiffDecoder decoder(reinterpret_cast<const uint8_t*>(Tiff.data()), Tiff.size());
  gdip::codecs::TiffHeader header;
  if (!decoder.ReadHeader(header).ok() || !header.Bilevel() || header.width != Columns || header.height != Rows ||
      Stride < (int64_t(Columns) + 7) / 8)
    return false;
  decoder.DecodeBilevel(Rows1Black, Stride);
  return true;
}

bool DecodeCCITTTiff(const AnsiString& Tiff, int32_t Columns, int32_t Rows, AnsiString& Rows1Black) {
  const int64_t row = (int64_t(Columns) + 7) / 8;
  Rows1Black.assign(size_t(row * std::max(Rows, 0)), '\0');
  return DecodeCCITTTiff(Tiff, Columns, Rows, reinterpret_cast<uint8_t*>(Rows1Black.data()), row);
}

}  // namespace vx
