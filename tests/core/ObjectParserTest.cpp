/*
 * Feeds literal PDF text to TPDFDocument::ParseObject and checks what comes back and where reading
 * stopped. The form with a length and an offset moves a 1-based offset that the caller keeps, so
 * successive calls walk through one buffer; the form with just the text reads a single object and
 * resets the document's last state. Results are mostly compared through their serialised text,
 * which shows nesting, escaping and dropped parts in one string. The later tests cover the
 * registry of parsed objects, the nesting limit and repeated dictionary keys, where counts and
 * positions matter as much as the text.
 */
#include <gtest/gtest.h>

#include <string>

#include "core/uPDFParser.h"

using namespace vx;

namespace {

struct ParseCase {
  std::string data;
  std::string text;    // the result's serialisation; "nil" for no object
  int64_t offset;      // Offset after parsing from 1
};

// Turns a null result into "nil", so a failed parse sits in the same table as a successful one. A
// parsed null object gives "null" and stays distinct from it.
std::string Describe(TPDFObject* o) { return o ? o->AsAnsiString() : "nil"; }

}  // namespace

// The offset is 1-based, so a text of n bytes that is read whole ends at n + 1: "12" gives 3.
// Seeing whether a number starts a reference means reading ahead, and a failed look-ahead goes
// back to the next token: "12 0 x" yields 12 and offset 4, on the 0. A refused token leaves the
// offset at its start, as "(ab" does with 1, but white space and comments before it stay consumed,
// so "  ]" gives 3.
TEST(ObjectParser, ParsesEachKindAndStopsWhereSpecified) {
  // An item that cannot be read ends its container, which is returned with what it has so far: "[1
  // (a] 2]" gives "[ 1 ]" with offset 4, on the parenthesis. A hex string may lack its closing
  // bracket, while a literal string may not. An odd last hex digit counts as the high half of a
  // byte, so "<4>" is 0x40, "@". In "(\\101\\\nB)" octal 101 is 65, "A", and the backslash before
  // the line feed removes both.
  const ParseCase cases[] = {
      {"<< /A 1 /B [ 2 3 ] /C << /D (x) >> >>", "<<\n/A 1\n/B [ 2 3 ]\n/C <<\n/D (x)\n>>\n>>\n", 38},
      {"<< /A 1 /A 2 >>", "<<\n/A 2\n>>\n", 16},
      {"<< /A 1 2 /B 3 >>", "<<\n/A 1\n>>\n", 11},  // the 2 ends the dictionary: Offset on /B
      {"<< /A >>", "<<\n>>\n", 9},
      {"<<>>", "<<\n>>\n", 5},
      {"<< /A 1", "<<\n/A 1\n>>\n", 8},
      {"[ 1 2 0 R 3 ]", "[ 1 2 0 R 3 ]", 14},
      {"[1 0 2 0 R]", "[ 1 0 2 0 R ]", 12},
      {"[", "[ ]", 2},
      {"[1 (a] 2]", "[ 1 ]", 4},
      {"-.5", "-0.5", 4},
      {"+5", "5", 3},
      {"+.125", "0.125", 6},
      {"<< /ABC +.125 /D +1 >>", "<<\n/ABC 0.125\n/D 1\n>>\n", 23},  // a sign ends no container
      {"[+1 -2 +3.5]", "[ 1 -2 3.5 ]", 13},
      {"[+1 0 R]", "[ 1 0 R ]", 9},
      {"1.2.3", "0", 6},
      {"-", "0", 2},
      {"12", "12", 3},
      {"12 ", "12", 4},
      {"12]", "12", 3},
      {"12 0 R", "12 0 R", 7},
      {"12 0 Rx", "12 0 R", 7},
      {"12 0\nR", "12 0 R", 7},
      {"12 0 %c\n R", "12 0 R", 11},
      {"12 0R", "12", 4},
      {"12 0 x", "12", 4},
      {"12 0", "12", 4},
      {"12 /N", "12", 4},
      {"12.5 3 R", "12 3 R", 9},
      {"(a(b)c\\)d)", "(a\\(b\\)c\\)d)", 11},
      {"(ab", "nil", 1},
      {"(ab)", "(ab)", 5},
      {"(a\\", "nil", 1},
      {"(\\101\\\nB)", "(AB)", 10},
      {"<48656C6C6F>", "(Hello)", 13},
      {"<48 65 6c>rest", "(Hel)", 11},
      {"<4>", "(@)", 4},
      {"<41", "(A)", 4},
      {"<GG>", "nil", 1},
      {"[1 <GG> 2]", "[ 1 ]", 4},
      {"<< /A <GG> /B 1 >>", "<<\n>>\n", 7},
      {"/Name#20x rest", "/Name#20x", 10},
      {"/", "/", 2},
      {"/A/B", "/A", 3},
      {"/A#zzB", "/AB", 7},
      {"true", "true", 5},
      {"true)", "true", 5},
      {"trueX", "nil", 1},
      {"false ", "false", 6},
      {"null", "null", 5},
      {"nullx", "nil", 1},
      {"null]", "null", 5},
      {"% note\n5", "5", 9},
      {"% only a comment", "nil", 17},
      {"  ]", "nil", 3},
      {">>", "nil", 1},
      {"R", "nil", 1},
      {"endobj", "nil", 1},
      {"stream", "nil", 1},
      {"{", "nil", 1},
  };
  for (const ParseCase& c : cases) {
    // A new document for each case keeps the last state and the registered objects of one case out
    // of the next.
    TPDFDocument doc;
    int64_t offset = 1;
    TPDFObject* o = doc.ParseObject(c.data, static_cast<int64_t>(c.data.size()), offset);
    EXPECT_EQ(Describe(o), c.text) << "data: " << c.data;
    EXPECT_EQ(offset, c.offset) << "data: " << c.data;
  }
}

