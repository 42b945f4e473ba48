#include "core/ZLibEx.h"
#include "core/uCompression.h"

namespace vx {

AnsiString InflateString(std::string_view Data, size_t MaxOutput) {
  if (Data.empty()) return {};
  return InflateBuffer(Data, 0, MaxOutput);
}

AnsiString DecodeFlate(std::string_view Data, const TFlateDecodeParameters& Params, size_t MaxOutput) {
  AnsiString out = InflateString(Data, MaxOutput);
  if (Params.Predictor != 1)
    out = PredictorProcess(std::move(out), Params.Columns, Params.Predictor, Params.BitsPerComponent, Params.Colors);
  return out;
}

}  // namespace vx
