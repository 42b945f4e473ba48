// The value of a form field without an appearance, drawn as one line of text from its default
// appearance (DA) and quadding (Q), and the text of a free-text annotation without one.
#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>

#include "core/CodePage.h"
#include "core/Numbers.h"
#include "fonts/uFont.h"
#include "render/Annotations.h"
#include "render/uRasterizer.h"

namespace vx {
namespace {

// Lines of a free-text annotation drawn at most.
constexpr int32_t kMaxFreeTextLines = 256;
// The value sits this far inside the field's sides; the field's one-point border cuts it.
constexpr float kFieldPadding = 2;

// The bytes of a text string in the one-byte encoding the generic font reads: UTF-16 with its
// byte-order mark becomes Windows-1252, characters outside it left out; other strings as they are.
AnsiString FieldBytes(const AnsiString& S) {
  if (S.size() < 2 || !((S[0] == '\xFE' && S[1] == '\xFF') || (S[0] == '\xFF' && S[1] == '\xFE'))) return S;
  AnsiString out, one;
  for (char16_t c : PDFTextStringToUnicode(S))
    if (Utf16ToAnsi(std::u16string_view(&c, 1), one)) out += one;
  return out;
}

AnsiString Number(float V) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof(buf), std::clamp(V, -1e7f, 1e7f), std::chars_format::fixed, 3);
  return AnsiString(buf, r.ptr);
}

AnsiString Frame(const TRectF& R) {
  return Number(R.Left) + " " + Number(R.Bottom) + " " + Number(R.Right - R.Left) + " " + Number(R.Top - R.Bottom) + " re ";
}

AnsiString Clip(const TRectF& R) {
  return std::to_string(RoundToInt(R.Left)) + " " + std::to_string(RoundToInt(R.Bottom)) + " " +
         std::to_string(RoundToInt(R.Right - R.Left)) + " " + std::to_string(RoundToInt(R.Top - R.Bottom)) + " re W n ";
}

}  // namespace

bool TPostScriptRasterizer::SelectDefaultAppearance(TContentWalk& Walk, TPDFDictionary* Annot, AnsiString& DA) {
  const TPDFMatrix canvas = Walk.CTM;
  // The default appearance walks without resources, so its font is always the generic one.
  TContentWalk noResources("", canvas);
  TPDFObject* daEntry = Annot->FindValueByKeyName("DA", true);
  if (daEntry) {
    DA = daEntry->StrValue();
    ProcessData("BT " + DA + "() Tj ET", false, nullptr, canvas, nullptr, Walk.Type3CharProcsStream);
    SelectCurrentFont(noResources);
    return FCurrentFont != nullptr;
  }
  SelectCurrentFont(noResources);
  if (!FCurrentFont) return false;
  DA = "/" + FCurrentFont->FFontName + " " + std::to_string(RoundToInt(FGraphicsConfiguration.TextSize)) + " Tf";
  return true;
}

void TPostScriptRasterizer::DrawFieldValue(TContentWalk& Walk, TPDFDictionary* Annot, const TRectF& Rect) {
  TPDFObject* subtype = Annot->FindValueByKeyName("Subtype", true);
  if (IsName(subtype) && subtype->StrValue() == "Link") return;
  if (IsName(subtype) && subtype->StrValue() == "FreeText") {
    DrawFreeText(Walk, Annot, Rect);
    return;
  }
  TPDFObject* value = Annot->FindValueByKeyName("V", true);
  if (!value) return;
  const bool text = IsString(value);
  const AnsiString valueString = text ? FieldBytes(value->StrValue()) : value->StrValue();
  const AnsiString valueText = text ? "(" + EscapePDFString(valueString) + ")" : value->AsAnsiString();
  const TPDFMatrix canvas = Walk.CTM;
  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  AnsiString da;
  if (!SelectDefaultAppearance(Walk, Annot, da)) return;

  // The measured width counts in thousandths of the text size (over 72); in user space it is
  // scaled by the size and the horizontal scaling.
  const float width = FCurrentFont->TextWidth(gc, valueString) * 72.0f / 1000.0f * gc.TextSize * gc.TextScaling / 100.0f;
  TPDFObject* quadding = Annot->FindValueByKeyName("Q", true);
  const int32_t q = IsNumeric(quadding) ? RoundToInt(quadding->NumValue()) : 0;
  // The baseline is centred less 0.3 of the (signed) size, as form viewers place it.
  float x = 0, y = Rect.Bottom + (Rect.Top - Rect.Bottom) / 2 - 0.3f * gc.TextSize;
  switch (q) {
    case 0:
      x = Rect.Left + kFieldPadding;
      break;
    case 1:
      x = Rect.Left + ((Rect.Right - Rect.Left) - width) / 2;
      break;
    case 2:
      x = Rect.Right - kFieldPadding - width;
      break;
    default:
      y = 0;
      break;
  }
  if (!(Rect.Right - Rect.Left > 2) || !(Rect.Top - Rect.Bottom > 2)) return;
  const TRectF inner{Rect.Left + 1, Rect.Top - 1, Rect.Right - 1, Rect.Bottom + 1};
  const AnsiString content = "q " + Clip(inner) + "BT 1 0 0 1 " + std::to_string(RoundToInt(x)) + " " +
                             std::to_string(RoundToInt(y)) + " cm " + da + " " + valueText + "Tj ET Q";
  ProcessData(content, false, nullptr, canvas, nullptr, Walk.Type3CharProcsStream);
}

void TPostScriptRasterizer::DrawFreeText(TContentWalk& Walk, TPDFDictionary* Annot, const TRectF& Rect) {
  TPDFObject* contents = Annot->FindValueByKeyName("Contents", true);
  if (!IsString(contents)) return;
  const AnsiString text = FieldBytes(contents->StrValue());
  if (text.empty() || !(Rect.Right > Rect.Left) || !(Rect.Top > Rect.Bottom)) return;
  AnsiString da;
  if (!SelectDefaultAppearance(Walk, Annot, da)) return;
  // A frame of the border width in the text's colour, then lines from the upper-left corner
  // inside it, the first baseline 0.78 of the size below.
  const float size = FGraphicsConfiguration.TextSize, lead = 1.15f * size;
  const float bw = std::min(float(AnnotationBorderWidth(Annot)), std::min(Rect.Right - Rect.Left, Rect.Top - Rect.Bottom) / 2);
  AnsiString content = "q " + Clip(Rect);
  if (bw > 0) {
    const TRectF inner{Rect.Left + bw, Rect.Top - bw, Rect.Right - bw, Rect.Bottom + bw};
    content += "BT " + da + " ET " + Frame(Rect) + Frame(inner) + "f* ";
  }
  content += "BT " + da + " ";
  float y = Rect.Top - bw - 0.78f * size;
  size_t start = 0;
  for (int32_t line = 0; line < kMaxFreeTextLines && start <= text.size(); ++line) {
    size_t end = text.find_first_of("\r\n", start);
    if (end == AnsiString::npos) end = text.size();
    content += "1 0 0 1 " + Number(Rect.Left + bw) + " " + Number(y) + " Tm (" +
               EscapePDFString(std::string_view(text).substr(start, end - start)) + ") Tj ";
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    start = end + 1;
    y -= lead;
    if (y < Rect.Bottom - size) break;
  }
  ProcessData(content + "ET Q", false, nullptr, Walk.CTM, nullptr, Walk.Type3CharProcsStream);
}

}  // namespace vx
