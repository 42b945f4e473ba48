// Finding objects whose cross-reference position is wrong: one scan for object headers.
#include <algorithm>
#include <cstring>

#include "core/uPDFParser.h"

namespace vx {

namespace {

constexpr int64_t kPiece = 1 << 20;

uint64_t PositionKey(int32_t num, int32_t gen) {
  return (static_cast<uint64_t>(static_cast<uint32_t>(num)) << 32) | static_cast<uint32_t>(gen);
}

// 1-based index of the first byte of S that is in Chars; 0 when none is.
size_t FirstPosInCharSet(std::string_view S, std::string_view Chars) {
  size_t p = S.find_first_of(Chars);
  return p == std::string_view::npos ? 0 : p + 1;
}

}  // namespace

void TPDFDocument::RescanObjectPositions() {
  FObjectsPositions.clear();
  FObjectsPositionIndex.clear();
  FObjectsRescanned = true;
  auto examine = [this](std::string_view line, int64_t lineStart) {
    // A header needs "obj"; most lines are passed over on that alone.
    if (line.size() < 5 || !memmem(line.data(), line.size(), "obj", 3)) return;
    int32_t num = 0, gen = 0;
    int32_t delta = ParseObjectHeader(line, num, gen);
    if (delta <= 0) return;
    TObjPosInfo info;
    info.ObjectNumber = num;
    info.ObjectGenerationNumber = gen;
    info.ObjectPos = static_cast<int32_t>(lineStart);
    info.ObjectDelta = delta;
    FObjectsPositionIndex[PositionKey(num, gen)] = FObjectsPositions.size();
    FObjectsPositions.push_back(info);
  };
  // Lines end at the first CR or LF; the source is read in pieces, and a line that a piece
  // cuts is completed from the next one.
  AnsiString buffer, carry;
  int64_t carryStart = 0;
  for (int64_t at = 0; at < FPDFSize; at += kPiece) {
    std::string_view piece = SourceView(at, kPiece, buffer);
    if (piece.empty()) break;
    size_t from = 0;
    for (;;) {
      size_t end = FirstPosInCharSet(piece.substr(from), "\r\n");
      if (end == 0) break;
      std::string_view line = piece.substr(from, end - 1);
      if (!carry.empty()) {
        carry.append(line);
        examine(carry, carryStart);
        carry.clear();
      } else {
        examine(line, at + static_cast<int64_t>(from));
      }
      from += end;
    }
    if (carry.empty()) carryStart = at + static_cast<int64_t>(from);
    carry.append(piece.substr(from));
  }
  if (!carry.empty()) examine(carry, carryStart);
}

bool TPDFDocument::ReadObjectByPosition(int32_t ObjNum, int32_t GenNum, std::string_view& Data, AnsiString& Storage) {
  auto it = FObjectsPositionIndex.find(PositionKey(ObjNum, GenNum));
  if (it == FObjectsPositionIndex.end()) return false;
  const size_t i = it->second;
  const TObjPosInfo& info = FObjectsPositions[i];
  int64_t from = static_cast<int64_t>(info.ObjectPos) + info.ObjectDelta;
  int64_t to = i + 1 < FObjectsPositions.size() ? FObjectsPositions[i + 1].ObjectPos : FPDFSize;
  Data = SourceView(from, std::max<int64_t>(0, to - from), Storage);
  return true;
}

}  // namespace vx
