#include "render/InlineImageSkip.h"

#include <algorithm>

#include "core/Numbers.h"

namespace vx {

namespace {

// Components of a colour space given by name; 0 when the name does not say.
int64_t ComponentsOf(std::string_view Space) {
  if (Space == "/G" || Space == "/DeviceGray" || Space == "/I" || Space == "/Indexed") return 1;
  if (Space == "/RGB" || Space == "/DeviceRGB") return 3;
  if (Space == "/CMYK" || Space == "/DeviceCMYK") return 4;
  return 0;
}

int64_t IntegerOf(std::string_view Token) { return RoundToInt64(PDFStrToFloat(Token)); }

}  // namespace

void SkipInlineImage(TTokenizer& Tokenizer) {
  int64_t width = -1, height = -1, bits = -1, components = 0;
  bool filtered = false, mask = false;
  // Entries alternate key and value; a value may be an array, whose first element counts.
  for (;;) {
    std::string_view key = Tokenizer.NextToken();
    if (key.empty()) return;
    if (key == "ID") break;
    std::string_view value = Tokenizer.NextToken();
    if (value.empty()) return;
    if (value == "ID") break;
    if (value == "[") {
      std::string_view first = Tokenizer.NextToken();
      for (std::string_view t = first; !t.empty() && t != "]"; t = Tokenizer.NextToken()) {
        if (t == "ID") return;  // a broken array: nothing can be trusted
      }
      value = first == "]" ? std::string_view() : first;
    }
    if (key == "/W" || key == "/Width") {
      width = IntegerOf(value);
    } else if (key == "/H" || key == "/Height") {
      height = IntegerOf(value);
    } else if (key == "/BPC" || key == "/BitsPerComponent") {
      bits = IntegerOf(value);
    } else if (key == "/CS" || key == "/ColorSpace") {
      components = ComponentsOf(value);
    } else if (key == "/F" || key == "/Filter") {
      filtered = !value.empty();
    } else if (key == "/IM" || key == "/ImageMask") {
      mask = value == "true";
    }
  }
  if (mask) {
    bits = 1;
    components = 1;
  }
  int64_t expected = -1;
  // Sizes beyond the data cannot be right; the checks keep the product in range.
  const int64_t limit = Tokenizer.FDataLength;
  if (!filtered && width > 0 && height > 0 && bits > 0 && bits <= 16 && components > 0 && width <= limit &&
      height <= limit) {
    const int64_t row = (width * components * bits + 7) / 8;
    if (row <= limit && height <= limit / row) expected = row * height;
  }
  int64_t start = 0, length = 0;
  Tokenizer.FindInlineImageData(start, length, expected);
}

}  // namespace vx
