// Every glyph of DejaVu Sans against the outlines fontTools draws (tests/fonts/data, made by
// tests/fonts/gen_outline_reference.py).
#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "fonts/uFontType2.h"
#include "platform/InstalledFonts.h"
#include "render/GenericShape.h"

using namespace vx;

namespace {

// The reference was drawn from one particular build of this font, so the test compares the file
// size before it trusts the path.
const char* const kFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char* const kReference = "tests/fonts/data/DejaVuSans-outlines.txt.gz";

// A closed contour as segments: {type, points...}, L with 4 numbers, Q with 6 (start first).
using Segment = std::vector<long>;
using Contour = std::vector<Segment>;

// Closes the contour, drops zero-length lines and rotates it to start at its smallest start point,
// so that outlines that begin at another point of the same cycle compare equal.
Contour Normalise(Contour C) {
  // The reads of front() and back() below need at least one segment.
  if (C.empty()) return C;
  // Slots 1 and 2 hold the start of a segment and the last two its end, for lines and quadratics
  // alike, so the end is read from the back.
  const long sx = C.front()[1], sy = C.front()[2];
  const long ex = C.back()[C.back().size() - 2], ey = C.back().back();
  // An outline may leave its closing line unsaid. Adding it here makes an explicit and an implicit
  // close come out as the same cycle.
  if (ex != sx || ey != sy) C.push_back({'L', ex, ey, sx, sy});
  // Just lines are dropped; a quadratic stays even when its ends coincide, since its control point
  // can still give it a shape.
  std::erase_if(C, [](const Segment& s) { return s[0] == 'L' && s[1] == s[3] && s[2] == s[4]; });
  // A contour made of a lone point has lost its one closing line by now, and dereferencing the
  // smallest element of an empty range would be undefined.
  if (C.empty()) return C;
  // Start x decides, then start y, then the segment type. A square begun at (100,0) and the same
  // square begun at (0,0) both end up starting at (0,0). The direction is not changed, so a
  // reversed contour still differs.
  auto first = std::min_element(C.begin(), C.end(), [](const Segment& a, const Segment& b) {
    return std::tie(a[1], a[2], a[0]) < std::tie(b[1], b[2], b[0]);
  });
  std::rotate(C.begin(), first, C.end());
  return C;
}

class SegmentCanvas : public TShapeCanvas {
 public:
  std::vector<Contour> contours;
  void BeginSubPath(float X, float Y) override {
    // Opened even if no segment follows; the test removes contours that stay empty.
    contours.emplace_back();
    x = R(X), y = R(Y);
  }
  // A braced list is evaluated left to right, so the old x and y are stored as the start before
  // the assignments move the pen to the new end.
  void AddLineToPath(float X, float Y) override { Add({'L', x, y, x = R(X), y = R(Y)}); }
  void AddQBezierToPath(float QX, float QY, float X, float Y) override {
    Add({'Q', x, y, R(QX), R(QY), x = R(X), y = R(Y)});
  }
  // TrueType outlines are made of lines and quadratics, so a cubic reaching the canvas is a
  // failure in itself.
  void AddBezierToPath(float, float, float, float, float, float) override { ADD_FAILURE() << "cubic"; }
  void ClosePath() override {}
  void ResetPath() override {}
  void FillPath() override {}
  void StrokePath(float, float) override {}

