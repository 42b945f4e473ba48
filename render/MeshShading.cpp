// Mesh shadings (types 4 to 7): free-form and lattice triangle meshes, Coons and tensor-product
// patches read from the stream's bits. Each triangle or patch is cut into pieces about two
// device pixels across, each filled with the colour at its centre.
#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "render/ColorComponents.h"
#include "render/ShadingDraw.h"
#include "render/ShadingEntries.h"
#include "render/uGDIPDrawing.h"

namespace vx {
namespace {

constexpr int32_t kMaxComponents = 32;
// Pieces filled for one shading: meshes of many shapes get coarser pieces to stay near the
// target, and nothing is filled past the limit.
constexpr int64_t kTargetPieces = 1 << 16;
constexpr int64_t kMaxPieces = 1 << 18;
constexpr int32_t kMaxCut = 64;
constexpr double kPieceSize = 2.0;  // device pixels
constexpr double kColorSteps = 64;
constexpr size_t kBatch = 4096;  // pieces filled in one drawing call

using TComponents = std::array<float, kMaxComponents>;

struct TVertex {
  TPointF P;
  TComponents C;
};

class TBitReader {
 public:
  explicit TBitReader(std::string_view Data) : FData(Data) {}
  bool Has(int64_t Bits) const { return FBit + uint64_t(Bits) <= uint64_t(FData.size()) * 8; }
  // Reads Bits (at most 32) most significant first; 0 past the end.
  uint32_t Read(int32_t Bits) {
    uint64_t v = 0;
    for (int32_t i = 0; i < Bits; ++i, ++FBit) {
      const size_t byte = size_t(FBit >> 3);
      const uint32_t bit = byte < FData.size() ? (uint8_t(FData[byte]) >> (7 - (FBit & 7))) & 1 : 0;
      v = (v << 1) | bit;
    }
    return uint32_t(v);
  }
  void Align() { FBit = (FBit + 7) & ~uint64_t(7); }

 private:
  std::string_view FData;
  uint64_t FBit = 0;
};

class TMeshPainter {
 public:
  TMeshPainter(TShadingDraw& Draw, const TGenericColorSpace& Space, uint8_t Alpha, const TPDFMatrix& Device)
      : FDraw(Draw), FSpace(Space), FAlpha(Alpha), FDevice(Device) {}

  bool ReadFormat(int32_t Type);
  void Run(int32_t Type, std::string_view Data);

 private:
  bool ReadVertex(TBitReader& R, TVertex& V);
  bool ReadPoint(TBitReader& R, TPointF& P);
  bool ReadColor(TBitReader& R, TComponents& C);
  void FreeForm(TBitReader& R);
  void Lattice(TBitReader& R);
  void Patches(TBitReader& R, bool Tensor);
  void Triangle(const TVertex& A, const TVertex& B, const TVertex& C);
  void Patch(const TPointF (&P)[4][4], const TComponents (&C)[4]);
  // The pieces along each side for a shape of these points; 0 when it lies outside the clip
  // bounds or is not finite.
  int32_t Cuts(std::initializer_list<TPointF> Points) const;
  // The pieces along each side for steps of at most 1/kColorSteps of each component's range.
  int32_t ColorCuts(std::initializer_list<const TComponents*> Colors) const;
  void Fill(std::initializer_list<TPointF> Points, const TComponents& C);

