// The byte-level scanners of the cross-reference readers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/XRefScan.h"

using namespace vx;
using namespace vx::xref;

namespace {

// A source size far above every offset of the rows below.
constexpr int64_t kSource = 1 << 20;

std::string Row(int type, uint64_t f2, int w2, uint32_t f3, int w3) {
  std::string s(1, static_cast<char>(type));
  for (int k = w2 - 1; k >= 0; --k) s += static_cast<char>(k >= 8 ? 0 : (f2 >> (8 * k)) & 0xFF);
  for (int k = w3 - 1; k >= 0; --k) s += static_cast<char>((f3 >> (8 * k)) & 0xFF);
  return s;
}

}  // namespace

TEST(XRefTableScan, SubsectionHeaderNeedsTwoNumbersOnOneLine) {
  struct Case { std::string text; bool ok; int64_t first, count; size_t used; };
  const Case cases[] = {
      {"\n0 3\n0000000000 6553", true, 0, 3, 5},
      {"\r\n7 2\r\n0000000017 00", true, 7, 2, 7},
      {" 0 1 \n000000000", true, 0, 1, 6},
      {"\n0\n3\n0000000000 6553", false, 0, 0, 0},   // the count is on the next line
      {"\n0 0\n", false, 0, 0, 0},                   // an empty subsection
      {"\n-1 3\n", false, 0, 0, 0},
      {"\ntrailer\n<< /Size 3", false, 0, 0, 0},
      {"\n0 x\n", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    size_t used = 0;
    int64_t first = -1, count = -1;
    ASSERT_EQ(ParseSubsectionHeader(c.text.substr(0, 20), used, first, count), c.ok) << c.text;
    if (!c.ok) continue;
    EXPECT_EQ(first, c.first);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(used, c.used) << c.text;
  }
}

TEST(XRefTableScan, EntriesOfNineteenAndTwentyBytesFreeEntriesAndMalformedEnd) {
  TXRefEntryList list;
  std::string entries =
      "0000000000 65535 f\r\n"
      "0000000017 00000 n\n"      // 19-byte entry
      "0000000081 00002 n \n"     // blank before the line end
      "00000x0100 00000 n\r\n"    // malformed: ends the subsection
      "0000000200 00000 n\r\n";
  size_t used = ParseSubsectionEntries(entries, 4, 5, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Entries()[0].ObjectNumber, 5);
  EXPECT_EQ(list.Entries()[0].ObjPos, 17);
  EXPECT_EQ(list.Entries()[1].ObjectNumber, 6);
  EXPECT_EQ(list.Entries()[1].ObjPos, 81);
  EXPECT_EQ(list.Entries()[1].ObjectGenerationNumber, 2);
  EXPECT_EQ(used, 20u + 19u + 20u);
}

TEST(XRefTableScan, HugeCountStopsAtTheEndOfTheBytes) {
  TXRefEntryList list;
  std::string entries = "0000000017 00000 n\r\n0000000099 00000 n\r\n";
  ParseSubsectionEntries(entries, 0, 2000000000, list);
  EXPECT_EQ(list.Count(), 2);
  // Object numbers beyond the 32-bit range end the subsection.
  TXRefEntryList high;
  ParseSubsectionEntries(entries, 2147483647, 2, high);
  ASSERT_EQ(high.Count(), 1);
  EXPECT_EQ(high.Entries()[0].ObjectNumber, 2147483647);
}

TEST(XRefStreamRows, SubsectionsInOrderTypesAndWidths) {
  // W [1 2 1], Index [0 3 10 2]: rows for 0..2 and 10..11.
  std::string rows = Row(0, 0, 2, 255, 1) + Row(1, 15, 2, 0, 1) + Row(2, 9, 2, 0, 1) +
                     Row(1, 300, 2, 1, 1) + Row(2, 9, 2, 1, 1);
  TXRefEntryList list;
  ParseStreamRows(rows, {1, 2, 1}, {{0, 3}, {10, 2}}, kSource, list);
  ASSERT_EQ(list.Count(), 4);
  const auto& e = list.Entries();
  EXPECT_EQ(e[0].ObjectNumber, 1);
  EXPECT_EQ(e[0].ObjPos, 15);
  EXPECT_FALSE(e[0].Compact);
  EXPECT_EQ(e[1].ObjectNumber, 2);
  EXPECT_TRUE(e[1].Compact);
  EXPECT_EQ(e[1].ObjStrNum, 9);
  EXPECT_EQ(e[1].ObjStrIndex, 0);
  EXPECT_EQ(e[2].ObjectNumber, 10);
  EXPECT_EQ(e[2].ObjPos, 300);
  EXPECT_EQ(e[2].ObjectGenerationNumber, 1);
  EXPECT_EQ(e[3].ObjectNumber, 11);
  EXPECT_EQ(e[3].ObjStrIndex, 1);
}

TEST(XRefStreamRows, MissingTypeFieldUnknownTypeAndWideFields) {
  // W [0 2 1]: every row is in use.
  TXRefEntryList noType;
  ParseStreamRows(std::string("\x00\x10\x00\x00\x20\x00", 6), {0, 2, 1}, {{0, 2}}, kSource, noType);
  ASSERT_EQ(noType.Count(), 2);
  EXPECT_EQ(noType.Entries()[1].ObjPos, 0x20);
  // W [1 4 2] with a type 3 row in the middle: the rows after it stay aligned.
  std::string rows = Row(1, 100, 4, 0, 2) + Row(3, 7, 4, 7, 2) + Row(1, 200, 4, 0, 2);
  TXRefEntryList list;
  ParseStreamRows(rows, {1, 4, 2}, {{0, 3}}, kSource, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Entries()[1].ObjectNumber, 2);
  EXPECT_EQ(list.Entries()[1].ObjPos, 200);
}

TEST(XRefStreamRows, FieldsOfUpToEightBytesReadExactly) {
  // W [1 8 2] and W [1 5 2]: offsets read whole; a value at or past the end of the source,
  // or a number beyond 32 bits, drops its row, and the rows after it stay aligned.
  struct Case {
    int w2;
    uint64_t offsets[3];
    std::vector<int32_t> kept;  // object numbers recorded
  };
  const Case cases[] = {
      {8, {0x10, 0x0100000000000020ull, 0x30}, {0, 2}},
      {5, {0x10, 0x0100000020ull, 0x30}, {0, 2}},
      {5, {0x10, kSource - 1, kSource}, {0, 1}},
      {4, {0x10, 0x20, 0xFFFFFFFFull}, {0, 1}},
  };
  for (const Case& c : cases) {
    std::string rows;
    for (uint64_t off : c.offsets) rows += Row(1, off, c.w2, 0, 2);
    TXRefEntryList list;
    ParseStreamRows(rows, {1, c.w2, 2}, {{0, 3}}, kSource, list);
    std::vector<int32_t> kept;
    for (const TXRefEntry& e : list.Entries()) {
      kept.push_back(e.ObjectNumber);
      EXPECT_EQ(static_cast<uint64_t>(e.ObjPos), c.offsets[e.ObjectNumber]) << "W2 " << c.w2;
    }
    EXPECT_EQ(kept, c.kept) << "W2 " << c.w2;
  }
  // A field of 9 bytes cannot be held: no row is valid.
  TXRefEntryList nine;
  ParseStreamRows(Row(1, 0x10, 9, 0, 1) + Row(1, 0x20, 9, 0, 1), {1, 9, 1}, {{0, 2}}, kSource, nine);
  EXPECT_EQ(nine.Count(), 0);
}

TEST(XRefStreamRows, SubsectionStartsNearTheTopOfTheRange) {
  std::string rows = Row(1, 15, 2, 0, 1) + Row(1, 16, 2, 0, 1) + Row(1, 17, 2, 0, 1);
  // 2^63 - 2 plus a row would overflow; numbers past 2^31 - 1 are dropped, the rows after
  // them still read.
  TXRefEntryList list;
  ParseStreamRows(rows, {1, 2, 1}, {{INT64_MAX - 1, 2}, {5, 1}}, kSource, list);
  ASSERT_EQ(list.Count(), 1);
  EXPECT_EQ(list.Entries()[0].ObjectNumber, 5);
  EXPECT_EQ(list.Entries()[0].ObjPos, 17);
  TXRefEntryList top;
  ParseStreamRows(rows, {1, 2, 1}, {{2147483646, 3}}, kSource, top);
  ASSERT_EQ(top.Count(), 2);
  EXPECT_EQ(top.Entries()[1].ObjectNumber, 2147483647);
  TXRefEntryList negative;
  ParseStreamRows(rows, {1, 2, 1}, {{INT64_MIN, 2}, {7, 1}}, kSource, negative);
  ASSERT_EQ(negative.Count(), 1);
  EXPECT_EQ(negative.Entries()[0].ObjectNumber, 7);
  EXPECT_EQ(negative.Entries()[0].ObjPos, 17);
}

TEST(XRefStreamRows, DeclaredCountsNeverOutrunData) {
  std::string rows = Row(1, 15, 2, 0, 1) + Row(1, 16, 2, 0, 1);
  TXRefEntryList list;
  ParseStreamRows(rows, {1, 2, 1}, {{0, 2000000000}, {5, 2000000000}}, kSource, list);
  EXPECT_EQ(list.Count(), 2);
  // Zero-width rows take no data: nothing is recorded, whatever the counts.
  TXRefEntryList zero;
  ParseStreamRows("", {0, 0, 0}, {{0, 2000000000}}, kSource, zero);
  EXPECT_EQ(zero.Count(), 0);
  EXPECT_LT(zero.Reserved(), 100000);
  // Negative widths count as 0; a partial last row is not read.
  TXRefEntryList partial;
  ParseStreamRows(rows.substr(0, 6), {1, 2, 1}, {{0, 2}}, kSource, partial);
  EXPECT_EQ(partial.Count(), 1);
}

TEST(XRefRepairScan, HeadersOffsetsAndTrailer) {
  std::string text =
      "\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"
      "12  3 obj (x) endobj\n"
      " obj endobj\n"                       // no numbers: nothing
      "trailer\n<< /Root 1 0 R >>\n";
  TXRefEntryList list;
  size_t t = ScanForObjects(text, 100, list);
  ASSERT_EQ(list.Count(), 2);
  EXPECT_EQ(list.Entries()[0].ObjectNumber, 1);
  EXPECT_EQ(list.Entries()[0].ObjPos, 101);
  EXPECT_EQ(list.Entries()[1].ObjectNumber, 12);
  EXPECT_EQ(list.Entries()[1].ObjectGenerationNumber, 3);
  EXPECT_EQ(list.Entries()[1].ObjPos, 100 + static_cast<int>(text.find("12  3")));
  ASSERT_NE(t, std::string::npos);
  EXPECT_EQ(text.substr(t, 4), "\n<< ");
}

TEST(XRefRepairScan, OversizedNumbersSkipOnlyTheirCandidate) {
  std::string text =
      "1 0 obj 5 endobj\n"
      "99999999999 obj\n"
      "99999999999 0 obj\n"
      "1 99999999999 obj\n"
      "2 4294967296 obj\n"
      "3 0 obj 6 endobj\n"
      "4 123456789012345678901 obj\n"
      "trailer << /Root 1 0 R >>";
  TXRefEntryList list;
  EXPECT_NE(ScanForObjects(text, 0, list), std::string::npos);
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list.Entries()[1].ObjectNumber, 3);
  // A generation beyond 32 bits counts, as 2^31 - 1, only for a number no other header gives;
  // one of more than 20 digits never.
  EXPECT_EQ(list.Entries()[2].ObjectNumber, 2);
  EXPECT_EQ(list.Entries()[2].ObjectGenerationNumber, 2147483647);
  EXPECT_EQ(list.Entries()[2].ObjPos, static_cast<int32_t>(text.find("2 4294967296")));
}

