#include <algorithm>
#include <string>

#include "core/BitmapRowHelpers.h"
#include "core/uCompression.h"

namespace vx {

namespace {

void ReportUnhandled(int32_t Columns, int32_t Predictor, int32_t BitsPerComponent, int32_t Colors) {
  ShowError("PredictorProcess: Unhandled configuration. Predictor: " + std::to_string(Predictor) +
            ", Columns: " + std::to_string(Columns) + ", BitsPerComponent: " + std::to_string(BitsPerComponent) +
            ", Colors: " + std::to_string(Colors));
}

// TIFF predictor 2 at 8 bits, in place. Bytes after the last whole row stay as they are.
void UndoTiff(AnsiString& data, size_t rowLen, size_t colors) {
  auto* p = reinterpret_cast<unsigned char*>(data.data());
  const size_t rows = data.size() / rowLen;
  for (size_t r = 0; r < rows; ++r, p += rowLen)
    for (size_t j = colors; j < rowLen; ++j) p[j] = static_cast<unsigned char>(p[j] + p[j - colors]);
}

// PNG predictors, in place: row r is read from r * (outLen + 1) and written to r * outLen,
// which never overtakes the bytes still to be read.
void UndoPng(AnsiString& data, size_t outLen, size_t bpp) {
  const size_t stored = outLen + 1;
  const size_t rows = data.size() / stored;
  auto* base = reinterpret_cast<unsigned char*>(data.data());
  for (size_t r = 0; r < rows; ++r) {
    const unsigned char* in = base + r * stored;
    const unsigned tag = in[0];
    ++in;
    unsigned char* out = base + r * outLen;
    const unsigned char* up = r > 0 ? out - outLen : nullptr;
    const size_t lead = std::min(bpp, outLen);  // bytes with no left neighbour
    switch (up ? tag : (tag == 2 ? 0 : tag == 4 ? 1 : tag)) {  // first row: Up is None, Paeth is Sub
      case 1:
        for (size_t j = 0; j < lead; ++j) out[j] = in[j];
        for (size_t j = lead; j < outLen; ++j) out[j] = static_cast<unsigned char>(in[j] + out[j - bpp]);
        break;
      case 2:
        for (size_t j = 0; j < outLen; ++j) out[j] = static_cast<unsigned char>(in[j] + up[j]);
        break;
      case 3:
        if (up) {
          for (size_t j = 0; j < lead; ++j) out[j] = static_cast<unsigned char>(in[j] + up[j] / 2);
          for (size_t j = lead; j < outLen; ++j)
            out[j] = static_cast<unsigned char>(in[j] + (unsigned(out[j - bpp]) + up[j]) / 2);
        } else {
          for (size_t j = 0; j < lead; ++j) out[j] = in[j];
          for (size_t j = lead; j < outLen; ++j) out[j] = static_cast<unsigned char>(in[j] + out[j - bpp] / 2);
        }
        break;
      case 4:
        for (size_t j = 0; j < lead; ++j) out[j] = static_cast<unsigned char>(in[j] + up[j]);
        for (size_t j = lead; j < outLen; ++j)
          out[j] = static_cast<unsigned char>(in[j] + PaethPredictor(out[j - bpp], up[j], up[j - bpp]));
        break;
      default:  // 0 and unknown tags: the bytes as stored
        for (size_t j = 0; j < outLen; ++j) out[j] = in[j];
        break;
    }
  }
  data.resize(rows * outLen);
}

}  // namespace

AnsiString PredictorProcess(AnsiString Data, int32_t Columns, int32_t Predictor, int32_t BitsPerComponent,
                            int32_t Colors) {
  const bool sizesOk = Columns >= 1 && Colors >= 1;
  if (sizesOk && Predictor == 2 && BitsPerComponent == 8 && (Colors == 1 || Colors == 3 || Colors == 4)) {
    const int64_t rowLen = int64_t(Columns) * Colors;
    if (static_cast<uint64_t>(rowLen) <= Data.size()) UndoTiff(Data, static_cast<size_t>(rowLen), Colors);
    return Data;
  }
  const bool pngDepth = BitsPerComponent == 1 || BitsPerComponent == 2 || BitsPerComponent == 4 ||
                        BitsPerComponent == 8 || BitsPerComponent == 16;
  if (sizesOk && Predictor >= 10 && pngDepth) {
    // Each stored row is its tag byte and the packed samples; a partial last row is dropped.
    const int64_t outLen = GetBytesPerLine(Columns, Colors, BitsPerComponent);
    if (static_cast<uint64_t>(outLen) >= Data.size()) return {};
    // The left neighbour is one pixel back, at least one byte.
    const int64_t bpp = std::max<int64_t>(1, (int64_t(Colors) * BitsPerComponent + 7) / 8);
    UndoPng(Data, static_cast<size_t>(outLen), static_cast<size_t>(bpp));
    return Data;
  }
  ReportUnhandled(Columns, Predictor, BitsPerComponent, Colors);
  return Data;
}

}  // namespace vx
