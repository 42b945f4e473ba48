// Glyph outlines as rounded segment lists, for comparing with the committed fontTools references
// (tests/fonts/gen_type1_reference.py).
#pragma once

#include <zlib.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "render/GenericShape.h"

namespace vxtest {

// {op, x, y, ...}: 'M' x y, 'L' x y, 'C' x1 y1 x2 y2 x y.
using OutlineSegment = std::vector<long>;
using Outline = std::vector<OutlineSegment>;

// Records what a shape draws as one flat list. Contours are not nested; an 'M' marks where the
// next one begins. Segments hold no start point, since it is the end of the segment before.
class OutlineCanvas : public vx::TShapeCanvas {
 public:
  Outline segments;
  void BeginSubPath(float X, float Y) override { segments.push_back({'M', R(X), R(Y)}); }
  void AddLineToPath(float X, float Y) override { segments.push_back({'L', R(X), R(Y)}); }
  // A quadratic is kept as its end point alone, so its segment has three entries.
  void AddQBezierToPath(float, float, float X, float Y) override { segments.push_back({'Q', R(X), R(Y)}); }
  void AddBezierToPath(float AX, float AY, float BX, float BY, float X, float Y) override {
    segments.push_back({'C', R(AX), R(AY), R(BX), R(BY), R(X), R(Y)});
  }
  // Nothing is recorded for a close, just as the reference text has no mark for it, so the two
  // lists keep the same length.
  void ClosePath() override {}
  void ResetPath() override {}
  void FillPath() override {}
  void StrokePath(float, float) override {}

 private:
  // Rounds halves away from zero: 2.5 becomes 3 and -2.5 becomes -3.
  static long R(float V) { return std::lround(V); }
};

inline Outline ShapeOutline(const vx::TGenericShape& Shape) {
  OutlineCanvas c;
  // The identity matrix leaves the coordinates in glyph units, those of the references.
  Shape.Draw(c, vx::IdentityMatrix);
  return c.segments;
}

// "x,y Lx,y Cx1,y1,x2,y2,x,y|..." into segments.
inline Outline ParseOutline(const std::string& Text) {
  Outline out;
  std::stringstream contours(Text);
  std::string contour;
  while (std::getline(contours, contour, '|')) {
    std::stringstream tokens(contour);
    std::string tok;
    bool first = true;
    while (tokens >> tok) {
      // The first token of a contour carries no letter and stands for the move, so its text is
      // used whole. "10,20 L30,40" gives {'M', 10, 20} and {'L', 30, 40}.
      OutlineSegment s{first ? 'M' : tok[0]};
      std::stringstream nums(first ? tok : tok.substr(1));
      std::string n;
      while (std::getline(nums, n, ',')) s.push_back(std::stol(n));
      out.push_back(std::move(s));
      first = false;
    }
  }
  return out;
}

// Glyph name -> outline text, from a gzip reference; empty when the file is missing.
inline std::map<std::string, std::string> ReadOutlineReference(const std::string& Path) {
  std::map<std::string, std::string> out;
  gzFile f = gzopen(Path.c_str(), "rb");
  if (!f) return out;
  std::string all;
  char buf[65536];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) all.append(buf, n);
  gzclose(f);
  std::stringstream lines(all);
  std::string line;
  while (std::getline(lines, line)) {
    // Lines that start with '#' are notes in the reference, not glyphs.
    if (line.empty() || line[0] == '#') continue;
    const size_t sp = line.find(' ');
    // A line with a name and nothing after it is a glyph without an outline: the empty text parses
    // to no segments and equals an empty shape. If a name comes twice, the later line wins.
    out[line.substr(0, sp)] = sp == std::string::npos ? "" : line.substr(sp + 1);
  }
  return out;
}

// Same segments, each coordinate within Tolerance.
inline bool SameOutline(const Outline& A, const Outline& B, long Tolerance = 1) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    // The operator must match exactly, and equal lengths let the loop below index both segments.
    if (A[i].size() != B[i].size() || A[i][0] != B[i][0]) return false;
    // With the default tolerance 100 matches 101 but not 102.
    for (size_t k = 1; k < A[i].size(); ++k)
      if (std::labs(A[i][k] - B[i][k]) > Tolerance) return false;
  }
  return true;
}

// For failure messages: a move and a line read "M0,0 L100,0 ".
inline std::string OutlineText(const Outline& O) {
  std::string s;
  for (auto& seg : O) {
    s += char(seg[0]);
    for (size_t k = 1; k < seg.size(); ++k) s += (k == 1 ? "" : ",") + std::to_string(seg[k]);
    s += ' ';
  }
  return s;
}

}  // namespace vxtest
