// A glyph outline as text ("M 0 0 L 10 0 Q 5 5 10 10 Z"), numbers rounded to 0.01.
#pragma once

#include <cmath>
#include <cstdio>
#include <string>

#include "render/GenericShape.h"

namespace vxtest {

// Turns the path calls a shape makes while drawing into one string, so that tests can compare an
// outline with a literal; fill, stroke and reset leave no trace, and ShapeText starts each outline
// on a fresh canvas.
class TextCanvas : public vx::TShapeCanvas {
 public:
  std::string text;
  void BeginSubPath(float X, float Y) override { Add("M", {X, Y}); }
  void AddLineToPath(float X, float Y) override { Add("L", {X, Y}); }
  void AddQBezierToPath(float QX, float QY, float X, float Y) override { Add("Q", {QX, QY, X, Y}); }
  void AddBezierToPath(float AX, float AY, float BX, float BY, float X, float Y) override {
    Add("C", {AX, AY, BX, BY, X, Y});
  }
  void ClosePath() override { Add("Z", {}); }
  void ResetPath() override {}
  void FillPath() override {}
  void StrokePath(float, float) override {}

 private:
  void Add(const char* Op, std::initializer_list<float> V) {
    if (!text.empty()) text += ' ';
    text += Op;
    for (float v : V) {
      char buf[32];
      // Rounding hides float noise: 48.828125 prints as 48.83. %g keeps six significant digits, so
      // 12345.67 would print as 12345.7.
      double r = std::round(double(v) * 100) / 100;
      if (r == 0) r = 0;  // no "-0"
      std::snprintf(buf, sizeof buf, " %g", r);
      text += buf;
    }
  }
};

inline std::string ShapeText(const vx::TGenericShape& Shape, const vx::TPDFMatrix& Mat = vx::IdentityMatrix) {
  TextCanvas c;
  Shape.Draw(c, Mat);
  return c.text;
}

}  // namespace vxtest