 private:
  // Coordinates arrive in half font units, where exact outline points are whole numbers; rounding
  // removes the float noise of the scaling.
  static long R(float V) { return std::lround(V); }
  void Add(Segment S) {
    // A segment that arrives before the first BeginSubPath still needs a contour to go into.
    if (contours.empty()) contours.emplace_back();
    contours.back().push_back(std::move(S));
  }
  long x = 0, y = 0;
};

// "x,y Lx,y Qcx,cy,x,y|..." into contours.
std::vector<Contour> ParseReference(const std::string& Text) {
  std::vector<Contour> out;
  std::stringstream contours(Text);
  std::string contour;
  while (std::getline(contours, contour, '|')) {
    std::stringstream tokens(contour);
    std::string tok;
    Contour c;
    long x = 0, y = 0;
    // The first token of a contour is a bare "x,y" without a letter. This flag tells it apart and
    // keeps substr(1) from cutting its first digit.
    bool started = false;
    while (tokens >> tok) {
      const char op = started ? tok[0] : 'M';
      std::vector<long> v;
      std::stringstream nums(started ? tok.substr(1) : tok);
      for (std::string n; std::getline(nums, n, ',');) v.push_back(std::stol(n));
      if (op == 'M') {
        x = v[0], y = v[1], started = true;
      } else if (op == 'L') {
        c.push_back({'L', x, y, v[0], v[1]}), x = v[0], y = v[1];
      } else {
        c.push_back({'Q', x, y, v[0], v[1], v[2], v[3]}), x = v[2], y = v[3];
      }
    }
    out.push_back(std::move(c));
  }
  return out;
}

// Segments are compared index by index, so both contours must have been through Normalise. Each
// coordinate may differ by 1, half a font unit, which absorbs rounding.
bool Near(const Contour& A, const Contour& B) {
  if (A.size() != B.size()) return false;
  for (size_t i = 0; i < A.size(); ++i) {
    if (A[i].size() != B[i].size() || A[i][0] != B[i][0]) return false;
    for (size_t k = 1; k < A[i].size(); ++k)
      if (std::abs(A[i][k] - B[i][k]) > 1) return false;
  }
  return true;
}

std::string ReadGzip(const char* Path) {
  std::string out;
  gzFile f = gzopen(Path, "rb");
  if (!f) return out;
  char buf[65536];
  // gzread gives 0 at the end and a negative number on an error, and both end the loop.
  for (int n; (n = gzread(f, buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  gzclose(f);
  return out;
}

}  // namespace

TEST(TrueTypeOutlines, EveryGlyphOfDejaVuSansMatchesTheReference) {
  const std::string font = ReadFontFile(kFont);
  const std::string reference = ReadGzip(kReference);
  ASSERT_FALSE(reference.empty()) << kReference;
  std::stringstream lines(reference);
  std::string header;
  std::getline(lines, header);
  // The header must hold the byte size between two blanks, so a size of 7570 does not match a
  // header that says 17570 or 75701.
  if (font.empty() || header.find(" " + std::to_string(font.size()) + " ") == std::string::npos)
    GTEST_SKIP() << "the DejaVu Sans of the reference is not installed (" << header << ")";

  TFontTrueTypeParser p;
  ASSERT_TRUE(p.LoadFromString(font));
  // Shapes come out at 1000 units per em. With 2048 units per em k is 4.096, so font coordinate
  // 100, drawn as 48.83, lands on 200. Half units keep the implied midpoint between odd and even
  // coordinates whole: 0.5 becomes 1.
  const float k = 2.0f * float(p.head().unitsPerEm) / 1000.0f;  // to half font units
  int glyphs = 0, composites = 0, mismatches = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t blank = line.find(' ');
    const int gid = std::stoi(line.substr(0, blank));
    std::vector<Contour> expected = ParseReference(line.substr(blank + 1));
    SegmentCanvas canvas;
    p.CreateGliphShape(gid)->Draw(canvas, MakeMatrix(k, 0, 0, k, 0, 0));
    std::vector<Contour> actual = canvas.contours;
    for (auto& c : expected) c = Normalise(c);
    for (auto& c : actual) c = Normalise(c);
    // Lone points leave nothing to draw, and one side may report them where the other does not.
    std::erase_if(expected, [](const Contour& c) { return c.empty(); });
    std::erase_if(actual, [](const Contour& c) { return c.empty(); });
    bool same = expected.size() == actual.size();
    // Contours are matched by position, so their order within the glyph counts.
    for (size_t i = 0; same && i < expected.size(); ++i) same = Near(expected[i], actual[i]);
    // The counter moves for each differing glyph, but just the first five are printed.
    if (!same && ++mismatches <= 5) ADD_FAILURE() << "glyph " << gid << " differs";
    ++glyphs;
    if (p.GetGlyphData(gid).numberOfContours == 0 && !p.GetGlyphData(gid).Composites.empty()) ++composites;
  }
  EXPECT_EQ(glyphs, p.GlyphCount());
  // Makes sure the font really exercised the composite path, not just simple glyphs.
  EXPECT_GT(composites, 100);
  EXPECT_EQ(mismatches, 0);
}
