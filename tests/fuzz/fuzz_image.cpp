// An image dictionary and its data through the image parser, the decoders and the composition.
// Input: dictionary text, NUL NUL, the data; optionally NUL NUL, a mask dictionary (reached as
// 2 0 R), NUL NUL and its data. Input starting with "BI" is read as an inline image instead.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/PDFDocument.h"
#include "core/uPDFParser.h"
#include "images/uImageParser.h"
#include "platform/gdiplus/GdiPlus.h"
#include "render/uTokenizer.h"

namespace {

std::vector<std::string_view> Parts(std::string_view in) {
  std::vector<std::string_view> parts;
  for (size_t at; (at = in.find(std::string_view("\0\0", 2))) != std::string_view::npos && parts.size() < 3;) {
    parts.push_back(in.substr(0, at));
    in.remove_prefix(at + 2);
  }
  parts.push_back(in);
  return parts;
}

vx::TPDFStream* MakeStream(vx::TPDFDocument& doc, std::string_view dict, std::string_view data) {
  vx::TPDFStream* s = doc.CreateObjectStream(std::string(data));
  if (vx::TPDFDictionary* d = vx::AsDictionary(doc.ParseObject(dict))) s->Dictionary()->SetDict(d);
  return s;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool started = [] {
    vx::SilentMode = 1;
    vx::gdip::GdiplusStartupInput in;
    uintptr_t token = 0;
    vx::InstallImageDecoding();
    return vx::gdip::GdiplusStartup(&token, &in, nullptr) == vx::gdip::Ok;
  }();
  if (!started) return 0;
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  vx::TPDFDocument doc;
  if (input.starts_with("BI")) {
    vx::TTokenizer tokenizer(input);
    tokenizer.NextToken();
    vx::TImageParser parser(&doc);
    parser.LoadFromInlineImage(tokenizer, nullptr);
    parser.ComposeBitmap();
    return 0;
  }
  const std::vector<std::string_view> parts = Parts(input);
  vx::TPDFStream* mask = parts.size() >= 4 ? MakeStream(doc, parts[2], parts[3]) : nullptr;
  doc.SetIndirectObjectResolver([mask](int32_t num, int32_t) -> vx::TPDFObject* { return num == 2 ? mask : nullptr; });
  vx::TPDFStream* image = MakeStream(doc, parts[0], parts.size() > 1 ? parts[1] : std::string_view());
  vx::TImageParser parser(&doc);
  // A drawn size from the input's length (0: decoded whole), so that reduced decodes are reached.
  parser.SetDrawSize({float(size % 61), float(size % 53)});
  parser.LoadFromPDFStream(image);
  parser.ComposeBitmap();
  parser.GetGpBitmap();
  return 0;
}
