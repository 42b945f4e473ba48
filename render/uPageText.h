// Words captured from shown text, the page-text formats, area text and search.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/uGlobals.h"
#include "core/uPDFMatrix.h"

namespace vx {

// One word. Points are in the walk's coordinates (y upward): the Top* corners lie on the lower
// edge of the word, the Bottom* corners on its upper edge.
struct TTextRecord {
  TPointF TopLeft, TopRight, BottomLeft, BottomRight;
  std::u16string Word;
  std::u16string FontName;
  std::u16string MatDump;
  TARGBColorByte Color{};
  float TextSize = 0;
};
using TTextRecordArray = std::vector<TTextRecord>;

// A page's words and whether they were extracted (Length -1: not yet).
struct TTextRecordStruct {
  int32_t Length = -1;
  TTextRecordArray TextRecordArray;
};

// Builds words from runs: a run joins the first word of the same colour and size (in any font)
// whose end lies closer than a seventh of the size to the run's start, else it starts a word; a
// run that ends a word leaves it closed to later runs. Candidates are found through a grid of word ends, so a page of many runs stays linear.
class TWordBuilder {
 public:
  TWordBuilder();
  ~TWordBuilder();
  TWordBuilder(const TWordBuilder&) = delete;
  TWordBuilder& operator=(const TWordBuilder&) = delete;

  // A run: its text, its box (X, Y, Width, Height) in glyph space mapped by Mat; EndsWord: no
  // later run joins the word it ends up in.
  void Add(const TPDFMatrix& Mat, const std::u16string& Text, TARGBColorByte Color, const AnsiString& Font,
           float TextSize, float X, float Y, float Width, float Height, bool EndsWord = false);
  TTextRecordArray& Records() { return FRecords; }
  // Hands the words over; the builder starts empty again.
  TTextRecordArray TakeRecords();

 private:
  struct TIndex;
  TTextRecordArray FRecords;
  std::unique_ptr<TIndex> FIndex;
};

// "0.#####" with '.', whatever the locale; "-0" is written "0".
std::u16string FormatTextCoordinate(float Value);

// The page text in one of the three formats; PageHeight turns y downward.
std::u16string GetPageText(TTextRecordArray& Records, float PageHeight, const std::u16string& FieldDelimiter,
                           TTextExtractionOption Option);
// The words wholly inside the rectangle (points, y downward), or all words for -1, -1, -1, -1.
std::u16string GetPageText(const TTextRecordArray& Records, float PageHeight, float Left, float Top, float Width,
                           float Height);
// The box of the Occurence-th occurrence of Text from word Index on; Index moves past its first word.
bool FindText(const TTextRecordArray& Records, float PageHeight, const std::u16string& Text, bool CaseSensitive,
              float& Left, float& Top, float& Width, float& Height, int32_t Occurence, int32_t& Index);
// Upper case by fixed rules (ASCII, Latin-1, Latin Extended-A, Greek, Cyrillic).
std::u16string UpperCaseText(std::u16string_view Text);

}  // namespace vx
