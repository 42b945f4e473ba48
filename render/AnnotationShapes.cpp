// Content for markup annotations and widget frames that carry no appearance: the shapes drawn
// from their points, colours (C, IC) and border width (BS, Border).
#include "render/Annotations.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

namespace vx {
namespace {

// The points a shape may carry; a file with more is drawn up to this many.
constexpr size_t kMaxShapePoints = 65536;
// Dash entries read from a border style.
constexpr int32_t kMaxDashItems = 16;
// Bezier factor of a quarter ellipse.
constexpr double kKappa = 0.5522847498;

void Num(AnsiString& Out, double V) {
  if (!std::isfinite(V)) V = 0;
  V = std::clamp(V, -1e7, 1e7);
  char buf[48];
  const auto r = std::to_chars(buf, buf + sizeof(buf), V, std::chars_format::fixed, 3);
  Out.append(buf, r.ptr);
  Out += ' ';
}

bool NumberAt(TPDFArray* A, int32_t I, double& V) {
  TPDFObject* o = Dereference(A->GetArrayItem(I));
  if (!IsNumeric(o) || !std::isfinite(o->NumValue())) return false;
  V = o->NumValue();
  return true;
}

// The numbers of an array in pairs, up to the cap.
std::vector<TPointF> PointsOf(TPDFObject* Obj) {
  std::vector<TPointF> pts;
  TPDFArray* a = AsArray(Dereference(Obj));
  if (!a) return pts;
  for (int32_t i = 0; i + 1 < a->ItemCount() && pts.size() < kMaxShapePoints; i += 2) {
    double x, y;
    if (!NumberAt(a, i, x) || !NumberAt(a, i + 1, y)) break;
    pts.push_back(TPointF{float(x), float(y)});
  }
  return pts;
}

// The colour operator of a colour array (gray, RGB or CMYK); empty for none.
AnsiString ColourOp(TPDFObject* Obj, bool Stroke) {
  TPDFArray* a = AsArray(Dereference(Obj));
  if (!a) return "";
  const int32_t n = a->ItemCount();
  const char* op = n == 1 ? (Stroke ? "G" : "g") : n == 3 ? (Stroke ? "RG" : "rg") : n == 4 ? (Stroke ? "K" : "k") : nullptr;
  if (!op) return "";
  AnsiString s;
  for (int32_t i = 0; i < n; ++i) {
    double v;
    if (!NumberAt(a, i, v)) return "";
    Num(s, std::clamp(v, 0.0, 1.0));
  }
  return s + op + "\n";
}

struct TBorder {
  double Width = 1;
  AnsiString Dash;  // a d operator, or empty
};

// Width and dash from the border style, else from the Border array [h v w [dash]].
TBorder BorderOf(TPDFDictionary* Annot) {
  TBorder b;
  TPDFArray* dash = nullptr;
  if (TPDFDictionary* bs = AsDictionary(Annot->FindValueByKeyName("BS", true))) {
    b.Width = bs->FindValueByKeyNameDbl("W", true, 1);
    TPDFObject* style = bs->FindValueByKeyName("S", true);
    if (IsName(style) && style->StrValue() == "D") {
      dash = AsArray(bs->FindValueByKeyName("D", true));
      if (!dash) b.Dash = "[3] 0 d\n";
    }
  } else if (TPDFArray* border = AsArray(Annot->FindValueByKeyName("Border", true))) {
    double w;
    if (border->ItemCount() >= 3 && NumberAt(border, 2, w)) b.Width = w;
    if (border->ItemCount() >= 4) dash = AsArray(Dereference(border->GetArrayItem(3)));
  }
  if (!std::isfinite(b.Width) || b.Width < 0) b.Width = 0;
  if (dash && dash->ItemCount() > 0) {
    AnsiString d = "[";
    double sum = 0;
    for (int32_t i = 0; i < std::min(dash->ItemCount(), kMaxDashItems); ++i) {
      double v;
      if (!NumberAt(dash, i, v) || v < 0) return b;
      sum += v;
      Num(d, v);
    }
    if (sum > 0) b.Dash = d + "] 0 d\n";
  }
  return b;
}

void MoveTo(AnsiString& S, double X, double Y) {
  Num(S, X);
  Num(S, Y);
  S += "m ";
}
void LineTo(AnsiString& S, double X, double Y) {
  Num(S, X);
  Num(S, Y);
  S += "l ";
}
void CurveTo(AnsiString& S, double X1, double Y1, double X2, double Y2, double X3, double Y3) {
  for (double v : {X1, Y1, X2, Y2, X3, Y3}) Num(S, v);
  S += "c ";
}

void Ellipse(AnsiString& S, double L, double B, double R, double T) {
  const double cx = (L + R) / 2, cy = (B + T) / 2, rx = (R - L) / 2, ry = (T - B) / 2;
  const double kx = rx * kKappa, ky = ry * kKappa;
  MoveTo(S, cx + rx, cy);
  CurveTo(S, cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry);
  CurveTo(S, cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy);
  CurveTo(S, cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry);
  CurveTo(S, cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy);
  S += "h ";
}

void Polyline(AnsiString& S, const std::vector<TPointF>& P) {
  for (size_t i = 0; i < P.size(); ++i) (i ? LineTo : MoveTo)(S, P[i].X, P[i].Y);
}

// The paint operator for a path with the stroke and fill colours given.
const char* PaintOp(bool Stroke, bool Fill, bool Closed) {
  if (Stroke && Fill) return Closed ? "b\n" : "B\n";
  if (Fill) return "f\n";
  if (Stroke) return Closed ? "s\n" : "S\n";
  return "n\n";
}

// Underline, StrikeOut and Squiggly along each quadrilateral of QuadPoints (upper edge first,
// then the lower one, as writers store them).
AnsiString TextMarkup(TPDFDictionary* Annot, const AnsiString& Kind, const AnsiString& Stroke) {
  if (Stroke.empty()) return "";
  const std::vector<TPointF> q = PointsOf(Annot->FindValueByKeyName("QuadPoints", true));
  AnsiString s = Stroke;
  size_t budget = kMaxShapePoints;  // squiggle corners over all the quadrilaterals
  for (size_t i = 0; i + 3 < q.size(); i += 4) {
    const TPointF lo0 = q[i + 2], lo1 = q[i + 3];
    const double ux = q[i].X - lo0.X, uy = q[i].Y - lo0.Y;  // from the lower edge up
    const double h = std::hypot(ux, uy);
    if (!(h > 0)) continue;
    const double nx = ux / h, ny = uy / h;
    Num(s, h / 16);
    s += "w\n";
    if (Kind == "Squiggly") {
      const double len = std::hypot(double(lo1.X) - lo0.X, double(lo1.Y) - lo0.Y);
      const double step = h / 8, amp = h / 16;
      if (!(len > 0) || len / step >= double(budget)) continue;
      const double dx = (lo1.X - lo0.X) / len, dy = (lo1.Y - lo0.Y) / len;
      const int32_t n = int32_t(len / step);
      budget -= size_t(n) + 1;
      for (int32_t k = 0; k <= n; ++k) {
        const double off = (k % 2 ? 2 : 0) * amp + amp / 2;
        const double x = lo0.X + dx * k * step + nx * off, y = lo0.Y + dy * k * step + ny * off;
        (k ? LineTo : MoveTo)(s, x, y);
      }
    } else {
      const double at = Kind == "StrikeOut" ? h * 3 / 8 : h / 14;
      MoveTo(s, lo0.X + nx * at, lo0.Y + ny * at);
      LineTo(s, lo1.X + nx * at, lo1.Y + ny * at);
    }
    s += "S\n";
  }
  return s;
}

// Highlight: each quadrilateral of QuadPoints filled in the colour (the caller multiplies it
// over the page).
AnsiString HighlightQuads(TPDFDictionary* Annot, const AnsiString& Fill) {
  if (Fill.empty()) return "";
  const std::vector<TPointF> q = PointsOf(Annot->FindValueByKeyName("QuadPoints", true));
  AnsiString s;
  for (size_t i = 0; i + 3 < q.size(); i += 4) {
    // Corners stored upper-left, upper-right, lower-left, lower-right.
    MoveTo(s, q[i].X, q[i].Y);
    LineTo(s, q[i + 1].X, q[i + 1].Y);
    LineTo(s, q[i + 3].X, q[i + 3].Y);
    LineTo(s, q[i + 2].X, q[i + 2].Y);
    s += "h ";
  }
  return s.empty() ? s : "q " + Fill + s + "f\nQ\n";
}

// The note icon of a text annotation: a 20 x 20 icon centred on Rect whatever its size, a framed
// square filled with the annotation's colour (white without one) and four lines of "text".
AnsiString NoteIcon(TPDFDictionary* Annot, const TRectF& Rect) {
  TPDFObject* name = Annot->FindValueByKeyName("Name", true);
  if (IsName(name) && name->StrValue() != "Note") return "";
  const double w = Rect.Right - Rect.Left, h = Rect.Top - Rect.Bottom;
  if (!(w > 0) || !(h > 0)) return "";
  AnsiString fill = ColourOp(Annot->FindValueByKeyName("C", true), false);
  if (fill.empty()) fill = "1 g\n";
  AnsiString s = "q 1 0 0 1 ";
  Num(s, Rect.Left + (w - 20) / 2);
  Num(s, Rect.Bottom + (h - 20) / 2);
  s += "cm 1 w 0 G " + fill + "1.5 1.5 17 17 re B\n";
  for (double y : {13.875, 11.625, 9.375, 7.125}) {
    MoveTo(s, 5.5, y);
    LineTo(s, 14.5, y);
  }
  return s + "S\nQ\n";
}

}  // namespace

AnsiString MarkupContent(TPDFDictionary* Annot, const TRectF& Rect) {
  TPDFObject* subtypeObj = Annot->FindValueByKeyName("Subtype", true);
  if (!IsName(subtypeObj)) return "";
  const AnsiString subtype = subtypeObj->StrValue();
  if (subtype == "Text") return NoteIcon(Annot, Rect);
  if (subtype == "Highlight") return HighlightQuads(Annot, ColourOp(Annot->FindValueByKeyName("C", true), false));
  const AnsiString stroke = ColourOp(Annot->FindValueByKeyName("C", true), true);
  if (subtype == "Underline" || subtype == "StrikeOut" || subtype == "Squiggly") {
    const AnsiString s = TextMarkup(Annot, subtype, stroke);
    return s.empty() ? s : "q " + s + "Q\n";
  }
  const bool closedShape = subtype == "Square" || subtype == "Circle" || subtype == "Polygon";
  if (!closedShape && subtype != "Line" && subtype != "PolyLine" && subtype != "Ink") return "";
  const AnsiString fill = closedShape ? ColourOp(Annot->FindValueByKeyName("IC", true), false) : "";
  const TBorder border = BorderOf(Annot);
  const bool stroking = !stroke.empty() && border.Width > 0;
  if (!stroking && fill.empty()) return "";

  AnsiString s = "q ";
  if (stroking) {
    s += stroke;
    Num(s, border.Width);
    s += "w " + border.Dash;
  }
  s += fill;
  if (subtype == "Square" || subtype == "Circle") {
    // The shape lies inside the rectangle less its differences (RD) and half the border.
    double rd[4] = {0, 0, 0, 0};
    if (TPDFArray* a = AsArray(Annot->FindValueByKeyName("RD", true)); a && a->ItemCount() == 4)
      for (int32_t i = 0; i < 4; ++i)
        if (!NumberAt(a, i, rd[i]) || rd[i] < 0) rd[i] = 0;
    const double half = stroking ? border.Width / 2 : 0;
    const double l = Rect.Left + rd[0] + half, b = Rect.Bottom + rd[1] + half;
    const double r = Rect.Right - rd[2] - half, t = Rect.Top - rd[3] - half;
    if (!(r > l) || !(t > b)) return "";
    if (subtype == "Square") {
      for (double v : {l, b, r - l, t - b}) Num(s, v);
      s += "re ";
    } else {
      Ellipse(s, l, b, r, t);
    }
    return s + PaintOp(stroking, !fill.empty(), false) + "Q\n";
  }
  if (!stroking && subtype != "Polygon") return "";
  s += "1 J 1 j\n";
  if (subtype == "Ink") {
    TPDFArray* list = AsArray(Annot->FindValueByKeyName("InkList", true));
    size_t total = 0;
    for (int32_t i = 0; list && i < list->ItemCount() && total < kMaxShapePoints; ++i) {
      const std::vector<TPointF> p = PointsOf(list->GetArrayItem(i));
      total += p.size();
      if (p.size() == 1) {
        MoveTo(s, p[0].X, p[0].Y);
        LineTo(s, p[0].X, p[0].Y);
      } else {
        Polyline(s, p);
      }
    }
    return total ? s + "S\nQ\n" : "";
  }
  const std::vector<TPointF> p = PointsOf(Annot->FindValueByKeyName(subtype == "Line" ? "L" : "Vertices", true));
  if (p.size() < 2) return "";
  Polyline(s, subtype == "Line" ? std::vector<TPointF>{p[0], p[1]} : p);
  return s + PaintOp(stroking, !fill.empty(), subtype == "Polygon") + "Q\n";
}

double AnnotationBorderWidth(TPDFDictionary* Annot) { return BorderOf(Annot).Width; }

AnsiString WidgetFrameContent(TPDFDictionary* Annot, const TRectF& Rect) {
  TPDFDictionary* mk = AsDictionary(Annot->FindValueByKeyName("MK", true));
  if (!mk) return "";
  const AnsiString fill = ColourOp(mk->FindValueByKeyName("BG", true), false);
  const AnsiString stroke = ColourOp(mk->FindValueByKeyName("BC", true), true);
  TBorder border = BorderOf(Annot);
  AnsiString s;
  const double w = Rect.Right - Rect.Left, h = Rect.Top - Rect.Bottom;
  if (!(w > 0) || !(h > 0)) return "";
  if (!fill.empty()) {
    s += fill;
    for (double v : {double(Rect.Left), double(Rect.Bottom), w, h}) Num(s, v);
    s += "re f\n";
  }
  const double bw = std::min(border.Width, std::min(w, h) / 2);
  if (!stroke.empty() && bw > 0) {
    s += stroke + border.Dash;
    Num(s, bw);
    s += "w ";
    for (double v : {Rect.Left + bw / 2, Rect.Bottom + bw / 2, w - bw, h - bw}) Num(s, v);
    s += "re S\n";
  }
  return s.empty() ? s : "q " + s + "Q\n";
}

}  // namespace vx