TEST(ObjectParser, StringValuesAreUnescapedAndReferencesCarryNumbers) {
  TPDFDocument doc;
  // The serialised form escapes the inner parentheses again, so the stored value is checked
  // directly here. Balanced parentheses need no backslash in the source, and the escaped one must
  // not count towards the nesting.
  TPDFObject* s = doc.ParseObject("(a(b)c\\)d)");
  ASSERT_TRUE(IsString(s));
  EXPECT_EQ(s->StrValue(), "a(b)c)d");
  TPDFObject* n = doc.ParseObject("/A#20B");
  ASSERT_TRUE(IsName(n));
  EXPECT_EQ(n->StrValue(), "A B");
  TPDFObject* r = doc.ParseObject("12 0 R");
  ASSERT_TRUE(IsReference(r));
  EXPECT_EQ(r->RefObjNum(), 12);
  EXPECT_EQ(r->RefGenNum(), 0);
  // Without white space between the 0 and the R this is no reference, and the first number is
  // returned alone.
  TPDFObject* num = doc.ParseObject("12 0R");
  ASSERT_TRUE(IsNumeric(num));
  EXPECT_EQ(num->NumValue(), 12.0f);
  // 16777217 is 2^24 + 1, halfway between two neighbouring singles, and the tie goes to the even
  // one, 2^24.
  TPDFObject* big = doc.ParseObject("16777217");
  EXPECT_EQ(big->NumValue(), 16777216.0f);  // held in single precision
}

TEST(ObjectParser, WholeStringFormResetsStateAndOffsetFormDoesNot) {
  TPDFDocument doc;
  // The state is set by hand so that a reset would show. The offset form must leave it alone,
  // because a caller reading many objects in a row would otherwise lose an earlier error.
  doc.FLastState = TLumarexStatus::lxGenericError;
  int64_t offset = 1;
  EXPECT_NE(doc.ParseObject("1", 1, offset), nullptr);
  EXPECT_EQ(doc.LastState(), TLumarexStatus::lxGenericError);
  // Empty text gives no object yet leaves lxOK, so a null result alone does not mean that an error
  // was recorded.
  EXPECT_EQ(doc.ParseObject(""), nullptr);
  EXPECT_EQ(doc.LastState(), TLumarexStatus::lxOK);
}

