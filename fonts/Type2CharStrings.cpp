// Type 2 charstrings: interpretation into normalised commands, hints skipped.
#include <algorithm>
#include <cmath>
#include <limits>

#include "fonts/FontTables.h"
#include "fonts/uFontType1.h"

namespace vx {

namespace {

// Runs a Type 2 charstring and writes its drawing operators as relative commands. Numbers go on an
// operand stack, operators take them off and emit moves, lines and curves, and subroutine calls
// enter Run again one level deeper on the same stack. The advance width and the hints are consumed
// but not emitted; stems are still counted, because the length of a hint mask depends on them. The
// step, depth and stack limits end the glyph through FStop, and the commands emitted until then
// stay in the list.
constexpr int kStackLimit = 96;
constexpr int kTransients = 33;
// NaN keeps a missing operand apart from a real 0; it must be tested with isnan, since it compares
// unequal even to itself.
constexpr double kEmpty = std::numeric_limits<double>::quiet_NaN();  // an empty operand

// The bias is added to a subroutine operand to get its index: with 100 subroutines, -107 calls
// entry 0 and -8 calls entry 99.
int Bias(size_t Count) { return Count < 1240 ? 107 : Count < 33900 ? 1131 : 32768; }

}  // namespace

// One instance decodes one glyph, and its nested runs share the stack, stem count and step count.
// Live operands lie from FHead up to FTop: path operators read them from the bottom with Shift,
// arithmetic from the top with Pop.
class TFontType1CFFParser::TType2Interpreter {
 public:
  TType2Interpreter(TFontType1CFFParser& Parser, TFontCmdStack& Commands, int Glyph)
      : P(Parser), Out(Commands), FGlyph(Glyph) {}

  void Run(std::string_view Code, int Depth);
  void Reset() {
    FHead = FTop = 0;
    FWidthFlag = true;
    FHints = 0;
  }

 private:
  int Count() const { return FTop - FHead; }
  void Push(double V) {
    if (FTop >= kStackLimit) {
      // Shift leaves free places below FHead, so the live operands are moved down to reuse them.
      // Only a stack with all 96 places live ends the glyph.
      if (FHead > 0) {
        std::copy(FStack + FHead, FStack + FTop, FStack);
        FTop -= FHead, FHead = 0;
      } else {
        FStop = true;  // runaway data: the glyph ends here
        return;
      }
    }
    FStack[FTop++] = V;
  }
  double Pop() { return Count() > 0 ? FStack[--FTop] : kEmpty; }
  double Shift() { return Count() > 0 ? FStack[FHead++] : kEmpty; }
  static float F(double V) { return std::isnan(V) ? 0.0f : static_cast<float>(V); }
  // Fractions, empty operands and values beyond 1e9 give Default, so the cast cannot overflow.
  static int I(double V, int Default) {
    return std::isnan(V) || V != std::floor(V) || std::fabs(V) > 1e9 ? Default : static_cast<int>(V);
  }
  float PopF() { return F(Pop()); }
  float ShiftF() { return F(Shift()); }
  void Clear() { FHead = FTop = 0; }
  // The first stack-clearing operator: an extra first operand is the advance width.
  void Width(bool Extra) {
    if (FWidthFlag && Extra && Count() > 0) Shift();
    FWidthFlag = false;
  }
  void Stems() {
    Width(Count() % 2 == 1);
    // A stem is a pair of operands: five at the start of a glyph are a width and two stems.
    FHints += Count() / 2;
    Clear();
  }
  void Emit(TFontOperator Op, std::initializer_list<float> Params) {
    Out.AddCommand(Op, static_cast<int32_t>(Params.size()), Params.begin());
  }
  void Line(float Dx, float Dy) { Emit(TFontOperator::rlineto, {Dx, Dy}); }
  void Curve(int Code) {
    if (Count() < 6) Warn(Code);
    float a[6];
    for (float& v : a) v = ShiftF();
    Out.AddCommand(TFontOperator::rrcurveto, 6, a);
  }
  void Warn(int Code) {
    ShowError("TFontType1CFFParser warning; no enough parameters for CMD " + std::to_string(Code) +
              ". Params: " + std::to_string(Count()));
  }
  void CurveRun(bool Vertical);
  void Escape(uint8_t X, double* Transient);
  void Seac(int Depth);
  void CallSubr(const std::vector<std::string_view>& List, double Index, int Depth) {
    if (std::isnan(Index) || List.empty()) return;
    const double k = std::nearbyint(Index) + Bias(List.size());
    // An index that falls outside the list after the bias is ignored, and the caller goes on.
    if (k >= 0 && k < double(List.size())) Run(List[size_t(k)], Depth + 1);
  }