TEST(XRefRepairScan, TrailerWithoutRootFallsBackToTheFirstTrailer) {
  std::string text =
      "trailer\n<< /Root 1 0 R /Size 3 >>\n"
      "1 0 obj 5 endobj\n"
      "trailer\n<< /Size 3 >>\n";
  TXRefEntryList list;
  size_t t = ScanForObjects(text, 0, list);
  ASSERT_NE(t, std::string::npos);
  EXPECT_EQ(t, 7u);
  // No trailer after the last object either: the first trailer.
  std::string noTail = "trailer << /Root 1 0 R >>\n1 0 obj 5 endobj\n2 0 obj 6 endobj";
  TXRefEntryList l2;
  EXPECT_EQ(ScanForObjects(noTail, 0, l2), 7u);
  // No trailer at all.
  TXRefEntryList l3;
  EXPECT_EQ(ScanForObjects("1 0 obj 5 endobj", 0, l3), std::string::npos);
}

TEST(XRefScanSearch, FindLastAndFirstAgreeWithTheStringSearches) {
  const std::string text = "%%EOF junk %%EOF\n%%EO";
  for (size_t last : {std::string::npos, size_t{20}, size_t{11}, size_t{10}, size_t{0}}) {
    EXPECT_EQ(FindLast(text, "%%EOF", last), text.rfind("%%EOF", last)) << last;
    EXPECT_EQ(FindLast(text, "%", last), text.rfind("%", last)) << last;
  }
  EXPECT_EQ(FindLast("ab", "abc"), std::string::npos);
  EXPECT_EQ(FindLast("", "a"), std::string::npos);
  EXPECT_EQ(FindFirst(text, "%%EOF", 1), 11u);
  EXPECT_EQ(FindFirst(text, "%%EOF", 12), std::string::npos);
  EXPECT_EQ(FindFirst(text, "x", 100), std::string::npos);
}
