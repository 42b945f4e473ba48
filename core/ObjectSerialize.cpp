// Objects written out in PDF syntax (AsAnsiString), with the per-object cache.
#include <charconv>

#include "core/uPDFParser.h"

namespace vx {

namespace {

// PDFFloatToStr's exponent form ("1.5E-6", "-2E20") in fixed notation, as the parser reads no
// exponents: "0.0000015", "-200000000000000000000".
AnsiString ExpandExponent(std::string_view text) {
  size_t e = text.find('E');
  AnsiString out;
  std::string_view mant = text.substr(0, e);
  if (!mant.empty() && mant.front() == '-') {
    out += '-';
    mant.remove_prefix(1);
  }
  int exponent = 0;
  std::string_view ex = text.substr(e + 1);
  if (!ex.empty() && ex.front() == '+') ex.remove_prefix(1);
  std::from_chars(ex.data(), ex.data() + ex.size(), exponent);
  AnsiString digits;
  for (char c : mant)
    if (c != '.') digits += c;
  // The mantissa has one digit before its point: value = d.ddd * 10^exponent.
  if (exponent < 0) {
    out += "0.";
    out.append(static_cast<size_t>(-exponent - 1), '0');
    out += digits;
  } else {
    size_t intDigits = static_cast<size_t>(exponent) + 1;
    if (digits.size() <= intDigits) {
      out += digits;
      out.append(intDigits - digits.size(), '0');
    } else {
      out.append(digits, 0, intDigits);
      out += '.';
      out.append(digits, intDigits);
    }
  }
  return out;
}

}  // namespace

// A number as written into PDF text: up to 15 significant digits, '.', never an exponent.
AnsiString FormatPDFNumber(float Value) {
  AnsiString s = PDFFloatToStr(Value);
  return s.find('E') == AnsiString::npos ? s : ExpandExponent(s);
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
  if (!FAnsiStrBuilt) {
    FAsAnsiString = ScalarText();
    FAnsiStrBuilt = true;
  }
  return FAsAnsiString;
}

const AnsiString& TPDFArray::AsAnsiString() {
  if (!FAnsiStrBuilt) {
    AnsiString s = "[ ";
    for (int32_t i = 0; i < FItemCount; ++i)
      if (TPDFObject* item = Items[static_cast<size_t>(i)]) {
        s += item->AsAnsiString();
        s += ' ';
      }
    s += ']';
    FAsAnsiString = std::move(s);
    FAnsiStrBuilt = true;
  }
  return FAsAnsiString;
}

const AnsiString& TPDFDictionary::AsAnsiString() {
  if (!FAnsiStrBuilt) {
    AnsiString s = "<<\n";
    for (const TPDFEntry& e : Entries) {
      if (e.Key) s += e.Key->AsAnsiString();
      s += ' ';
      if (e.Value) s += e.Value->AsAnsiString();
      if (s.back() != '\n') s += '\n';
    }
    s += ">>\n";
    FAsAnsiString = std::move(s);
    FAnsiStrBuilt = true;
  }
  return FAsAnsiString;
}

const AnsiString& TPDFStream::AsAnsiString() {
  if (!FAnsiStrBuilt) {
    AnsiString s = FDictionary ? FDictionary->AsAnsiString() : AnsiString();
    s.reserve(s.size() + FStrValue.size() + 17);
    s += "stream\n";
    s += FStrValue;
    s += "\nendstream";
    FAsAnsiString = std::move(s);
    FAnsiStrBuilt = true;
  }
  return FAsAnsiString;
}

}  // namespace vx