TEST(ObjectParser, ReadsNoBytePastDataLengthAndContinuesFromOffset) {
  TPDFDocument doc;
  std::string data = "12 0 R (ab) [1 2] /X";
  int64_t offset = 1;
  // The string goes on with " R", but the length of 4 ends the data after the 0. Reading one byte
  // further would turn the 12 into a reference.
  TPDFObject* o = doc.ParseObject(data, 4, offset);  // "12 0"
  ASSERT_TRUE(IsNumeric(o));
  EXPECT_EQ(offset, 4);
  offset = 8;
  EXPECT_EQ(doc.ParseObject(data, 10, offset), nullptr);  // "(ab" inside the limit
  EXPECT_EQ(offset, 8);
  offset = 1;
  std::string seen;
  // The loop ends at the first null result, which here means the end of the 20 bytes, with the
  // offset at 21. It relies on each successful call leaving the offset behind the object it
  // returned.
  while (TPDFObject* item = doc.ParseObject(data, static_cast<int64_t>(data.size()), offset))
    seen += item->AsAnsiString() + "|";
  EXPECT_EQ(seen, "12 0 R|(ab)|[ 1 2 ]|/X|");
  EXPECT_EQ(offset, static_cast<int64_t>(data.size()) + 1);
  offset = 100;  // past the data
  EXPECT_EQ(doc.ParseObject(data, static_cast<int64_t>(data.size()), offset), nullptr);
}

TEST(ObjectParser, EveryParsedObjectIsRegisteredEvenWhenDropped) {
  TPDFDocument doc;
  // A new document already holds its trailer, so the count is taken as a difference.
  int before = doc.ObjectsCount();
  // The dictionary, A, 1, and the number 2 that ended it.
  doc.ParseObject("<< /A 1 2 /B 3 >>");
  EXPECT_EQ(doc.ObjectsCount(), before + 4);
}

// The input is nested far deeper than kMaxParseDepth. Containers beyond the limit are not opened,
// and the outer ones come back as if the data had ended there.
TEST(ObjectParser, DeepNestingIsBoundedWithoutCrashing) {
  const size_t deep = 100000;
  // The third opener starts two containers in 7 bytes, so it reaches the limit after half as many
  // repetitions. With a limit of 10 it would stop after 5 of them, at offset 5 * 7 + 1 = 36, which
  // is why the formula below halves the depth and needs an even limit.
  for (const std::string& open : {std::string("["), std::string("<< /K "), std::string("[<< /K ")}) {
    std::string data;
    data.reserve(open.size() * deep);
    for (size_t i = 0; i < deep; ++i) data += open;
    TPDFDocument doc;
    int64_t offset = 1;
    TPDFObject* o = doc.ParseObject(data, static_cast<int64_t>(data.size()), offset);
    ASSERT_TRUE(IsArray(o) || IsDictionary(o)) << open;
    int levels = 0;
    // Follows the first child downwards and counts containers. The innermost one is empty, so its
    // item or entry 0 is null; it is still counted before the loop ends.
    for (TPDFObject* cur = o; cur; ++levels) {
      if (IsArray(cur))
        cur = AsArray(cur)->GetArrayItem(0);
      else if (IsDictionary(cur))
        cur = AsDictionary(cur)->GetDictionaryEntry(0).Value;
      else
        break;
    }
    EXPECT_EQ(levels, TPDFDocument::kMaxParseDepth) << open;
    // The parse stops at the innermost container it could not open.
    EXPECT_EQ(offset, static_cast<int64_t>(open.size()) * (TPDFDocument::kMaxParseDepth / (open == "[<< /K " ? 2 : 1)) + 1)
        << open;
  }
  // Balanced nesting within the limit is kept whole.
  std::string ok = std::string(100, '[') + "1" + std::string(100, ']');
  TPDFDocument doc;
  TPDFObject* o = doc.ParseObject(ok);
  std::string expected;
  for (int i = 0; i < 100; ++i) expected += "[ ";
  expected += "1 ";
  // The last bracket is added separately because the text ends without a space.
  for (int i = 0; i < 99; ++i) expected += "] ";
  EXPECT_EQ(o->AsAnsiString(), expected + "]");
}

TEST(ObjectParser, LargeDictionaryKeepsUniqueKeysInInsertionOrder) {
  std::string data = "<<";
  for (int i = 0; i < 20000; ++i) data += " /K" + std::to_string(i) + " " + std::to_string(i);
  // Both keys are already present, so the count stays at 20000 and their positions stay 5 and
  // 19999, while the values change. The second one also changes its kind, from number to string.
  data += " /K5 99 /K19999 (last) >>";
  TPDFDocument doc;
  auto* d = AsDictionary(doc.ParseObject(data));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->EntriesCount(), 20000);
  EXPECT_EQ(d->FindIndexByKeyName("K5"), 5);
  EXPECT_EQ(d->FindValueByKeyNameInt("K5", false, -1), 99);
  EXPECT_EQ(d->FindIndexByKeyName("K19999"), 19999);
  EXPECT_TRUE(IsString(d->FindValueByKeyName("K19999", false)));
  EXPECT_EQ(d->FindValueByKeyNameInt("K12345", false, -1), 12345);
}

