// Objects written out in PDF syntax (AsAnsiString), with the per-object cache.
#include <cmath>

#include "core/uPDFParser.h"

namespace vx {

// A number as written into PDF text: up to 15 significant digits, '.', never an exponent (the
// parser reads none). Values that the general form would give with an exponent are written in
// fixed form: whole numbers in full, tiny ones with 20 decimals at most.
AnsiString FormatPDFNumber(float Value) {
  AnsiString s = PDFFloatToStr(Value);
  if (s.find('E') == AnsiString::npos) return s;
  if (std::fabs(Value) >= 1.0f) return PDFFloatToStrF(Value, 0);
  s = PDFFloatToStrF(Value, 20);
  while (s.size() > 1 && s.back() == '0') s.pop_back();
  if (s.back() == '.') s.pop_back();
  return s == "-0" ? "0" : s;
}

AnsiString TPDFObject::ScalarText() const {
  switch (FDataType) {
    case TPDFDataType::dtNull:
      return "null";
    case TPDFDataType::dtBoolean:
      return FBoolValue ? "true" : "false";
    case TPDFDataType::dtString:
      return "(" + EscapePDFString(FStrValue) + ")";
    case TPDFDataType::dtNumeric:
      return FormatPDFNumber(FNumValue);
    case TPDFDataType::dtName:
      return "/" + EncodePDFName(FStrValue);
    case TPDFDataType::dtReference:
      return std::to_string(FRefObjNum) + " " + std::to_string(FRefGenNum) + " R";
    case TPDFDataType::dtUnknown:
    case TPDFDataType::dtStream:
      break;
  }
  return {};
}

const AnsiString& TPDFObject::AsAnsiString() {
  return CachedText([this] { return ScalarText(); });
}

const AnsiString& TPDFArray::AsAnsiString() {
  return CachedText([this] {
    AnsiString s = "[ ";
    for (int32_t i = 0; i < FItemCount; ++i)
      if (TPDFObject* item = Items[static_cast<size_t>(i)]) {
        s += item->AsAnsiString();
        s += ' ';
      }
    s += ']';
    return s;
  });
}

const AnsiString& TPDFDictionary::AsAnsiString() {
  return CachedText([this] {
    AnsiString s = "<<\n";
    for (const TPDFEntry& e : Entries) {
      if (e.Key) s += e.Key->AsAnsiString();
      s += ' ';
      if (e.Value) s += e.Value->AsAnsiString();
      if (s.back() != '\n') s += '\n';
    }
    s += ">>\n";
    return s;
  });
}

const AnsiString& TPDFStream::AsAnsiString() {
  return CachedText([this] {
    AnsiString s = FDictionary ? FDictionary->AsAnsiString() : AnsiString();
    const std::string_view raw = StrValue();
    s.reserve(s.size() + raw.size() + 17);
    s += "stream\n";
    s += raw;
    s += "\nendstream";
    return s;
  });
}

}  // namespace vx
