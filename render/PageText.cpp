// The page-text formats and the text of a rectangle.
#include <charconv>
#include <cmath>

#include "render/uPageText.h"

namespace vx {

namespace {

void Append(std::u16string& Out, std::string_view Ascii) { Out.append(Ascii.begin(), Ascii.end()); }

// The stored word with CR made a blank.
void BlankCRs(TTextRecord& R) {
  for (char16_t& c : R.Word)
    if (c == u'\r') c = u' ';
}

// The word for output: CRs made blanks in the stored word, characters below 32 left out.
void AppendCleanWord(std::u16string& Out, TTextRecord& R) {
  BlankCRs(R);
  for (char16_t c : R.Word)
    if (c >= 32) Out.push_back(c);
}

}  // namespace

std::u16string FormatTextCoordinate(float Value) {
  if (!std::isfinite(Value)) return u"0";
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, double(Value), std::chars_format::fixed, 5);
  std::string_view s(buf, size_t(res.ptr - buf));
  if (res.ec != std::errc()) return u"0";
  while (s.back() == '0') s.remove_suffix(1);
  if (s.back() == '.') s.remove_suffix(1);
  if (s == "-0") s = "0";
  return std::u16string(s.begin(), s.end());
}

std::u16string GetPageText(TTextRecordArray& Records, float PageHeight, const std::u16string& D,
                           TTextExtractionOption Option) {
  if (Option == TTextExtractionOption::teWords) {
    for (TTextRecord& r : Records) BlankCRs(r);
    return GetPageText(Records, PageHeight, -1, -1, -1, -1);
  }
  std::u16string out;
  auto num = [&](float V) {
    out += FormatTextCoordinate(V);
    out += D;
  };
  for (TTextRecord& r : Records) {
    if (Option == TTextExtractionOption::teWordsAndPositionsAndFonts) {
      out += r.FontName;
      out += D;
      num(r.TextSize);
    }
    num(r.TopLeft.X);
    num(PageHeight - r.TopLeft.Y);
    num(r.TopRight.X);
    num(PageHeight - r.TopRight.Y);
    num(r.BottomRight.X);
    num(PageHeight - r.BottomRight.Y);
    num(r.BottomLeft.X);
    num(PageHeight - r.BottomLeft.Y);
    AppendCleanWord(out, r);
    Append(out, "\r\n");
  }
  return out;
}

std::u16string GetPageText(const TTextRecordArray& Records, float PageHeight, float Left, float Top, float Width,
                           float Height) {
  const bool all = Left == -1 && Top == -1 && Width == -1 && Height == -1;
  std::u16string out;
  float prev = -1;
  for (const TTextRecord& r : Records) {
    const float h = r.BottomLeft.Y - r.TopLeft.Y;
    const float top = PageHeight - r.BottomLeft.Y;
    if (!all) {
      const float left = r.BottomLeft.X;
      const float boxTop = PageHeight - r.BottomRight.Y;
      if (!(left >= Left && boxTop >= Top && boxTop + h <= Top + Height &&
            left + (r.BottomRight.X - r.BottomLeft.X) <= Left + Width))
        continue;
    }
    if (!out.empty()) {
      if (prev - h / 2 >= top) out.push_back(u' ');
      else Append(out, "\r\n");
    }
    out += r.Word;
    prev = PageHeight - r.TopLeft.Y;
  }
  return out;
}

}  // namespace vx
