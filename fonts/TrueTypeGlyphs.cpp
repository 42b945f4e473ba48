// TrueType glyphs: decoding glyf records and building their outlines.
#include <algorithm>

#include "fonts/uFontType2.h"
#include "render/GenericShape.h"

namespace vx {

namespace {

// Composite glyphs nest at most this deep, and one glyph draws at most this many components.
constexpr int kMaxComponentDepth = 8;
constexpr size_t kMaxComponents = 4096;
// Points one outline draws at most, over all its components: twice the most one simple glyph
// holds.
constexpr size_t kMaxOutlinePoints = size_t(1) << 17;
// Flags and a repeat count (two bytes) cover at most 256 points.
constexpr size_t kMaxPointsPerByte = 128;

// Bits of a component record's flags: they tell how wide the arguments are, which scale fields
// follow and whether another record comes after.
enum : uint16_t {
  cfArgsAreWords = 1,
  cfArgsAreXYValues = 2,
  cfHaveScale = 8,
  cfMoreComponents = 32,
  cfHaveXYScale = 64,
  cfHaveTwoByTwo = 128,
  cfHaveInstructions = 0x100,
};

// The two Same bits have a double meaning: on a one-byte delta they give the sign (set is plus),
// otherwise they say that the coordinate repeats and has no bytes.
enum : uint8_t { pfOnCurve = 1, pfXShort = 2, pfYShort = 4, pfRepeat = 8, pfXSame = 16, pfYSame = 32 };

// Appends the component records to G.Composites until one lacks cfMoreComponents or the data ends.
// At least one record is stored.
void ReadComposite(TFontReader& R, TFontTrueTypeglyfTable& G) {
  uint16_t flags = 0;
  do {
    TFontTrueTypeComposite c;
    flags = c.flags = R.ReadUShort();
    c.glyphIndex = R.ReadUShort();
    if (flags & cfArgsAreWords) {
      c.argument1 = R.ReadShort();
      c.argument2 = R.ReadShort();
    } else if (flags & cfArgsAreXYValues) {
      // As offsets the bytes are signed; in the branch below they are point numbers and read
      // unsigned.
      c.argument1 = R.ReadChar();
      c.argument2 = R.ReadChar();
    } else {
      c.argument1 = R.ReadByte();
      c.argument2 = R.ReadByte();
    }
    // At most one scale form is read per record, and its bytes must be consumed even if unused, or
    // the next record would start at the wrong place.
    if (flags & cfHaveScale) {
      c.xscale = c.yscale = R.ReadF2Dot14();
    } else if (flags & cfHaveXYScale) {
      c.xscale = R.ReadF2Dot14();
      c.yscale = R.ReadF2Dot14();
    } else if (flags & cfHaveTwoByTwo) {
      c.xscale = R.ReadF2Dot14();
      c.scale01 = R.ReadF2Dot14();
      c.scale10 = R.ReadF2Dot14();
      c.yscale = R.ReadF2Dot14();
    }
    G.Composites.push_back(c);
  } while ((flags & cfMoreComponents) && R.Remaining() > 0);
  // The instructions follow the last component, and flags still holds that component's bits.
  if (flags & cfHaveInstructions) {
    G.instructionLength = R.ReadUShort();
    G.instructions = R.ReadView(G.instructionLength);
  }
}

// Turns stored deltas into absolute coordinates with a running 32-bit sum. Deltas of +10, repeat
// and -3 give 10, 10 and 7. Out gets one value per flag, so both axes stay parallel to the flags.
void ReadCoordinates(TFontReader& R, const std::vector<uint8_t>& Flags, std::vector<int32_t>& Out, uint8_t Short,
                     uint8_t Same) {
  Out.resize(Flags.size());
  int32_t v = 0;
  for (size_t i = 0; i < Flags.size(); ++i) {
    const uint8_t f = Flags[i];
    if (f & Short)
      v += (f & Same) ? R.ReadByte() : -int32_t(R.ReadByte());
    else if (!(f & Same))
      v += R.ReadShort();
    Out[i] = v;
  }
}

// Needs at least one contour, as it takes the last end point with back(); GetGlyphData sees to
// that. The fields are read strictly in file order, since each starts where the previous one
// ended.
bool ReadSimple(TFontReader& R, TFontTrueTypeglyfTable& G) {
  G.endPtsOfContours.resize(static_cast<size_t>(G.numberOfContours));
  for (uint16_t& e : G.endPtsOfContours) e = R.ReadUShort();
  G.instructionLength = R.ReadUShort();
  G.instructions = R.ReadView(G.instructionLength);
  // End points are zero-based, so contours ending at 3 and 7 make 8 points.
  const size_t points = size_t(G.endPtsOfContours.back()) + 1;
  // Rejects a point count the record could not encode before memory is set aside for it: a 10-byte
  // record may claim at most 1280 points.
  if (points > kMaxPointsPerByte * size_t(R.Size())) return false;
  G.flags.reserve(points);
  while (G.flags.size() < points) {
    const uint8_t f = R.ReadByte();
    G.flags.push_back(f);
    // The repeat count adds copies beyond the first flag, and a run longer than the points left is
    // cut off.
    if (f & pfRepeat)
      for (int n = R.ReadByte(); n > 0 && G.flags.size() < points; --n) G.flags.push_back(f);
  }
  // All x deltas come before the y deltas, so the order of these two calls matters.
  ReadCoordinates(R, G.flags, G.xCoordinates, pfXShort, pfXSame);
  ReadCoordinates(R, G.flags, G.yCoordinates, pfYShort, pfYSame);
  return true;
}

// Treats the point as a row vector: x' = a*x + c*y + e and y' = b*x + d*y + f.
TGPPointF Apply(const TPDFMatrix& M, int32_t X, int32_t Y) {
  return TGPPointF(M.a * float(X) + M.c * float(Y) + M.e, M.b * float(X) + M.d * float(Y) + M.f);
}

TGPPointF Mid(TGPPointF A, TGPPointF B) { return TGPPointF((A.X + B.X) * 0.5f, (A.Y + B.Y) * 0.5f); }

// Quadratic pieces through the pending off-curve points to End, with implied on-curve midpoints.
void Flush(TGenericShape& S, std::vector<TGPPointF>& Pending, TGPPointF End) {
  // Each pending point is the control point of one curve. P0, P1 and P2 give curves ending at the
  // midpoint of P0 and P1, at the midpoint of P1 and P2, and at End.
  for (size_t j = 0; j + 1 < Pending.size(); ++j) {
    const TGPPointF m = Mid(Pending[j], Pending[j + 1]);
    S.AddQBezierToPath(Pending[j].X, Pending[j].Y, m.X, m.Y);
  }
  if (!Pending.empty()) S.AddQBezierToPath(Pending.back().X, Pending.back().Y, End.X, End.Y);
  Pending.clear();
}

// Draws each contour of a decoded simple glyph as a closed figure. G must have at least one point,
// as n - 1 would otherwise wrap.
void BuildSimpleGlyphPath(TGenericShape& S, const TFontTrueTypeglyfTable& G, const TPDFMatrix& M) {
  const size_t n = G.flags.size();
  std::vector<TGPPointF> pending;
  pending.reserve(20);
  size_t first = 0;
  for (uint16_t endPt : G.endPtsOfContours) {
    const size_t last = std::min<size_t>(endPt, n - 1);
    // A contour whose end lies before its start is skipped, and first stays put for the next one.
    if (last < first || first >= n) continue;
    auto pt = [&](size_t i) { return Apply(M, G.xCoordinates[i], G.yCoordinates[i]); };
    auto on = [&](size_t i) { return (G.flags[i] & pfOnCurve) != 0; };
    // A contour that begins off the curve starts at its last point when that is on the curve,
    // else at the midpoint of its last and first points.
    size_t from = first + 1, to = last;
    TGPPointF start = pt(first);
    if (!on(first)) {
      from = first;
      if (on(last)) {
        start = pt(last);
        // The last point is now the start and must not be drawn twice. It differs from first, as
        // one is on the curve and the other off it, so last is at least 1.
        to = last - 1;
      } else {
        start = Mid(pt(last), pt(first));
      }
    }
    S.AddMoveToPath(start.X, start.Y);
    for (size_t i = from; i <= to; ++i) {
      const TGPPointF p = pt(i);
      if (!on(i)) {
        pending.push_back(p);
      } else if (!pending.empty()) {
        Flush(S, pending, p);
      } else {
        S.AddLineToPath(p.X, p.Y);
      }
    }
    // Points still pending curve back to the start; with none pending, ClosePath alone closes the
    // contour.
    Flush(S, pending, start);
    S.ClosePath();
    first = size_t(endPt) + 1;
  }
}

}  // namespace

// The bytes of one glyf record; empty for an index out of range, a glyph without outline or a
// start past the table. An end past the table is cut to its size.
std::string_view TFontTrueTypeParser::GlyphBytes(int Index) const {
  if (Index < 0 || Index >= GlyphCount() || size_t(Index) + 1 >= FGlyphOffsets.size()) return {};
  const uint32_t a = FGlyphOffsets[size_t(Index)];
  // FGlyphEnds is filled only when the offsets are out of order; otherwise a glyph ends where the
  // next begins.
  const uint32_t b = FGlyphEnds.empty() ? FGlyphOffsets[size_t(Index) + 1] : FGlyphEnds[size_t(Index)];
  if (a >= b || a >= FglyfData.size()) return {};
  return FglyfData.substr(a, std::min<size_t>(b, FglyfData.size()) - a);
}

// Decodes the record anew on each call. An empty or rejected record gives a default table.
TFontTrueTypeglyfTable TFontTrueTypeParser::GetGlyphData(int Index) const {
  TFontTrueTypeglyfTable g;
  const std::string_view bytes = GlyphBytes(Index);
  if (bytes.empty()) return g;
  TFontReader r(bytes);
  g.numberOfContours = r.ReadShort();
  g.xMin = r.ReadShort();
  g.yMin = r.ReadShort();
  g.xMax = r.ReadShort();
  g.yMax = r.ReadShort();
  // Any count below 1 means a composite. It is set to 0, so callers tell the two kinds apart by a
  // count above 0.
  if (g.numberOfContours < 1) {
    g.numberOfContours = 0;
    ReadComposite(r, g);
  } else if (!ReadSimple(r, g)) {
    return TFontTrueTypeglyfTable();
  }
  return g;
}

// Draws a simple glyph directly and a composite by recursion. Chain lists the composites now being
// expanded, outermost first. Budget is shared by all branches, and once Spent is set the remaining
// components are skipped.
void TFontTrueTypeParser::AddGlyphPath(TGenericShape& Shape, int Index, const TPDFMatrix& Mat, int Depth,
                                       std::vector<int>& Chain, TOutlineBudget& Budget) const {
  if (Budget.Spent) return;
  const TFontTrueTypeglyfTable g = GetGlyphData(Index);
  if (g.numberOfContours > 0) {
    if (g.flags.size() > Budget.Points) {
      ShowError("TFontTrueTypeParser: glyph " + std::to_string(Chain.empty() ? Index : Chain.front()) +
                " has too many points");
      Budget.Spent = true;
      return;
    }
    // Charged for every use, so a glyph referenced twice pays its points twice.
    Budget.Points -= g.flags.size();
    BuildSimpleGlyphPath(Shape, g, Mat);
    return;
  }
  if (g.Composites.empty()) return;
  if (Depth >= kMaxComponentDepth || Budget.Components < g.Composites.size() ||
      std::find(Chain.begin(), Chain.end(), Index) != Chain.end()) {
    ShowError("TFontTrueTypeParser: composite glyph " + std::to_string(Chain.front()) +
              " nests too deep, refers to itself or has too many components");
    Budget.Spent = true;
    return;
  }
  Budget.Components -= g.Composites.size();
  // Index stays in Chain only while its components are drawn: a glyph may be used twice side by
  // side, but not inside itself.
  Chain.push_back(Index);
  for (const TFontTrueTypeComposite& c : g.Composites) {
    TPDFMatrix m = IdentityMatrix;
    if (c.flags & cfHaveTwoByTwo) {
      m = MakeMatrix(float(c.xscale), float(c.scale01), float(c.scale10), float(c.yscale), float(c.argument1),
                     float(c.argument2));
    } else {
      if (c.flags & cfArgsAreXYValues) {
        m.e = float(c.argument1);
        m.f = float(c.argument2);
      }
      if (c.flags & (cfHaveScale | cfHaveXYScale)) {
        m.a = float(c.xscale);
        m.d = float(c.yscale);
      }
    }
    // The parent's matrix is combined into the component's, so nested placements accumulate.
    AddGlyphPath(Shape, c.glyphIndex, MultiplyMatrix(m, Mat), Depth + 1, Chain, Budget);
  }
  Chain.pop_back();
}

// Outlines come out at 1000 units per em: with 2048 units per em, a coordinate of 1024 becomes
// 500. The shape is never null; an empty glyph gives an empty one, and a spent budget leaves what
// was drawn before.
std::unique_ptr<TGenericShape> TFontTrueTypeParser::CreateGliphShape(int Index) const {
  auto shape = std::make_unique<TGenericShape>();
  const float s = 1000.0f / float(FheadTable.unitsPerEm);
  std::vector<int> chain;
  TOutlineBudget budget{kMaxComponents, kMaxOutlinePoints};
  AddGlyphPath(*shape, Index, MakeMatrix(s, 0, 0, s, 0, 0), 0, chain, budget);
  return shape;
}

}  // namespace vx
