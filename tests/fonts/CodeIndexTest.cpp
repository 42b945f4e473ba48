// The code -> range index of 2-byte CMaps: the first covering range wins, and the index costs
// only the pages of 256 codes that ranges reach.
#include <gtest/gtest.h>

#include "fonts/uFont.h"

namespace {

using namespace vx;

TPDFCMapEntry Range(uint16_t Start, uint16_t End) {
  TPDFCMapEntry e;
  e.StartCode = Start;
  e.EndCode = End;
  return e;
}

TEST(CodeIndex, FirstCoveringRangeInPagesWhereRangesReach) {
  const TPDFCMap ranges = {Range(0x0041, 0x005A), Range(0x0050, 0x0150), Range(0x4E00, 0x4E10), Range(0x4E05, 0x4E05),
                           Range(0xFFF0, 0xFFFF)};
  const TCodeIndex index = CoveringRangeIndex(ranges, 65536);
  ASSERT_TRUE(index.Built());
  struct Row {
    uint32_t code;
    int32_t entry;  // + 1; 0: none
  } rows[] = {{0x0040, 0}, {0x0041, 1}, {0x0055, 1}, {0x005B, 2}, {0x0150, 2}, {0x0151, 0}, {0x4E05, 3},
              {0x4E10, 3}, {0x4E11, 0}, {0x8000, 0}, {0xFFFF, 5}};
  for (const Row& r : rows) EXPECT_EQ(index[r.code], r.entry) << std::hex << r.code;
  // Pages 0x00, 0x01, 0x4E and 0xFF of 256.
  EXPECT_EQ(index.PagesMade(), 4u);
  // No range at all: built, all zero, no page.
  const TCodeIndex none = CoveringRangeIndex({}, 65536);
  EXPECT_TRUE(none.Built());
  EXPECT_EQ(none[0x1234], 0);
  EXPECT_EQ(none.PagesMade(), 0u);
  EXPECT_FALSE(TCodeIndex().Built());
}

}  // namespace
