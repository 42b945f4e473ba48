// The parser base: the glyph list and building glyph shapes from normalised commands.
#include <algorithm>
#include <cmath>
#include <numeric>

#include "core/uGlobals.h"
#include "fonts/uFontType1.h"

namespace vx {

// Keeps the glyphs of a font program by name and turns one of them into a drawable shape. Glyphs
// are appended to FChars, while lookups go through FCharOrder, an index sorted by name that adding
// or clearing glyphs empties and the next search rebuilds. Building a shape decodes the glyph into
// a list of mostly relative commands, then replays that list with a running pen position to give
// absolute path segments.
void TFontType1Parser::AddFontChar(std::string_view Name, std::string_view Value) {
  FChars.push_back({AnsiString(Name), Value});
  FCharOrder.clear();  // ordered again on demand
}

void TFontType1Parser::ClearFontChars() {
  FChars.clear();
  FCharOrder.clear();
}

int TFontType1Parser::FindFontCharIndex(std::string_view Name) const {
  if (FChars.empty()) return -1;
  const auto nameOf = [this](int32_t i) { return std::string_view(FChars[size_t(i)].CharName); };
  if (FCharOrder.empty()) {
    // Equal names keep the order of their glyphs: the first is found first.
    FCharOrder.resize(FChars.size());
    std::iota(FCharOrder.begin(), FCharOrder.end(), 0);
    std::stable_sort(FCharOrder.begin(), FCharOrder.end(),
                     [&nameOf](int32_t a, int32_t b) { return nameOf(a) < nameOf(b); });
  }
  const auto it = std::lower_bound(FCharOrder.begin(), FCharOrder.end(), Name,
                                   [&nameOf](int32_t i, std::string_view n) { return nameOf(i) < n; });
  // The search stops at the first name not below the wanted one, which may be a different name, so
  // equality is tested before an index is returned.
  return it != FCharOrder.end() && nameOf(*it) == Name ? *it : -1;
}

// The matrix is kept for thousandths of an em, so the common 0.001 becomes 1. Entries that are not
// finite or exceed 1e6 after scaling, or a determinant near zero that would flatten the outlines,
// give the identity instead.
void TFontType1Parser::SetFontMatrix(const double (&M)[6]) {
  double g[6];
  for (int i = 0; i < 6; ++i) {
    g[i] = 1000 * M[i];
    if (!std::isfinite(g[i]) || std::fabs(g[i]) > 1e6) return void(FMatrix = IdentityMatrix);
  }
  const double det = g[0] * g[3] - g[1] * g[2];
  if (!(std::fabs(det) > 1e-12)) return void(FMatrix = IdentityMatrix);
  FMatrix = MakeMatrix(float(g[0]), float(g[1]), float(g[2]), float(g[3]), float(g[4]), float(g[5]));
}

std::string_view TFontType1Parser::FindFontChar(std::string_view Name) const {
  const int i = FindFontCharIndex(Name);
  return i < 0 ? std::string_view() : FChars[i].CharValue;
}

void TFontType1Parser::ReplayCommands(const TFontCmdStack& Commands, TGenericShape& Shape) {
  float x = 0, y = 0, sbx = 0, sby = 0;
  bool accent = false;
  for (int32_t i = 0; i < Commands.Count(); ++i) {
    const float* p = Commands.Params(i);
    const int32_t n = Commands.ParamCount(i);
    // An operand missing from a short command reads as 0.
    auto P = [&](int k) { return k < n ? p[k] : 0.0f; };
    switch (Commands.Command(i)) {
      case TFontOperator::hsbw:
        sbx = P(0);
        // After seac the pen already stands where the accent begins, so the accent's own side
        // bearing must not move it.
        if (!accent) x = sbx, y = 0;
        break;
      case TFontOperator::sbw:
        sbx = P(0), sby = P(1);
        if (!accent) x = sbx, y = sby;
        break;
      case TFontOperator::rmoveto:
        x += P(0), y += P(1);
        Shape.AddMoveToPath(x, y);
        break;
      case TFontOperator::rlineto:
        x += P(0), y += P(1);
        Shape.AddLineToPath(x, y);
        break;
      case TFontOperator::rrcurveto: {
        const float x1 = x + P(0), y1 = y + P(1), x2 = x1 + P(2), y2 = y1 + P(3);
        x = x2 + P(4), y = y2 + P(5);
        Shape.AddBezierToPath(x1, y1, x2, y2, x, y);
        break;
      }
      case TFontOperator::flex:
      case TFontOperator::t2flex: {
        // flex starts from its reference point, which is not drawn.
        int k = 0;
        float cx = x, cy = y;
        // The first pair only shifts the start of the first curve; the twelve values after it are
        // laid out as in t2flex.
        if (Commands.Command(i) == TFontOperator::flex) cx += P(0), cy += P(1), k = 2;
        for (int curve = 0; curve < 2; ++curve, k += 6) {
          const float x1 = cx + P(k), y1 = cy + P(k + 1), x2 = x1 + P(k + 2), y2 = y1 + P(k + 3);
          cx = x2 + P(k + 4), cy = y2 + P(k + 5);
          Shape.AddBezierToPath(x1, y1, x2, y2, cx, cy);
        }
        x = cx, y = cy;
        break;
      }
      case TFontOperator::setcurrentpoint:
        x = P(0), y = P(1);
        break;
      case TFontOperator::closepath:
        Shape.ClosePath();
        break;
      case TFontOperator::seac:
        accent = true;
        // The offset counts from the last side bearing read: with sbx 50 and an offset of 120 the
        // pen goes to 170.
        x = sbx + P(1), y = sby + P(2);
        break;
      default:
        break;
    }
  }
}

std::unique_ptr<TGenericShape> TFontType1Parser::CreateGliphShape(std::string_view CharName) {
  auto shape = std::make_unique<TGenericShape>();
  // One command list serves every glyph of the program, keeping its capacity.
  TFontCmdStack& commands = FScratchCommands;
  commands.Clear();
  // A failed decode gives the caller an empty shape, not null.
  if (!DecodeGlyph(CharName, commands)) return shape;
  if (commands.Count() == 0) {
    ShowError("Type1 Font Parser error: No command for Glyph: " + AnsiString(CharName));
    return shape;
  }
  ReplayCommands(commands, *shape);
  return shape;
}

}  // namespace vx
