// Merging captured runs into words through a grid of word ends.
#include <charconv>
#include <cmath>
#include <unordered_map>

#include "core/CodePage.h"
#include "render/uPageText.h"

namespace vx {

namespace {

struct TCellKey {
  int32_t Style;  // colour and size together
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
  uint32_t Color;
  float Size;
  bool operator==(const TStyleKey&) const = default;
};
struct TStyleHash {
  size_t operator()(const TStyleKey& K) const { return (size_t(K.Color) * 31) ^ std::hash<float>()(K.Size); }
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
  int32_t LastStyle = -1;
  uint32_t LastColor = 0;
  float LastSize = 0;
  AnsiString LastFont;
  std::u16string LastFontName;  // LastFont in UTF-16
  TPDFMatrix LastMat{0, 0, 0, 0, 0, 0};
  std::u16string LastMatDump;  // of LastMat's a, b, c and d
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
                       const AnsiString& Font, float TextSize, float X, float Y, float Width, float Height,
                       bool EndsWord) {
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

  // Runs mostly repeat the style of the run before.
  TIndex& ix = *FIndex;
  const uint32_t color = PackColor(Color);
  if (ix.LastStyle < 0 || ix.LastColor != color || ix.LastSize != TextSize) {
    ix.LastStyle = ix.Styles.try_emplace(TStyleKey{color, TextSize}, int32_t(ix.Styles.size())).first->second;
    ix.LastColor = color;
    ix.LastSize = TextSize;
  }
  if (ix.LastFontName.empty() || ix.LastFont != Font) {
    ix.LastFont = Font;
    ix.LastFontName = AnsiToUtf16(Font);
  }
  const int32_t styleId = ix.LastStyle;
  const float limit = TextSize / 7.0f;
  // Cells twice the merging distance: the word ends within it lie in the 2 x 2 cells nearest P0.
  const float cellSize = 2 * limit;
  const bool indexed = limit > 0 && std::isfinite(cellSize);

  int32_t best = -1;
  if (indexed) {
    const int64_t cx = Cell(p0.X, cellSize), cy = Cell(p0.Y, cellSize);
    const int64_t nx = double(p0.X) - double(cx) * cellSize < limit ? cx - 1 : cx + 1;
    const int64_t ny = double(p0.Y) - double(cy) * cellSize < limit ? cy - 1 : cy + 1;
    for (int64_t x : {cx, nx})
      for (int64_t y : {cy, ny}) {
        auto it = FIndex->Cells.find(TCellKey{styleId, x, y});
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
    const TCellKey from{styleId, Cell(r.TopRight.X, cellSize), Cell(r.TopRight.Y, cellSize)};
    const TCellKey to{styleId, Cell(p1.X, cellSize), Cell(p1.Y, cellSize)};
    if (!(from == to) || EndsWord) {
      std::erase(ix.Cells[from], best);
      if (!EndsWord) ix.Cells[to].push_back(best);
    }
    r.Word += Text;
    r.TopRight = p1;
    r.BottomRight = p2;
    return;
  }
  TTextRecord r;
  r.TopLeft = p0;
  r.TopRight = p1;
  r.BottomRight = p2;
  r.BottomLeft = p3;
  r.Word = Text;
  r.FontName = ix.LastFontName;
  if (!(Mat.a == ix.LastMat.a && Mat.b == ix.LastMat.b && Mat.c == ix.LastMat.c && Mat.d == ix.LastMat.d) ||
      ix.LastMatDump.empty()) {
    ix.LastMat = Mat;
    ix.LastMatDump.clear();
    for (float v : {Mat.a, Mat.b, Mat.c, Mat.d}) {
      char buf[32];
      const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general);
      ix.LastMatDump.append(buf, res.ptr);
    }
  }
  r.MatDump = ix.LastMatDump;
  r.Color = Color;
  r.TextSize = TextSize;
  const int32_t id = int32_t(FRecords.size());
  FRecords.push_back(std::move(r));
  if (indexed && !EndsWord) FIndex->Cells[TCellKey{styleId, Cell(p1.X, cellSize), Cell(p1.Y, cellSize)}].push_back(id);
}

}  // namespace vx
