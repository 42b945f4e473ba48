// `gs`: graphics-state parameters from a named parameter dictionary of the resources.
#include <string>

#include "core/Numbers.h"
#include "core/PDFObjects.h"
#include "render/ColorBytes.h"
#include "render/uRasterizer.h"

namespace vx {

namespace {

float NumberOf(const TPDFObject* Value) { return IsNumeric(Value) ? Value->NumValue() : 0.0f; }
bool BooleanOf(const TPDFObject* Value) { return IsBoolean(Value) && Value->BoolValue(); }
AnsiString NameOf(const TPDFObject* Value) { return IsName(Value) ? Value->StrValue() : AnsiString(); }

// "D": [dash-array phase].
void ApplyDash(TGraphicsConfiguration& State, TPDFObject* Value) {
  TPDFArray* d = AsArray(Value);
  if (!d || d->ItemCount() != 2) return;
  TPDFArray* items = AsArray(Dereference(d->GetArrayItem(0)));
  TPDFObject* phase = Dereference(d->GetArrayItem(1));
  if (!items || !IsNumeric(phase)) return;
  State.DashPhase = phase->NumValue();
  const int32_t count = items->ItemCount();
  State.DashArray.clear();
  if (count == 1) {
    const float v = NumberOf(Dereference(items->GetArrayItem(0)));
    State.DashArray = {v, v};
  } else {
    if (count % 2 != 0) ShowError("Unexpected array length for line dash pattern: " + std::to_string(count));
    for (int32_t i = 0; i < count; ++i) {
      const float v = NumberOf(Dereference(items->GetArrayItem(i)));
      State.DashArray.push_back(v == 0 ? 1.0f : v);
    }
  }
  State.DashEntries = static_cast<int32_t>(State.DashArray.size());
}

// "Font": [font-reference size].
void ApplyFont(TGraphicsConfiguration& State, TPDFObject* Value) {
  TPDFArray* font = AsArray(Value);
  if (!font || font->ItemCount() != 2) return;
  TPDFObject* ref = font->GetArrayItem(0);
  TPDFObject* size = Dereference(font->GetArrayItem(1));
  if (!IsReference(ref) || !IsNumeric(size)) return;
  State.TextFont = ref->AsAnsiString();
  State.TextSize = size->NumValue();
}

}  // namespace

void TPostScriptRasterizer::ApplyExtGState(TContentWalk& Walk, const AnsiString& Name) {
  if (!Walk.ResourcesDict) return;
  TPDFDictionary* states = AsDictionary(Walk.ResourcesDict->FindValueByKeyName("ExtGState", true));
  if (!states) return;
  std::string_view key = Name.empty() ? std::string_view() : std::string_view(Name).substr(1);
  TPDFDictionary* params = AsDictionary(states->FindValueByKeyName(key, true));
  if (!params) return;
  if (TPDFObject* type = params->FindValueByKeyName("Type", true); IsName(type) && type->StrValue() != "ExtGState")
    return;

  TGraphicsConfiguration& gc = FGraphicsConfiguration;
  for (const TPDFEntry& e : params->Entries) {
    if (!e.Key) continue;
    const AnsiString& k = e.Key->StrValue();
    TPDFObject* v = Dereference(e.Value);
    if (!v) continue;  // a value that does not resolve
    if (k == "Type") {
    } else if (k == "LW") {
      gc.LineWidth = NumberOf(v);
    } else if (k == "LC") {
      gc.LineCap = RoundToInt(NumberOf(v));
    } else if (k == "LJ") {
      gc.LineJoin = RoundToInt(NumberOf(v));
    } else if (k == "ML") {
      gc.MiterLimit = NumberOf(v);
    } else if (k == "D") {
      ApplyDash(gc, v);
    } else if (k == "RI") {
      gc.RenderingIntent = NameOf(v);
    } else if (k == "OP") {
      gc.OverPrintGlobal = BooleanOf(v);
    } else if (k == "op") {
      gc.OverPrintStroke = BooleanOf(v);
    } else if (k == "OPM") {
      gc.OverPrintMode = RoundToInt(NumberOf(v));
    } else if (k == "Font") {
      ApplyFont(gc, v);
    } else if (k == "BG" || k == "BG2" || k == "UCR" || k == "UCR2" || k == "TR" || k == "TR2" || k == "HT") {
    } else if (k == "FL") {
      gc.Flatness = NumberOf(v);
    } else if (k == "SM") {
      gc.Smoothness = NumberOf(v);
    } else if (k == "SA") {
      gc.StrokeAdjust = BooleanOf(v);
    } else if (k == "BM") {
      gc.BlendMode = NameOf(v);
    } else if (k == "SMask") {
      gc.SMask = AsDictionary(v);
      gc.SMaskCTM = Walk.CTM;
    } else if (k == "CA") {
      gc.StrokeColor.Alpha = colorbytes::FloatToByte(NumberOf(v));
    } else if (k == "ca") {
      gc.FillColor.Alpha = colorbytes::FloatToByte(NumberOf(v));
    } else if (k == "AIS") {
      gc.AIS = BooleanOf(v);
    } else if (k == "TK") {
      gc.TextKnockout = BooleanOf(v);
    } else {
      ShowError("Unknown ExtGState entry: " + k + "\r\nExtGState: " + Name);
    }
  }
}

}  // namespace vx