TEST(ObjectParser, RepeatedKeysKeepOnlyTheLastOccurrence) {
  // Repeated at once, with other keys in between, in a large dictionary, and inside a nested
  // one: the last value wins and the earlier keys and values are freed.
  struct Case {
    std::string unit;      // one repetition
    int repeats;
    std::string tail;      // after the repetitions
    int entries;           // of the outer dictionary
    int objects;           // registered after the parse
  };
  // Forty different keys put 39 others between two occurrences of the same key, so comparing with
  // the previous entry alone would not find the repeat.
  std::string wide;
  for (int i = 0; i < 40; ++i) wide += " /W" + std::to_string(i) + " " + std::to_string(i);
  // The object counts are written as sums over what survives. In the first case these are the
  // dictionary, the key Pages, and the array with its two numbers: 1 + 1 + 3 = 5, although 100000
  // references were parsed before. In the last, the outer dictionary, N with its dictionary, K
  // with its dictionary, and L with its 2 make 7.
  const Case cases[] = {
      {" /Pages 3 0 R", 100000, " /Pages [1 2]", 1, 1 + 1 + 3},
      {" /A 1 /B << /C [1 2] >>", 50000, "", 2, 1 + 2 + 2 + 1 + 3},
      {wide, 500, " /W7 (x)", 40, 1 + 80},
      {" /N << /K 1 /K << /L 2 >> >>", 20000, "", 1, 1 + 2 + 2 + 2},
  };
  for (const Case& c : cases) {
    std::string data = "<<";
    for (int i = 0; i < c.repeats; ++i) data += c.unit;
    data += c.tail + " >>";
    TPDFDocument doc;
    const int before = doc.ObjectsCount();
    TPDFDictionary* d = AsDictionary(doc.ParseObject(data));
    ASSERT_NE(d, nullptr) << c.unit;
    EXPECT_EQ(d->EntriesCount(), c.entries) << c.unit;
    EXPECT_EQ(doc.ObjectsCount() - before, c.objects) << c.unit;
    // Every registered object is one the result holds, or the result itself.
    for (int i = before; i < doc.ObjectsCount(); ++i) ASSERT_NE(doc.RegisteredObject(i), nullptr);
  }
  TPDFDocument doc;
  std::string data = "<<";
  // The two keys alternate, so each repeat has to find an entry that is not its direct neighbour.
  // The positions come from the first round and the values from the last.
  for (int i = 0; i < 1000; ++i) data += " /Pages " + std::to_string(i) + " 0 R /Other " + std::to_string(i);
  TPDFDictionary* d = AsDictionary(doc.ParseObject(data + " >>"));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->GetDictionaryEntry(0).Key->StrValue(), "Pages");
  EXPECT_EQ(d->FindValueByKeyName("Pages", false)->RefObjNum(), 999);
  EXPECT_EQ(d->FindValueByKeyNameInt("Other", false, -1), 999);
  EXPECT_EQ(d->AsAnsiString(), "<<\n/Pages 999 0 R\n/Other 999\n>>\n");
}

// The source itself is not compared, since spacing and hex strings change when written. What must
// hold is that the written text, once parsed, is written the same way again.
TEST(ObjectParser, SerialisedTextParsesBackToTheSameText) {
  TPDFDocument doc;
  const char* texts[] = {
      "<< /Type /XRef /W [1 2 1] /Index [0 3 10 2] /ID [<0102> (a\\)b)] /Root 1 0 R /Info null"
      " /F 0.5 /Neg -12 /Flag true /Empty << >> /Name#23 /A#20B >>",
      "[ [ ] << /A [ 1 ] >> (x\ny) ]",
  };
  for (const char* t : texts) {
    TPDFObject* first = doc.ParseObject(t);
    ASSERT_NE(first, nullptr);
    std::string once = first->AsAnsiString();
    TPDFObject* second = doc.ParseObject(once);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->AsAnsiString(), once);
  }
}
