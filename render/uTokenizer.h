// The content tokenizer: cuts content-stream bytes into tokens and holds the operand stack on
// which operands wait for their operator.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "core/uAnsiStringStack.h"
#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"

namespace vx {

class TTokenizer {
 public:
  // Initial capacity of the operand stack, and of an array read by LoadArray.
  static constexpr int32_t StackCapacity = 1000;
  static constexpr int32_t ArrayCapacity = 100;
  // Operands kept at most. A full stack drops its older half (operators read from the top), so
  // content that never consumes its operands cannot grow memory without limit.
  static constexpr int32_t MaxOperands = 1 << 20;

  // Scans Data in place: the bytes must outlive the tokenizer.
  explicit TTokenizer(std::string_view Data);
  explicit TTokenizer(const char* Data) : TTokenizer(std::string_view(Data)) {}
  // Takes the bytes over.
  explicit TTokenizer(AnsiString&& Data);
  ~TTokenizer();
  TTokenizer(const TTokenizer&) = delete;
  TTokenizer& operator=(const TTokenizer&) = delete;

  // The next token, delimiters kept ("(a)", "<01>", "<< ... >>", "/Name"); "" when none remains.
  // The view points into the data and stays valid while the tokenizer lives.
  std::string_view NextToken();
  // No byte remains to be read.
  bool EOD() const { return FTokenPos > FDataLength; }

  void PushLastToken();
  void PushAnsiString(std::string_view Item);
  // The top operand; "" on an empty stack.
  AnsiString PopAnsiString();
  // The top operand as a PDF number; 0 on an empty stack or for a text that is not a number.
  float PopSingle();
  void PopNull();
  void PopNull(int32_t Count);
  // Six numbers written a b c d e f (f on top).
  TPDFMatrix PopMatrix();

  // After a "[": the tokens up to the first "]" (not kept) or the end of the data, in a new stack
  // initialised with ArrayCapacity entries and packed to its count. Nested arrays are not
  // recognised: an inner "[" is an element and the first "]" ends the read.
  TAnsiStringStack LoadArray();
  // The same into Result, whose count is reset and whose storage is kept for reuse.
  void LoadArray(TAnsiStringStack& Result);

  // After the "ID" of an inline image: finds the "EI" that ends its data. On success Start (1-based)
  // and Length give the data and the position is left on the "E", so that "EI" is the next token.
  // Otherwise the position moves to the end of the data, so no image byte is read as content.
  // ExpectedLength, when the caller knows the exact size of the data (samples without a filter),
  // is tried first: "EI" right after that many bytes (white space between allowed) ends the data
  // even where the scan for "EI" would not recognise it.
  bool FindInlineImageData(int64_t& Start, int64_t& Length, int64_t ExpectedLength = -1);

  // Public state, read and moved by the inline-image reader.
  std::string_view FData;
  int64_t FDataLength = 0;
  int64_t FTokenPos = 1;  // 1-based index of the next byte to examine
  TAnsiStringStack FStack;
  std::string_view FLastToken;

 private:
  void PushOperand(std::string_view Item);
  AnsiString FOwned;
  bool FStackTrimReported = false;
};

// Joins the decoded pieces of a page's contents: one LF between non-empty pieces.
AnsiString JoinContentParts(std::span<const std::string_view> Parts);

}  // namespace vx
