// Big-endian reads over font data, yielding 0 past the end.
#include <algorithm>
#include <cstring>

#include "fonts/uFontType2.h"

namespace vx {

// Only the first overrun is shown, since FReported stays set afterwards. A failed check leaves the
// position alone: with one byte left, ReadUShort yields 0 and a following ReadByte still gets that
// byte.
bool TFontReader::Fits(int64_t Width, const char* What) {
  if (FPosition + Width <= Size()) return true;
  if (!FReported) {
    FReported = true;
    ShowError(std::string("TFontReaser.") + What + " error. No enought Stream Data.");
  }
  return false;
}

// Clamps instead of reporting: asking for 10 bytes with 4 left yields 4, and a negative count
// yields none.
std::string_view TFontReader::ReadView(int64_t Count) {
  const int64_t n = Count < 0 ? 0 : std::min(Count, Remaining());
  std::string_view v = n > 0 ? FData.substr(static_cast<size_t>(FPosition), static_cast<size_t>(n)) : std::string_view();
  FPosition += n;
  return v;
}

// All or nothing: the range is checked before the copy, so a throw leaves both the buffer and the
// position untouched.
void TFontReader::ReadBuffer(void* Buffer, int64_t Count) {
  if (Count < 0 || Count > Remaining()) throw EReadError("Stream read error");
  if (Count > 0) std::memcpy(Buffer, FData.data() + FPosition, static_cast<size_t>(Count));
  FPosition += Count;
}

int8_t TFontReader::ReadChar() { return static_cast<int8_t>(Fits(1, "ReadChar") ? FData[FPosition++] : 0); }

uint8_t TFontReader::ReadByte() {
  return Fits(1, "ReadByte") ? static_cast<uint8_t>(FData[static_cast<size_t>(FPosition++)]) : 0;
}

uint16_t TFontReader::ReadUShort() {
  if (!Fits(2, "ReadUShort")) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(FData.data() + FPosition);
  FPosition += 2;
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t TFontReader::ReadULong() {
  if (!Fits(4, "ReadULong")) return 0;
  const auto* p = reinterpret_cast<const unsigned char*>(FData.data() + FPosition);
  FPosition += 4;
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

double TFontReader::ReadF2Dot14() {
  const uint16_t v = ReadUShort();
  // The top two bits are a signed whole part and the fraction is always added: 0x7000 gives 1 +
  // 0.75, while 0xC000 gives 3 - 4 = -1.
  const int whole = (v >> 14) >= 2 ? (v >> 14) - 4 : (v >> 14);
  return whole + (v & 0x3FFF) / 16384.0;
}

// A length byte precedes the text. At the end of the data that length reads as 0, giving an empty
// string; a body cut short throws.
void TFontReader::Read(AnsiString& Value) {
  const uint8_t n = ReadByte();
  Value.resize(n);
  ReadBuffer(Value.data(), n);
}

void TFontReader::Read(TFontTag& Value) {
  unsigned char b[4];
  ReadBuffer(b, 4);
  Value = {b[0], b[1], b[2], b[3]};
}

void TFontReader::Read(FIXED& Value) {
  Value.Integer = ReadUShort();
  Value.Fraction = ReadUShort();
}

void TFontReader::Read(int64_t& Value) {
  unsigned char b[8];
  ReadBuffer(b, 8);
  uint64_t v = 0;
  // Accumulating in an unsigned value keeps the shifts well defined when the top bit is set.
  for (unsigned char c : b) v = v << 8 | c;
  Value = static_cast<int64_t>(v);
}

}  // namespace vx
