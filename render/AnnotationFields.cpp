// The value of a form field without an appearance, drawn as one line of text from its default
// appearance (DA) and quadding (Q).
#include <string>

#include "core/Numbers.h"
#include "fonts/uFont.h"
#include "render/uRasterizer.h"

namespace vx {

void TPostScriptRasterizer::DrawFieldValue(TContentWalk& Walk, TPDFDictionary* Annot, const TRectF& Rect) {
  TPDFObject* subtype = Annot->FindValueByKeyName("Subtype", true);
  if (IsName(subtype) && subtype->StrValue() == "Link") return;
  TPDFObject* value = Annot->FindValueByKeyName("V", true);
  if (!value) return;
  const AnsiString valueText = value->AsAnsiString();
  const AnsiString valueString = value->StrValue();
  const TPDFMatrix canvas = Walk.CTM;
  TGraphicsConfiguration& gc = FGraphicsConfiguration;

  // The default appearance walks without resources, so its font is always the generic one.
  TContentWalk noResources("", canvas);
  AnsiString da;
  TPDFObject* daEntry = Annot->FindValueByKeyName("DA", true);
  if (daEntry) {
    da = daEntry->StrValue();
    ProcessData("BT " + da + "() Tj ET", false, nullptr, canvas, nullptr, Walk.Type3CharProcsStream);
    SelectCurrentFont(noResources);
    if (!FCurrentFont) return;
  } else {
    SelectCurrentFont(noResources);
    if (!FCurrentFont) return;
    da = "/" + FCurrentFont->FFontName + " " + std::to_string(RoundToInt(gc.TextSize)) + " Tf";
  }

  // The measured width counts in thousandths of the text size (over 72); in user space it is
  // scaled by the size and the horizontal scaling.
  const float width = FCurrentFont->TextWidth(gc, valueString) * 72.0f / 1000.0f * gc.TextSize * gc.TextScaling / 100.0f;
  TPDFObject* quadding = Annot->FindValueByKeyName("Q", true);
  const int32_t q = IsNumeric(quadding) ? RoundToInt(quadding->NumValue()) : 0;
  float x = 0, y = Rect.Bottom + (Rect.Top - Rect.Bottom - gc.TextSize) / 2;
  switch (q) {
    case 0:
      x = Rect.Left;
      break;
    case 1:
      x = Rect.Left + ((Rect.Right - Rect.Left) - width) / 2;
      break;
    case 2:
      x = Rect.Right - width;
      break;
    default:
      y = 0;
      break;
  }
  const AnsiString content = "q BT 1 0 0 1 " + std::to_string(RoundToInt(x)) + " " + std::to_string(RoundToInt(y)) +
                             " cm " + da + " " + valueText + "Tj ET Q";
  ProcessData(content, false, nullptr, canvas, nullptr, Walk.Type3CharProcsStream);
}

}  // namespace vx
