#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "render/uTokenizer.h"
#include "support/MessageCapture.h"

using namespace vx;
using namespace std::string_literals;

namespace {

std::vector<std::string> Tokens(std::string_view data) {
  TTokenizer t(data);
  std::vector<std::string> out;
  for (std::string_view tok = t.NextToken(); !tok.empty(); tok = t.NextToken()) out.emplace_back(tok);
  EXPECT_TRUE(t.EOD());
  EXPECT_EQ(t.NextToken(), "");
  return out;
}

std::vector<std::string> Entries(const TAnsiStringStack& s) {
  return std::vector<std::string>(s.Entries.begin(), s.Entries.begin() + s.Count);
}

struct TokenCase {
  const char* name;
  std::string data;
  std::vector<std::string> tokens;
};

class TokenTable : public ::testing::TestWithParam<TokenCase> {};

TEST_P(TokenTable, Splits) { EXPECT_EQ(Tokens(GetParam().data), GetParam().tokens); }

const TokenCase kTokenCases[] = {
    {"operators_and_numbers", "q 1 0 0 1 10 20 cm", {"q", "1", "0", "0", "1", "10", "20", "cm"}},
    {"signed_and_fractional_numbers", "-.5 +3 0.25 -12. w", {"-.5", "+3", "0.25", "-12.", "w"}},
    {"six_white_space_bytes", "q\0Q\tq\nQ\fq\rQ q"s, {"q", "Q", "q", "Q", "q", "Q", "q"}},
    {"font_name_size_operator", "/F1 12 Tf", {"/F1", "12", "Tf"}},
    {"names_without_blank_are_two", "/A/B/C#20D", {"/A", "/B", "/C#20D"}},
    {"name_glued_after_operator", "q/GS0 gs", {"q", "/GS0", "gs"}},
    // Only white space and ( / < [ ] end a regular token, so a number glued to its operator
    // stays one token.
    {"number_glued_to_operator_is_one_token", "1 0 0 1 0 0cm", {"1", "0", "0", "1", "0", "0cm"}},
    {"closing_bytes_do_not_end_regular", "a)b c>d {q}", {"a)b", "c>d", "{q}"}},
    {"comment_ends_regular", "1%x\n0 0 5 5 re%fill\nf", {"1", "0", "0", "5", "5", "re", "f"}},
    {"string_nested_and_escaped", "(a(b)c\\)d)Tj", {"(a(b)c\\)d)", "Tj"}},
    {"string_escaped_backslash_closes", "(a\\\\)Tj", {"(a\\\\)", "Tj"}},
    {"string_keeps_white_and_delimiters", "( a [/<%> )'", {"( a [/<%> )", "'"}},
    {"string_then_apostrophe_at_end", "T* (x)'", {"T*", "(x)", "'"}},
    {"double_quote_operator", "1 2 (x)\"", {"1", "2", "(x)", "\""}},
    {"unclosed_string_runs_to_end", "(abc q Q", {"(abc q Q"}},
    {"backslash_as_last_byte", "(ab\\", {"(ab\\"}},
    {"hex_string", "<48656C6C6F>Tj <>", {"<48656C6C6F>", "Tj", "<>"}},
    {"nested_dictionary_one_token",
     "/OC <</MCID 0 /Inner <</A 1>> >>BDC",
     {"/OC", "<</MCID 0 /Inner <</A 1>> >>", "BDC"}},
    // Brackets inside a dictionary's literal strings do not count: a '<' there must not swallow
    // the rest of the content.
    {"dictionary_with_bracket_in_string", "<</A (x>y)>> BDC", {"<</A (x>y)>>", "BDC"}},
    {"dictionary_with_open_brackets_in_string", "/Span <</ActualText (\xfe\xff<a<b)>>BDC (K)Tj EMC",
     {"/Span", "<</ActualText (\xfe\xff<a<b)>>", "BDC", "(K)", "Tj", "EMC"}},
    {"dictionary_string_escapes_and_nesting", "<</A (a\\)<) /B (x(>)y)>>q", {"<</A (a\\)<) /B (x(>)y)>>", "q"}},
    {"unclosed_string_in_dictionary_runs_to_end", "<</A (x>> Q", {"<</A (x>> Q"}},
    {"unclosed_angle_runs_to_end", "<<>", {"<<>"}},
    {"array_brackets_are_tokens", "[(a) 1 (b)]TJ", {"[", "(a)", "1", "(b)", "]", "TJ"}},
    {"bracket_ends_regular", "1[2]3", {"1", "[", "2", "]", "3"}},
    {"comment_before_operator", "% a comment\nQ", {"Q"}},
    {"comments_back_to_back", "%a\r%b\n%c\r\n  Q%d", {"Q"}},
    {"comment_at_end", "q %no newline", {"q"}},
    {"comment_glued_to_string", "(s)%c\nTj", {"(s)", "Tj"}},
    {"empty", "", {}},
    {"white_only", " \r\n\t\0"s, {}},
    {"token_at_last_byte", "10", {"10"}},
};

INSTANTIATE_TEST_SUITE_P(Tokenizer, TokenTable, ::testing::ValuesIn(kTokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(Tokenizer, PositionRestsOnTheByteAfterTheToken) {
  TTokenizer t("12 (s)x");
  EXPECT_EQ(t.FTokenPos, 1);
  EXPECT_EQ(t.NextToken(), "12");
  EXPECT_EQ(t.FTokenPos, 3);  // the blank that ended it
  EXPECT_EQ(t.NextToken(), "(s)");
  EXPECT_EQ(t.FTokenPos, 7);
  EXPECT_FALSE(t.EOD());
  EXPECT_EQ(t.NextToken(), "x");
  EXPECT_TRUE(t.EOD());
  EXPECT_EQ(t.FLastToken, "x");
  EXPECT_EQ(t.NextToken(), "");
  EXPECT_EQ(t.FLastToken, "");
}

TEST(Tokenizer, OwnsMovedDataAndViewsBorrowedData) {
  std::string text = "0 g";
  TTokenizer view(text);
  EXPECT_EQ(view.FData.data(), text.data());
  TTokenizer owned(std::string("1 0 0 RG"));
  EXPECT_EQ(owned.FDataLength, 8);
  EXPECT_EQ(owned.NextToken(), "1");
  EXPECT_EQ(owned.NextToken(), "0");
}

// Bytes between consecutive tokens are white space only, and tokens come in order: nothing is
// lost or read twice, whatever the bytes.
TEST(Tokenizer, RandomBytesAreCoveredExactly) {
  std::mt19937 rng(12345);
  const char alphabet[] = "()<>[]/\\' \n\r\t\0\fab1.";
  for (int round = 0; round < 2000; ++round) {
    std::string data(rng() % 64, ' ');
    for (char& c : data) c = alphabet[rng() % (sizeof alphabet - 1)];
    TTokenizer t(data);
    size_t expectFrom = 0;
    for (std::string_view tok = t.NextToken(); !tok.empty(); tok = t.NextToken()) {
      size_t at = static_cast<size_t>(tok.data() - data.data());
      ASSERT_GE(at, expectFrom);
      for (size_t i = expectFrom; i < at; ++i) ASSERT_TRUE(IsPDFWhiteSpace(data[i])) << data;
      expectFrom = at + tok.size();
      ASSERT_EQ(static_cast<size_t>(t.FTokenPos), expectFrom + 1);
    }
    for (size_t i = expectFrom; i < data.size(); ++i) ASSERT_TRUE(IsPDFWhiteSpace(data[i])) << data;
  }
}

// Operands that a minimal walk collects and the matrix of `cm`.
TEST(Tokenizer, ContentPartsJoinWithOperandsSplitAcrossThem) {
  const std::string_view parts[] = {"q 1 0 0", "", "2 200 300 cm /Im1", "Do Q"};
  std::string joined = JoinContentParts(parts);
  EXPECT_EQ(joined, "q 1 0 0\n2 200 300 cm /Im1\nDo Q");
  TTokenizer t(joined);
  std::vector<std::string> ops;
  TPDFMatrix cm;
  std::string xobject;
  for (std::string_view tok = t.NextToken(); !tok.empty(); tok = t.NextToken()) {
    if (tok == "cm") cm = t.PopMatrix();
    else if (tok == "Do") xobject = t.PopAnsiString();
    else if (tok == "q" || tok == "Q") ops.emplace_back(tok);
    else t.PushLastToken();
  }
  EXPECT_EQ(cm, MakeMatrix(1, 0, 0, 2, 200, 300));
  EXPECT_EQ(xobject, "/Im1");
  EXPECT_EQ(ops, (std::vector<std::string>{"q", "Q"}));
  EXPECT_EQ(t.FStack.Count, 0);
  // A piece boundary always separates tokens.
  const std::string_view glued[] = {"1 2", "3 l"};
  EXPECT_EQ(Tokens(JoinContentParts(glued)), (std::vector<std::string>{"1", "2", "3", "l"}));
  EXPECT_EQ(JoinContentParts({}), "");
}

TEST(TokenizerStack, PopsOnEmptyStackGiveDefaults) {
  TTokenizer t("");
  EXPECT_EQ(t.PopAnsiString(), "");
  EXPECT_EQ(t.PopSingle(), 0.0f);
  t.PopNull();
  t.PopNull(5);
  EXPECT_EQ(t.PopMatrix(), MakeMatrix(0, 0, 0, 0, 0, 0));
  EXPECT_EQ(t.FStack.Count, 0);
}

TEST(TokenizerStack, PopMatrixTakesPdfOrder) {
  TTokenizer t("");
  for (const char* v : {"1", "0", "0", "1", "10", "20"}) t.PushAnsiString(v);
  EXPECT_EQ(t.PopMatrix(), MakeMatrix(1, 0, 0, 1, 10, 20));
  for (const char* v : {"7", "2", ".5", "-1", "0", "3", "4e1"}) t.PushAnsiString(v);
  EXPECT_EQ(t.PopMatrix(), MakeMatrix(2, 0.5f, -1, 0, 3, 40));
  EXPECT_EQ(t.PopAnsiString(), "7");  // operands below the six stay
}

TEST(TokenizerStack, PopSingleReadsPdfNumbersOnly) {
  TTokenizer t("");
  for (const char* v : {"12.5", "-.25", "/Name", "(3)", "1,5", "+7"}) t.PushAnsiString(v);
  EXPECT_EQ(t.PopSingle(), 7.0f);
  EXPECT_EQ(t.PopSingle(), 0.0f);  // a comma is no decimal separator
  EXPECT_EQ(t.PopSingle(), 0.0f);
  EXPECT_EQ(t.PopSingle(), 0.0f);
  EXPECT_EQ(t.PopSingle(), -0.25f);
  EXPECT_EQ(t.PopSingle(), 12.5f);
}

TEST(TokenizerStack, PushLastTokenSkipsTheEndAndPopNullCounts) {
  TTokenizer t("1 2 3");
  while (!t.NextToken().empty()) t.PushLastToken();
  t.PushLastToken();  // '' after the end: nothing
  EXPECT_EQ(t.FStack.Count, 3);
  t.PopNull(0);
  t.PopNull(-2);
  EXPECT_EQ(t.FStack.Count, 3);
  t.PopNull(2);
  EXPECT_EQ(t.PopAnsiString(), "1");
  t.PushAnsiString("a");
  t.PopNull(10);
  EXPECT_EQ(t.FStack.Count, 0);
}

TEST(TokenizerStack, StartsAtThousandAndKeepsItsStorage) {
  TTokenizer t("");
  EXPECT_EQ(t.FStack.Capacity, TTokenizer::StackCapacity);
  for (int i = 0; i < 1001; ++i) t.PushAnsiString(std::to_string(i));
  const int32_t grown = t.FStack.Capacity;
  EXPECT_GT(grown, 1000);
  t.PopNull(1001);
  t.PushAnsiString("x");
  EXPECT_EQ(t.FStack.Capacity, grown);
  EXPECT_EQ(t.PopAnsiString(), "x");
}

TEST(TokenizerStack, FullStackDropsTheOlderHalfOnce) {
  vxtest::MessageCapture messages;
  TTokenizer t("");
  for (int32_t i = 0; i <= TTokenizer::MaxOperands; ++i) t.PushAnsiString(std::to_string(i));
  EXPECT_EQ(t.FStack.Count, TTokenizer::MaxOperands / 2 + 1);
  EXPECT_EQ(t.PopAnsiString(), std::to_string(TTokenizer::MaxOperands));
  EXPECT_EQ(t.PopAnsiString(), std::to_string(TTokenizer::MaxOperands - 1));
  EXPECT_EQ(t.FStack.Entries[0], std::to_string(TTokenizer::MaxOperands / 2));
  for (int32_t i = 0; i < TTokenizer::MaxOperands; ++i) t.PushAnsiString("1");
  EXPECT_LE(t.FStack.Count, TTokenizer::MaxOperands);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_TRUE(messages.Contains("Too many operands"));
}

TEST(TokenizerArray, LoadArrayReadsToTheFirstClosingBracket) {
  TTokenizer t("[(a) -120 (b)]TJ [1 [2 3] 4] 0 d [5 6");
  EXPECT_EQ(t.NextToken(), "[");
  TAnsiStringStack a = t.LoadArray();
  EXPECT_EQ(Entries(a), (std::vector<std::string>{"(a)", "-120", "(b)"}));
  EXPECT_EQ(a.Capacity, a.Count);  // packed
  EXPECT_EQ(t.NextToken(), "TJ");
  EXPECT_EQ(t.NextToken(), "[");
  EXPECT_EQ(Entries(t.LoadArray()), (std::vector<std::string>{"1", "[", "2", "3"}));
  EXPECT_EQ(t.NextToken(), "4");
  EXPECT_EQ(t.NextToken(), "]");
  EXPECT_EQ(t.NextToken(), "0");
  EXPECT_EQ(t.NextToken(), "d");
  EXPECT_EQ(t.NextToken(), "[");
  EXPECT_EQ(Entries(t.LoadArray()), (std::vector<std::string>{"5", "6"}));
  EXPECT_TRUE(t.EOD());
  EXPECT_EQ(t.FStack.Count, 0);  // the operand stack is untouched
}

TEST(TokenizerArray, ReusedArrayKeepsItsStorage) {
  TTokenizer t("[1 2 3] [4]");
  TAnsiStringStack pending;
  AnsiStringStackInit(pending, TTokenizer::ArrayCapacity);
  t.NextToken();
  t.LoadArray(pending);
  EXPECT_EQ(Entries(pending), (std::vector<std::string>{"1", "2", "3"}));
  t.NextToken();
  t.LoadArray(pending);
  EXPECT_EQ(Entries(pending), (std::vector<std::string>{"4"}));
  EXPECT_EQ(pending.Capacity, TTokenizer::ArrayCapacity);
  EXPECT_EQ(pending.Entries[1], "");
}

// ---- inline images ---------------------------------------------------------------------------

// Reads an inline image's header up to "ID", then its data.
struct InlineImage {
  std::vector<std::string> header;
  bool found = false;
  std::string data;
  std::vector<std::string> after;
};

InlineImage ReadInline(const std::string& content, int64_t expectedLength = -1) {
  InlineImage r;
  TTokenizer t(content);
  EXPECT_EQ(t.NextToken(), "BI");
  for (std::string_view tok = t.NextToken(); !tok.empty() && tok != "ID"; tok = t.NextToken())
    r.header.emplace_back(tok);
  int64_t start = -1, length = -1;
  r.found = t.FindInlineImageData(start, length, expectedLength);
  if (r.found) r.data = content.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
  for (std::string_view tok = t.NextToken(); !tok.empty(); tok = t.NextToken()) r.after.emplace_back(tok);
  return r;
}

TEST(TokenizerInlineImage, HeaderDataAndClosingToken) {
  InlineImage r = ReadInline("BI /W 4 /H 1 /BPC 8 /CS /G ID\nabcd\nEI\nQ");
  EXPECT_EQ(r.header, (std::vector<std::string>{"/W", "4", "/H", "1", "/BPC", "8", "/CS", "/G"}));
  ASSERT_TRUE(r.found);
  EXPECT_EQ(r.data, "abcd\n");  // the image builder cuts what it does not need
  EXPECT_EQ(r.after, (std::vector<std::string>{"EI", "Q"}));
}

struct InlineCase {
  const char* name;
  std::string afterID;  // the bytes after "BI ID"
  bool found;
  std::string data;
  std::vector<std::string> after;
  int64_t expectedLength = -1;  // the caller's exact data size, when it knows one
};

class InlineTable : public ::testing::TestWithParam<InlineCase> {};

TEST_P(InlineTable, FindsTheEnd) {
  const InlineCase& c = GetParam();
  InlineImage r = ReadInline("BI ID" + c.afterID, c.expectedLength);
  EXPECT_EQ(r.found, c.found);
  EXPECT_EQ(r.data, c.data);
  EXPECT_EQ(r.after, c.after);
}

const InlineCase kInlineCases[] = {
    // Look-alikes inside binary data: "EI" followed by a data byte, "EI" after a data byte that
    // is not followed by a space, and "EI " followed by a data byte.
    {"look_alikes_are_data", " xEIy\nEIz\0EI\rxEI q\n\nEI\n0 g"s, true, "xEIy\nEIz\0EI\rxEI q\n\n"s,
     {"EI", "0", "g"}},
    {"data_byte_then_EI_space_white", " \x01\x02" "EI \n(more)"s, true, "\x01\x02"s, {"EI", "(more)"}},
    {"data_byte_then_EI_space_end", " \xff" "EI "s, true, "\xff"s, {"EI"}},
    // Delimiters in the data do not open strings or dictionaries that swallow the page.
    {"delimiters_in_data", "\n((<<[\nEI 1 0 0 RG"s, true, "((<<[\n", {"EI", "1", "0", "0", "RG"}},
    // Only one end of line separates "ID" from the data: leading CR and LF bytes are samples.
    {"leading_eol_bytes_are_data", "\n\r\n\x07\nEI Q"s, true, "\r\n\x07\n"s, {"EI", "Q"}},
    {"crlf_separator", "\r\nab EI Q", true, "ab ", {"EI", "Q"}},
    {"empty_data", " EI Q", true, "", {"EI", "Q"}},
    {"EI_as_last_two_bytes", "\nab\nEI", true, "ab\n", {"EI"}},
    {"NUL_before_is_not_white", "\nab\0EI\nQ"s, false, "", {}},
    // A data byte glued to "EI" that only white space follows ends the data (CCITT data at the end
    // of a glyph procedure).
    {"glued_EI_at_the_end", "\nab\x01" "EI\n"s, true, "ab\x01"s, {"EI"}},
    {"glued_EI_as_last_two_bytes", "\nab\x01" "EI"s, true, "ab\x01"s, {"EI"}},
    {"missing_EI_consumes_the_rest", "\nabc q 0 0 1 1 re f", false, "", {}},
    {"nothing_after_ID", "", false, "", {}},
    // A data byte glued to "EI" before an operator is only found through the known size.
    {"glued_EI_needs_the_size", " \0EI Q"s, false, "", {}},
    {"size_finds_glued_EI", " \0EI Q"s, true, "\0"s, {"EI", "Q"}, 1},
    {"size_passes_look_alikes", "\nab\nEI\ncd\nEI Q", true, "ab\nEI\ncd", {"EI", "Q"}, 8},
    {"size_allows_white_before_EI", "\nabc \n EI", true, "abc", {"EI"}, 3},
    {"wrong_size_falls_back_to_the_scan", "\nabcd\nEI Q", true, "abcd\n", {"EI", "Q"}, 2},
    {"size_beyond_the_data_falls_back", "\nabcd\nEI Q", true, "abcd\n", {"EI", "Q"}, 100},
};

INSTANTIATE_TEST_SUITE_P(Tokenizer, InlineTable, ::testing::ValuesIn(kInlineCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(TokenizerInlineImage, MessagesAreLeftToTheReader) {
  vxtest::MessageCapture messages;
  InlineImage r = ReadInline("BI /W 1 ID\nab");
  EXPECT_FALSE(r.found);
  EXPECT_TRUE(messages.Texts().empty());
}

}  // namespace