  TFontType1CFFParser& P;
  TFontCmdStack& Out;
  int FGlyph;
  double FStack[kStackLimit];
  int FHead = 0, FTop = 0;
  bool FWidthFlag = true;
  int FHints = 0;
  bool FInSeac = false;
  bool FStop = false;
  size_t FSteps = 0;
  uint32_t FRandom = 1;
};

// Draws curves that start alternately along one axis and the other, so four operands do for a
// curve. Nine operands are two curves, the ninth value turning the end of the second off its axis.
// A count other than 4k or 4k + 1 draws nothing.
void TFontType1CFFParser::TType2Interpreter::CurveRun(bool Vertical) {
  const int n = Count();
  if (n < 4 || (n % 4 != 0 && n % 4 != 1)) return Clear();
  while (Count() >= 4) {
    const float a = ShiftF(), b = ShiftF(), c = ShiftF(), d = ShiftF();
    const float last = Count() == 1 ? ShiftF() : 0.0f;
    if (Vertical) Emit(TFontOperator::rrcurveto, {0, a, b, c, d, last});
    else Emit(TFontOperator::rrcurveto, {a, 0, b, c, last, d});
    Vertical = !Vertical;
  }
  Clear();
}

// Builds an accented glyph from two others, named by their codes in the standard encoding: the
// base is run, a seac command moves the pen to the offset, then the accent is run. Unless both are
// found and have code, neither is drawn.
void TFontType1CFFParser::TType2Interpreter::Seac(int Depth) {
  while (Count() > 4) Shift();
  const float adx = ShiftF(), ady = ShiftF();
  const int bchar = I(Shift(), 0), achar = I(Shift(), 0);
  if (FInSeac) return;  // no accent inside an accent
  const char* base = bchar >= 0 && bchar <= 255 ? StandardEncodingNames[bchar] : "";
  const char* accent = achar >= 0 && achar <= 255 ? StandardEncodingNames[achar] : "";
  if (!base || !*base || !accent || !*accent) return;
  const int b = P.FindFontCharIndex(base), a = P.FindFontCharIndex(accent);
  if (b < 0 || a < 0 || P.FChars[b].CharValue.empty() || P.FChars[a].CharValue.empty()) return;
  FInSeac = true;
  const int glyph = FGlyph;
  // The base and the accent are whole charstrings with their own width and hints, so that state
  // starts afresh; the step count runs on.
  Reset();
  // FGlyph selects the local subroutines of a CID font, so it must follow the part being run.
  FGlyph = b;
  Run(P.FChars[b].CharValue, Depth + 1);
  Emit(TFontOperator::seac, {0, adx, ady});
  Reset();
  FGlyph = a;
  Run(P.FChars[a].CharValue, Depth + 1);
  FGlyph = glyph;
}

// Operands come off the top, so the second of a pair is popped first; those read through F count
// as 0 when empty.
void TFontType1CFFParser::TType2Interpreter::Escape(uint8_t X, double* T) {
  switch (X) {
    case 3: {
      const double b = F(Pop()), a = F(Pop());
      Push(a != 0 && b != 0 ? 1 : 0);
      break;
    }
    case 4: {
      const double b = F(Pop()), a = F(Pop());
      Push(a != 0 || b != 0 ? 1 : 0);
      break;
    }
    case 5:
      Push(F(Pop()) == 0 ? 1 : 0);
      break;
    case 9:
      Push(std::fabs(double(F(Pop()))));
      break;
    case 10: {
      const double b = F(Pop()), a = F(Pop());
      Push(a + b);
      break;
    }
    case 11: {
      const double b = F(Pop()), a = F(Pop());
      Push(a - b);
      break;
    }
    case 12: {
      const double b = F(Pop()), a = F(Pop());
      Push(b == 0 ? 0 : a / b);
      break;
    }
    case 14:
      Push(-double(F(Pop())));
      break;
    case 15: {
      const double b = F(Pop()), a = F(Pop());
      Push(a == b ? 1 : 0);
      break;
    }
    case 18:
      Pop();
      break;
    case 20: {
      const int i = I(Pop(), -1);
      const double v = Pop();
      if (i >= 0 && i < kTransients) T[i] = v;
      break;
    }
    case 21: {
      const int i = I(Pop(), -1);
      if (i >= 0 && i < kTransients) Push(T[i]);
      break;
    }
    case 22: {
      const double y = F(Pop()), x = F(Pop());
      const double t2 = Pop(), t1 = Pop();
      // Operands 10, 20, 1, 2 give 10, since 1 is not above 2.
      Push(x > y ? t2 : t1);
      break;
    }
    case 23:
      // The sequence restarts from 1 for each decoded glyph, so the same glyph comes out the same
      // every time.
      FRandom = FRandom * 1103515245u + 12345u;
      Push(double((FRandom >> 8) & 0xFFFF) / 65536.0);
      break;
    case 24: {
      const double b = F(Pop()), a = F(Pop());
      Push(a * b);
      break;
    }
    case 26: {
      const double a = F(Pop());
      Push(a > 0 ? std::sqrt(a) : 0);
      break;
    }
    case 27:
      Push(Count() > 0 ? FStack[FTop - 1] : kEmpty);
      break;
    case 28: {
      const double a = Pop(), b = Pop();
      Push(a), Push(b);
      break;
    }
    case 29: {
      const int i = I(Pop(), -1);
      if (i < 0) Push(Count() > 0 ? FStack[FTop - 1] : kEmpty);
      else Push(i < Count() ? FStack[FTop - 1 - i] : kEmpty);
      break;
    }
    case 30: {
      const int j = I(Pop(), -1), n = I(Pop(), -1);
      if (Count() >= 2 && n > 0 && n <= Count() && j != 0) {
        // Brings the roll count, negative too, into 0 to n - 1: rolling 1 2 3 by 1 gives 3 1 2,
        // and by -1, taken as 2, gives 2 3 1.
        const int shift = ((j % n) + n) % n;
        std::rotate(FStack + FTop - n, FStack + FTop - shift, FStack + FTop);
      }
      break;
    }
    case 34: {  // hflex
      float d[7];
      for (float& v : d) v = ShiftF();
      // The second curve takes back the rise d[2] of the first, so the flex ends at the height
      // where it began.
      Emit(TFontOperator::t2flex, {d[0], 0, d[1], d[2], d[3], 0, d[4], 0, d[5], -d[2], d[6], 0});
      break;
    }
    case 35: {  // flex
      float d[13];
      for (float& v : d) v = ShiftF();
      Out.AddCommand(TFontOperator::t2flex, 13, d);
      break;
    }
    case 36: {  // hflex1
      float d[9];
      for (float& v : d) v = ShiftF();
      Emit(TFontOperator::t2flex, {d[0], d[1], d[2], d[3], d[4], 0, d[5], 0, d[6], d[7], d[8], -(d[1] + d[3] + d[7])});
      break;
    }
    case 37: {  // flex1
      float d[13];
      for (int k = 0; k < 11; ++k) d[k] = ShiftF();
      double dx = 0, dy = 0;
      for (int k = 0; k < 10; k += 2) dx += d[k], dy += d[k + 1];
      const float d6 = d[10];
      // The last operand extends the longer direction of the first five vectors, and the other
      // coordinate returns to its start: with sums 100 and 4, the last vector is d6 in x and -4 in
      // y.
      if (std::fabs(dx) > std::fabs(dy)) d[10] = d6, d[11] = float(-dy);
      else d[10] = float(-dx), d[11] = d6;
      d[12] = 0.5f;
      Out.AddCommand(TFontOperator::t2flex, 13, d);
      break;
    }
    default:
      break;
  }
}

void TFontType1CFFParser::TType2Interpreter::Run(std::string_view Code, int Depth) {
  if (Depth > kMaxCharStringDepth) {
    FStop = true;
    return;
  }
  double transient[kTransients];
  std::fill(std::begin(transient), std::end(transient), kEmpty);
  const size_t n = Code.size();
  auto B = [&](size_t i) { return static_cast<uint8_t>(Code[i]); };
  for (size_t i = 0; i < n && !FStop;) {
    if (++FSteps > kMaxGlyphSteps) {
      FStop = true;  // runaway subroutine calls: the glyph ends here
      break;
    }
    const uint8_t v = B(i);
    if (v >= 32 || v == 28) {
      if (v >= 32 && v <= 246) {
        // One byte covers -107 to 107, with 139 as 0.
        Push(int(v) - 139);
        i += 1;
      } else if (v >= 247 && v <= 254 && i + 1 < n) {
        const int w = B(i + 1);
        // Two bytes carry on from there: 247 0 is 108, 250 255 is 1131 and 251 0 is -108.
        Push(v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108);
        i += 2;
      } else if (v == 28 && i + 2 < n) {
        Push(int16_t(B(i + 1) << 8 | B(i + 2)));
        i += 3;
      } else if (v == 255 && i + 4 < n) {
        // Only the high half has a sign, and the fraction is added to it: FF FF 80 00 is -1 + 0.5
        // = -0.5.
        const double value = int16_t(B(i + 1) << 8 | B(i + 2)) + (B(i + 3) << 8 | B(i + 4)) / 65536.0;
        Push(std::nearbyint(value * 1e6) / 1e6);
        i += 5;
      } else {
        i += 1;  // a number cut off by the end: its first byte is skipped
      }
      continue;
    }
    i += 1;
    switch (v) {
      case 1:
      case 3:
      case 18:
      case 23:
        Stems();
        break;
      case 19:
      case 20:
        // Operands still waiting at a mask are stems without an operator of their own; they must
        // be counted before the mask is skipped.
        if (Count() > 0) Stems();
        else Width(false);
        // The mask has one bit per stem, rounded up to whole bytes: nine stems take two. With a
        // wrong count, mask bytes would run as operators.
        i += size_t(FHints + 7) / 8;
        break;
      case 21: {
        // This move takes two operands, so an odd count means a width comes first; the one-operand
        // moves below look for an even count.
        Width(Count() % 2 == 1);
        const float dx = ShiftF(), dy = ShiftF();
        Emit(TFontOperator::rmoveto, {dx, dy});
        Clear();
        break;
      }
      case 22:
        Width(Count() % 2 == 0);
        Emit(TFontOperator::rmoveto, {ShiftF(), 0});
        Clear();
        break;
      case 4:
        Width(Count() % 2 == 0);
        Emit(TFontOperator::rmoveto, {0, ShiftF()});
        Clear();
        break;
      case 5:
        while (Count() > 0) {
          if (Count() < 2) Warn(5);
          const float dx = ShiftF(), dy = ShiftF();
          Line(dx, dy);
        }
        break;
      case 6:
      case 7: {
        bool horizontal = v == 6;
        while (Count() > 0) {
          const float d = ShiftF();
          horizontal ? Line(d, 0) : Line(0, d);
          horizontal = !horizontal;
        }
        break;
      }
      case 8:
        while (Count() > 0) Curve(8);
        break;
      case 24:
        while (Count() >= 8) Curve(24);
        {
          // The last two operands are the line: fourteen make two curves and a line.
          const float dx = ShiftF(), dy = ShiftF();
          Line(dx, dy);
        }
        Clear();
        break;
      case 25:
        // Six operands are held back for the curve: ten make two lines and a curve.
        while (Count() >= 8) {
          const float dx = ShiftF(), dy = ShiftF();
          Line(dx, dy);
        }
        {
          float a[6];
          for (float& k : a) k = ShiftF();
          Out.AddCommand(TFontOperator::rrcurveto, 6, a);
        }
        Clear();
        break;
      case 26:
      case 27: {
        // An odd count brings a cross-axis start for the first curve only, so it is zeroed after
        // use.
        float first = Count() % 2 == 1 ? ShiftF() : 0.0f;
        while (Count() > 0) {
          if (Count() < 4) Warn(v);
          const float a = ShiftF(), b = ShiftF(), c = ShiftF(), d = ShiftF();
          if (v == 26) Emit(TFontOperator::rrcurveto, {first, a, b, c, 0, d});
          else Emit(TFontOperator::rrcurveto, {a, first, b, c, d, 0});
          first = 0;
        }
        Clear();
        break;
      }
      case 30:
      case 31:
        CurveRun(v == 30);
        break;
      case 14:
        // Five operands are thus a width and the four values of an accented glyph.
        if (FWidthFlag && Count() % 2 == 1) Shift();
        FWidthFlag = false;
        if (Count() >= 4) Seac(Depth);
        Clear();
        break;
      case 10: {
        const double index = Pop();
        if (!P.FIsCIDFont) {
          CallSubr(P.FSubrs, index, Depth);
        } else {
          // In a CID font the local subroutines depend on the glyph, through the set that
          // FCIDSelect gives for it.
          const int fd = FGlyph >= 0 && size_t(FGlyph) < P.FCIDSelect.size() ? P.FCIDSelect[FGlyph] : -1;
          if (fd < 0 || size_t(fd) >= P.FCIDSubrs.size()) ShowError("invalid FCIDSubrs Length !!");
          else CallSubr(*P.FCIDSubrs[fd], index, Depth);
        }
        break;
      }
      case 29: {
        const double index = Pop();
        CallSubr(P.FGSubrs, I(index, 0), Depth);
        break;
      }
      case 11:
        break;
      case 12:
        if (i >= n) return;
        Escape(B(i++), transient);
        break;
      default:
        ShowError("CCF Parser: Unknown font command: " + std::to_string(v));
        break;
    }
  }
}

bool TFontType1CFFParser::DecodeCFFGlyph(std::string_view CharName, TFontCmdStack& Commands) {
  const float origin[2] = {0, 0};
  // Puts the pen at the origin, and leaves one command in the list even when the charstring is
  // empty.
  Commands.AddCommand(TFontOperator::hsbw, 2, origin);
  const int glyph = FindFontCharIndex(CharName);
  if (glyph < 0) {
    ShowError("Char not found " + AnsiString(CharName));
    return false;
  }
  TType2Interpreter interpreter(*this, Commands, glyph);
  interpreter.Run(FChars[glyph].CharValue, 0);
  return true;
}

}  // namespace vx
