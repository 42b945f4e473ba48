// Merging captured runs into words through a grid of word ends.
#include <cmath>
#include <unordered_map>

#include "core/CodePage.h"
#include "render/uPageText.h"

namespace vx {

namespace {

struct TCellKey {
  int32_t Style;  // font, colour and size together
  int64_t X, Y;
  bool operator==(const TCellKey&) const = default;
};
struct TCellHash {
  size_t operator()(const TCellKey& K) const {
    uint64_t h = uint64_t(K.Style) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(K.X) + 0x632BE59BD9B4E019ull + (h << 6) + (h >> 2);
    h ^= uint64_t(K.Y) + 0x85EBCA77C2B2AE63ull + (h << 6) + (h >> 2);
    return size_t(h);
  }
};
struct TStyleKey {
  AnsiString Font;
  uint32_t Color;
  float Size;
  bool operator==(const TStyleKey&) const = default;
};
struct TStyleHash {
  size_t operator()(const TStyleKey& K) const {
    return std::hash<std::string>()(K.Font) ^ (size_t(K.Color) * 31) ^ std::hash<float>()(K.Size);
  }
};

int64_t Cell(float V, float CellSize) {
  const double c = std::floor(double(V) / CellSize);
  if (!(c > -1e15)) return int64_t(-1e15);
  if (!(c < 1e15)) return int64_t(1e15);
  return int64_t(c);
}

uint32_t PackColor(TARGBColorByte C) {
  return (uint32_t(C.Alpha) << 24) | (uint32_t(C.Red) << 16) | (uint32_t(C.Green) << 8) | C.Blue;
}

}  // namespace

struct TWordBuilder::TIndex {
  std::unordered_map<TStyleKey, int32_t, TStyleHash> Styles;
  std::unordered_map<TCellKey, std::vector<int32_t>, TCellHash> Cells;
  std::vector<int32_t> StyleOf;  // per word
};

TWordBuilder::TWordBuilder() : FIndex(std::make_unique<TIndex>()) {}
TWordBuilder::~TWordBuilder() = default;

TTextRecordArray TWordBuilder::TakeRecords() {
  TTextRecordArray out = std::move(FRecords);
  FRecords.clear();
  FIndex = std::make_unique<TIndex>();
  return out;
}

void TWordBuilder::Add(const TPDFMatrix& Mat, const std::u16string& Text, TARGBColorByte Color,
                       const AnsiString& Font, float TextSize, float X, float Y, float Width, float Height) {
  if (Text.empty()) return;
  if (Height == 0) {
    // A font without ascent and descent: one em, a fifth of it below the baseline.
    Y -= 200;
    Height = 1000;
  }
  const TPointF p0 = TransformPoint(Mat, {X, Y});
  const TPointF p1 = TransformPoint(Mat, {X + Width, Y});
  const TPointF p2 = TransformPoint(Mat, {X + Width, Y + Height});
  const TPointF p3 = TransformPoint(Mat, {X, Y + Height});

  const TStyleKey style{Font, PackColor(Color), TextSize};
  const int32_t styleId = FIndex->Styles.try_emplace(style, int32_t(FIndex->Styles.size())).first->second;
  const float limit = TextSize / 7.0f;
  const bool indexed = limit > 0 && std::isfinite(limit);

  int32_t best = -1;
  if (indexed) {
    const int64_t cx = Cell(p0.X, limit), cy = Cell(p0.Y, limit);
    for (int64_t dx = -1; dx <= 1; ++dx)
      for (int64_t dy = -1; dy <= 1; ++dy) {
        auto it = FIndex->Cells.find(TCellKey{styleId, cx + dx, cy + dy});
        if (it == FIndex->Cells.end()) continue;
        for (int32_t w : it->second) {
          if (best >= 0 && w >= best) continue;
          const TPointF& tr = FRecords[size_t(w)].TopRight;
          if (std::hypot(double(tr.X) - p0.X, double(tr.Y) - p0.Y) < limit) best = w;
        }
      }
  }
  if (best >= 0) {
    TTextRecord& r = FRecords[size_t(best)];
    auto& old = FIndex->Cells[TCellKey{styleId, Cell(r.TopRight.X, limit), Cell(r.TopRight.Y, limit)}];
    std::erase(old, best);
    r.Word += Text;
    r.TopRight = p1;
    r.BottomRight = p2;
    FIndex->Cells[TCellKey{styleId, Cell(p1.X, limit), Cell(p1.Y, limit)}].push_back(best);
    return;
  }
  TTextRecord r;
  r.TopLeft = p0;
  r.TopRight = p1;
  r.BottomRight = p2;
  r.BottomLeft = p3;
  r.Word = Text;
  r.FontName = AnsiToUtf16(Font);
  r.MatDump = AnsiToUtf16(PDFFloatToStr(Mat.a) + PDFFloatToStr(Mat.b) + PDFFloatToStr(Mat.c) + PDFFloatToStr(Mat.d));
  r.Color = Color;
  r.TextSize = TextSize;
  const int32_t id = int32_t(FRecords.size());
  FRecords.push_back(std::move(r));
  if (indexed) FIndex->Cells[TCellKey{styleId, Cell(p1.X, limit), Cell(p1.Y, limit)}].push_back(id);
}

}  // namespace vx