  TShadingDraw& FDraw;
  TGenericColorSpace FSpace;
  uint8_t FAlpha;
  TPDFMatrix FDevice;  // page space to device pixels
  int32_t FCoordBits = 0, FCompBits = 0, FFlagBits = 0, FPerRow = 0, FComps = 0;
  float FDecode[4 + 2 * kMaxComponents] = {};
  int64_t FPieces = 0;
  bool FCounting = false;  // the first pass only counts the shapes in view
  int64_t FShapes = 0;
  int32_t FCutLimit = kMaxCut;
  // Pieces waiting to be filled, flushed in batches.
  void Flush();
  std::vector<TGPPointF> FPoints;
  std::vector<gdip::Graphics::SolidPolygon> FBatch;
  std::vector<TPointF> FGrid;  // a patch's surface points
  TComponents FLastComponents{};
  gdip::ARGB FLastColor = 0;
  bool FHaveLast = false;
};

bool TMeshPainter::ReadFormat(int32_t Type) {
  const TPDFDictionary* d = FDraw.Shading;
  FCoordBits = d->FindValueByKeyNameInt("BitsPerCoordinate", true, 0);
  FCompBits = d->FindValueByKeyNameInt("BitsPerComponent", true, 0);
  FFlagBits = Type == 5 ? 0 : d->FindValueByKeyNameInt("BitsPerFlag", true, 0);
  FPerRow = Type == 5 ? d->FindValueByKeyNameInt("VerticesPerRow", true, 0) : 0;
  auto valid = [](int32_t bits, std::initializer_list<int32_t> allowed) {
    return std::find(allowed.begin(), allowed.end(), bits) != allowed.end();
  };
  if (!valid(FCoordBits, {1, 2, 4, 8, 12, 16, 24, 32}) || !valid(FCompBits, {1, 2, 4, 8, 12, 16}) ||
      (Type != 5 && !valid(FFlagBits, {2, 4, 8})) || (Type == 5 && FPerRow < 2))
    return false;
  FComps = FDraw.Colors.HasFunction() ? 1 : ColorComponentsCount(FSpace);
  if (FComps < 1 || FComps > kMaxComponents) return false;
  return ReadNumberArray(d, "Decode", FDecode, 4 + 2 * FComps);
}

bool TMeshPainter::ReadPoint(TBitReader& R, TPointF& P) {
  if (!R.Has(2 * int64_t(FCoordBits))) return false;
  const double top = std::ldexp(1.0, FCoordBits) - 1;
  const double x = FDecode[0] + R.Read(FCoordBits) * (double(FDecode[1]) - FDecode[0]) / top;
  const double y = FDecode[2] + R.Read(FCoordBits) * (double(FDecode[3]) - FDecode[2]) / top;
  P = TransformPoint(FDraw.CTM, TPointF{float(x), float(y)});
  return true;
}

bool TMeshPainter::ReadColor(TBitReader& R, TComponents& C) {
  if (!R.Has(int64_t(FComps) * FCompBits)) return false;
  const double top = std::ldexp(1.0, FCompBits) - 1;
  for (int32_t i = 0; i < FComps; ++i) {
    const float lo = FDecode[4 + 2 * i], hi = FDecode[5 + 2 * i];
    const double c = lo + R.Read(FCompBits) * (double(hi) - lo) / top;
    C[size_t(i)] = std::isfinite(c) ? float(c) : 0.0f;
  }
  return true;
}

bool TMeshPainter::ReadVertex(TBitReader& R, TVertex& V) {
  const bool ok = ReadPoint(R, V.P) && ReadColor(R, V.C);
  R.Align();
  return ok;
}

void TMeshPainter::FreeForm(TBitReader& R) {
  TVertex v[3] = {};
  int32_t have = 0;  // vertices of a new triangle read so far
  while (R.Has(FFlagBits) && FPieces < kMaxPieces) {
    const uint32_t flag = R.Read(FFlagBits);
    TVertex next{};
    if (!ReadVertex(R, next)) break;
    if (flag == 0 && have == 3) have = 0;
    if (have < 3) {
      // A new triangle takes this vertex and the next two, whatever their flags.
      v[have++] = next;
      if (have == 3) Triangle(v[0], v[1], v[2]);
      continue;
    }
    if (flag == 1)
      v[0] = v[1];  // the new triangle shares the edge of the last two vertices
    else if (flag != 2)
      break;  // flag 2 shares the edge of the first and the last vertex
    v[1] = v[2];
    v[2] = next;
    Triangle(v[0], v[1], v[2]);
  }
}

void TMeshPainter::Lattice(TBitReader& R) {
  std::vector<TVertex> previous, row;  // rows grow with the data, whatever VerticesPerRow says
  while (FPieces < kMaxPieces) {
    row.clear();
    TVertex v{};
    while (int32_t(row.size()) < FPerRow && ReadVertex(R, v)) row.push_back(v);
    if (int32_t(row.size()) < FPerRow) break;
    if (!previous.empty())
      for (size_t i = 0; i + 1 < row.size(); ++i) {
        Triangle(previous[i], previous[i + 1], row[i]);
        Triangle(previous[i + 1], row[i + 1], row[i]);
      }
    previous.swap(row);
  }
}

void TMeshPainter::Patches(TBitReader& R, bool Tensor) {
  // Points in the stream's order: the boundary from (0,0) up the first edge and round, then the
  // four inner points of a tensor patch; as indexes (u, v) of the 4 x 4 control net.
  static constexpr int8_t kNet[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {1, 3}, {2, 3}, {3, 3}, {3, 2},
                                         {3, 1}, {3, 0}, {2, 0}, {1, 0}, {1, 1}, {1, 2}, {2, 2}, {2, 1}};
  // Corner colours in the stream's order: (0,0), (0,3), (3,3), (3,0).
  TPointF net[4][4] = {};
  TComponents corner[4] = {};
  bool havePrevious = false;
  const int32_t points = Tensor ? 16 : 12;
  while (R.Has(FFlagBits) && FPieces < kMaxPieces) {
    const uint32_t flag = R.Read(FFlagBits);
    if (flag > 3 || (flag != 0 && !havePrevious)) break;
    TPointF p[16] = {};
    TComponents c[4] = {};
    int32_t first = 0, firstColor = 0;
    if (flag != 0) {
      // The shared edge of the previous patch becomes the first edge (boundary points 0 to 3).
      static constexpr int8_t kEdge[3][4] = {{3, 4, 5, 6}, {6, 7, 8, 9}, {9, 10, 11, 0}};
      static constexpr int8_t kCorners[3][2] = {{1, 2}, {2, 3}, {3, 0}};
      for (int32_t i = 0; i < 4; ++i) {
        const int8_t* at = kNet[kEdge[flag - 1][i]];
        p[i] = net[at[0]][at[1]];
      }
      c[0] = corner[kCorners[flag - 1][0]];
      c[1] = corner[kCorners[flag - 1][1]];
      first = 4;
      firstColor = 2;
    }
    bool ok = true;
    for (int32_t i = first; i < points && ok; ++i) ok = ReadPoint(R, p[i]);
    for (int32_t i = firstColor; i < 4 && ok; ++i) ok = ReadColor(R, c[i]);
    R.Align();
    if (!ok) break;
    for (int32_t i = 0; i < points; ++i) net[kNet[i][0]][kNet[i][1]] = p[i];
    if (!Tensor) {
      // The inner points that make a Coons patch a tensor-product one.
      auto inner = [&](int32_t u, int32_t v) {
        const int32_t u1 = u == 1 ? 0 : 3, v1 = v == 1 ? 0 : 3;  // the nearest corner
        const int32_t u2 = 3 - u1, v2 = 3 - v1;
        const int32_t ua = u1 == 0 ? 1 : 2, va = v1 == 0 ? 1 : 2;
        auto at = [&](int32_t i, int32_t j) { return net[i][j]; };
        float x = -4 * at(u1, v1).X + 6 * (at(u1, va).X + at(ua, v1).X) - 2 * (at(u1, v2).X + at(u2, v1).X) +
                  3 * (at(u2, va).X + at(ua, v2).X) - at(u2, v2).X;
        float y = -4 * at(u1, v1).Y + 6 * (at(u1, va).Y + at(ua, v1).Y) - 2 * (at(u1, v2).Y + at(u2, v1).Y) +
                  3 * (at(u2, va).Y + at(ua, v2).Y) - at(u2, v2).Y;
        return TPointF{x / 9, y / 9};
      };
      const TPointF p11 = inner(1, 1), p12 = inner(1, 2), p22 = inner(2, 2), p21 = inner(2, 1);
      net[1][1] = p11;
      net[1][2] = p12;
      net[2][2] = p22;
      net[2][1] = p21;
    }
    std::copy(std::begin(c), std::end(c), std::begin(corner));
    havePrevious = true;
    Patch(net, corner);
  }
}

int32_t TMeshPainter::Cuts(std::initializer_list<TPointF> Points) const {
  const TGPRect& clip = FDraw.Bounds;
  bool left = true, right = true, below = true, above = true;
  for (const TPointF& p : Points) {
    left = left && p.X < clip.X;
    right = right && p.X > clip.X + clip.Width;
    below = below && p.Y < clip.Y;
    above = above && p.Y > clip.Y + clip.Height;
  }
  if (left || right || below || above) return 0;
  double l = 0, t = 0, r = 0, b = 0;
  bool first = true;
  for (const TPointF& p : Points) {
    const TPointF d = TransformPoint(FDevice, p);
    if (!std::isfinite(d.X) || !std::isfinite(d.Y)) return 0;
    l = first ? d.X : std::min(l, double(d.X));
    r = first ? d.X : std::max(r, double(d.X));
    t = first ? d.Y : std::min(t, double(d.Y));
    b = first ? d.Y : std::max(b, double(d.Y));
    first = false;
  }
  const double size = std::max(r - l, b - t) / kPieceSize;
  return int32_t(std::clamp(std::ceil(size), 1.0, double(kMaxCut)));
}

int32_t TMeshPainter::ColorCuts(std::initializer_list<const TComponents*> Colors) const {
  double most = 0;
  for (int32_t k = 0; k < FComps; ++k) {
    const size_t q = size_t(k);
    float lo = (*Colors.begin())->at(q), hi = lo;
    for (const TComponents* c : Colors) {
      lo = std::min(lo, c->at(q));
      hi = std::max(hi, c->at(q));
    }
    const double range = std::fabs(double(FDecode[5 + 2 * k]) - FDecode[4 + 2 * k]);
    if (range > 0) most = std::max(most, (double(hi) - lo) / range);
  }
  return int32_t(std::clamp(std::ceil(most * kColorSteps), 1.0, double(kMaxCut)));
}

void TMeshPainter::Fill(std::initializer_list<TPointF> Points, const TComponents& C) {
  ++FPieces;
  const size_t comps = size_t(FComps);
  if (!FHaveLast || !std::equal(C.begin(), C.begin() + comps, FLastComponents.begin())) {
    TARGBColorByte color = FDraw.Colors.HasFunction()
                               ? FDraw.Colors.GetShadingColor(C[0])
                               : ColorFromComponents(FSpace, std::span<const float>(C.data(), comps));
    color.Alpha = FAlpha;
    FLastColor = ToGPColor(color).GetValue();
    std::copy(C.begin(), C.begin() + comps, FLastComponents.begin());
    FHaveLast = true;
  }
  const int32_t first = int32_t(FPoints.size());
  for (const TPointF& p : Points) FPoints.emplace_back(p.X, p.Y);
  FBatch.push_back({FLastColor, first, int32_t(FPoints.size()) - first});
  if (FBatch.size() >= kBatch) Flush();
}

void TMeshPainter::Flush() {
  if (!FBatch.empty()) FDraw.BE.FillSolidPolygons(FPoints.data(), FBatch.data(), FBatch.size());
  FBatch.clear();
  FPoints.clear();
}

void TMeshPainter::Triangle(const TVertex& A, const TVertex& B, const TVertex& C) {
  const int32_t size = std::min(Cuts({A.P, B.P, C.P}), FCutLimit);
  if (size == 0) return;
  if (FCounting) {
    ++FShapes;
    return;
  }
  const int32_t n = std::min(size, ColorCuts({&A.C, &B.C, &C.C}));
  // Barycentric grid: point (i, j) is A + i/n (B - A) + j/n (C - A).
  auto at = [&](int32_t i, int32_t j) {
    const float s = float(i) / n, t = float(j) / n;
    return TPointF{A.P.X + s * (B.P.X - A.P.X) + t * (C.P.X - A.P.X), A.P.Y + s * (B.P.Y - A.P.Y) + t * (C.P.Y - A.P.Y)};
  };
  auto colorAt = [&](float s, float t) {
    TComponents c{};
    for (int32_t k = 0; k < FComps; ++k)
      c[size_t(k)] = A.C[size_t(k)] + s * (B.C[size_t(k)] - A.C[size_t(k)]) + t * (C.C[size_t(k)] - A.C[size_t(k)]);
    return c;
  };
  for (int32_t j = 0; j < n; ++j)
    for (int32_t i = 0; i + j < n; ++i) {
      Fill({at(i, j), at(i + 1, j), at(i, j + 1)}, colorAt((i + 1.0f / 3) / n, (j + 1.0f / 3) / n));
      if (i + j + 1 < n)
        Fill({at(i + 1, j), at(i + 1, j + 1), at(i, j + 1)}, colorAt((i + 2.0f / 3) / n, (j + 2.0f / 3) / n));
    }
}

void TMeshPainter::Patch(const TPointF (&P)[4][4], const TComponents (&C)[4]) {
  const int32_t size = std::min(FCutLimit, Cuts({P[0][0], P[0][1], P[0][2], P[0][3], P[1][0], P[1][3], P[2][0], P[2][3], P[3][0],
                          P[3][1], P[3][2], P[3][3], P[1][1], P[1][2], P[2][1], P[2][2]}));
  if (size == 0) return;
  if (FCounting) {
    ++FShapes;
    return;
  }
  // Curved sides need pieces of a few pixels, colours steps of a few levels.
  const int32_t n = std::min(size, std::max((size + 3) / 4, ColorCuts({&C[0], &C[1], &C[2], &C[3]})));
  auto bernstein = [](float t, float (&b)[4]) {
    const float s = 1 - t;
    b[0] = s * s * s;
    b[1] = 3 * t * s * s;
    b[2] = 3 * t * t * s;
    b[3] = t * t * t;
  };
  // The surface at the grid points (u, v) = (i/n, j/n).
  std::vector<TPointF>& grid = FGrid;
  grid.resize(size_t(n + 1) * size_t(n + 1));
  for (int32_t i = 0; i <= n; ++i) {
    float bu[4];
    bernstein(float(i) / n, bu);
    for (int32_t j = 0; j <= n; ++j) {
      float bv[4];
      bernstein(float(j) / n, bv);
      float x = 0, y = 0;
      for (int32_t a = 0; a < 4; ++a)
        for (int32_t b = 0; b < 4; ++b) {
          x += bu[a] * bv[b] * P[a][b].X;
          y += bu[a] * bv[b] * P[a][b].Y;
        }
      grid[size_t(i) * size_t(n + 1) + size_t(j)] = TPointF{x, y};
    }
  }
  auto g = [&](int32_t i, int32_t j) { return grid[size_t(i) * size_t(n + 1) + size_t(j)]; };
  for (int32_t i = 0; i < n; ++i)
    for (int32_t j = 0; j < n; ++j) {
      const float u = (i + 0.5f) / n, v = (j + 0.5f) / n;
      TComponents c{};
      for (int32_t k = 0; k < FComps; ++k) {
        const size_t q = size_t(k);
        c[q] = (1 - u) * (1 - v) * C[0][q] + (1 - u) * v * C[1][q] + u * v * C[2][q] + u * (1 - v) * C[3][q];
      }
      Fill({g(i, j), g(i + 1, j), g(i + 1, j + 1), g(i, j + 1)}, c);
    }
}

void TMeshPainter::Run(int32_t Type, std::string_view Data) {
  auto pass = [&] {
    TBitReader reader(Data);
    if (Type == 4)
      FreeForm(reader);
    else if (Type == 5)
      Lattice(reader);
    else
      Patches(reader, Type == 7);
  };
  FCounting = true;
  pass();
  FCounting = false;
  if (FShapes == 0) return;
  // n cuts a side into n, a shape into about n * n pieces.
  FCutLimit = int32_t(std::clamp(std::floor(std::sqrt(double(kTargetPieces) / double(FShapes))), 1.0, double(kMaxCut)));
  pass();
  Flush();
}

}  // namespace

void DrawMeshShading(TShadingDraw& Draw, int32_t Type, std::string_view Data, const TGenericColorSpace& Space,
                     uint8_t Alpha, const TPDFMatrix& Device) {
  TMeshPainter painter(Draw, Space, Alpha, Device);
  if (!painter.ReadFormat(Type)) {
    ShowError("DrawShading Error: bad mesh entries");
    return;
  }
  painter.Run(Type, Data);
  Draw.BE.ResetPath();
}

}  // namespace vx
