// Cross-reference entries as the readers record them, newest section first.
#pragma once

#include <cstdint>
#include <vector>

namespace vx {

// One cross-reference entry. In use: ObjPos is the 0-based file offset. Compressed (Compact):
// ObjPos 0, generation 0, ObjStrNum/ObjStrIndex locate it inside an object stream.
struct TXRefEntry {
  int32_t ObjectNumber = 0;
  int32_t ObjectGenerationNumber = 0;
  int32_t ObjPos = 0;
  int32_t ObjStrNum = 0;
  int32_t ObjStrIndex = 0;
  bool Compact = false;
};

// The entry list: records in reading order, grows in steps of 1,000 (a tenth above 10,000).
class TXRefEntryList {
 public:
  // Room for Count more entries, growing by at least the usual step. Callers bound Count by the
  // bytes that could hold them.
  void AllocateXRefEntries(int64_t count);
  // 'n' an entry in use (pos, gen); 'c' compressed (pos = object stream, gen = index); else nothing.
  void RecordXRefObject(int32_t objNum, int32_t objPos, int32_t objGenNum, char type);

  const std::vector<TXRefEntry>& Entries() const { return entries_; }
  int32_t Count() const { return static_cast<int32_t>(entries_.size()); }
  int32_t Reserved() const { return static_cast<int32_t>(entries_.capacity() - entries_.size()); }
  void Clear() { std::vector<TXRefEntry>().swap(entries_); }

 private:
  std::vector<TXRefEntry> entries_;
};

}  // namespace vx
