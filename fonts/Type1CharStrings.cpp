// Type 1 charstrings: decryption and interpretation into normalised commands.
#include <cmath>

#include "fonts/FontTables.h"
#include "fonts/uFontType1.h"

namespace vx {

namespace {

// Turns an encrypted Type 1 charstring into outline and metric commands on a TFontCmdStack.
// DecodePFBGlyph decrypts the glyph and starts Run, which pushes numbers on an operand stack and
// lets operators pop what they need; subroutine calls and accented glyphs re-enter Run one level
// deeper. The levels share the operand stack, the flex state, the step count and FStop, so a stop
// in a nested call ends the whole glyph and keeps the commands emitted so far.
constexpr int kStackLimit = 256;
constexpr int kFlexPoints = 7;

class TType1Interpreter {
 public:
  TType1Interpreter(TFontType1PFBParser& Parser, TFontCmdStack& Commands) : P(Parser), Out(Commands) {}

  void Run(std::string_view Code, int Depth);

 private:
  void Push(float V) {
    if (FCount >= kStackLimit) {
      FStop = true;  // runaway data: the glyph ends here
      return;
    }
    FStack[FCount++] = V;
  }
  // An empty stack yields 0, so an operator short of operands still runs: rlineto after a single 5
  // gives dx 0, dy 5.
  float Pop() { return FCount > 0 ? FStack[--FCount] : 0.0f; }
  void Emit(TFontOperator Op, std::initializer_list<float> Params) {
    Out.AddCommand(Op, static_cast<int32_t>(Params.size()), Params.begin());
  }
  void RMoveTo(float Dx, float Dy);
  void CallOtherSubr();
  void Seac(int Depth);
  std::string Decrypt(std::string_view Cipher) const { return TFontType1PFBParser::DecryptType1(4330, P.LenIV(), Cipher); }

  TFontType1PFBParser& P;
  TFontCmdStack& Out;
  float FStack[kStackLimit];
  int FCount = 0;
  float FPSStack[kStackLimit];
  int FPSCount = 0;
  bool FFlex = false;
  int FFlexCount = 0;
  float FFlexPoints[kFlexPoints * 2] = {};
  bool FInSeac = false;
  bool FStop = false;
  size_t FSteps = 0;
};

// During flex a move is not drawn: its delta goes to slot FFlexCount, and only othersubr 2
// advances that slot. Two moves without a 2 between them share a slot, and the later one wins.
void TType1Interpreter::RMoveTo(float Dx, float Dy) {
  if (FFlex && FFlexCount >= 0 && FFlexCount < kFlexPoints) {
    FFlexPoints[FFlexCount * 2] = Dx;
    FFlexPoints[FFlexCount * 2 + 1] = Dy;
    return;
  }
  Emit(TFontOperator::rmoveto, {Dx, Dy});
}

void TType1Interpreter::CallOtherSubr() {
  const long number = std::lround(Pop());
  const long count = std::lround(Pop());
  switch (number) {
    case 0: {
      const float y = Pop(), x = Pop();
      Pop();  // flex height
      // Exactly seven recorded moves make a flex; with another count nothing is emitted for them.
      if (FFlexCount == kFlexPoints) Out.AddCommand(TFontOperator::flex, kFlexPoints * 2, FFlexPoints);
      FFlex = false;
      FFlexCount = 0;
      // Pushed y first, so that two pops (12 17) deliver x and then y, the operand order of
      // setcurrentpoint.
      if (FPSCount + 2 <= kStackLimit) FPSStack[FPSCount++] = y, FPSStack[FPSCount++] = x;
      break;
    }
    case 1:
      FFlex = true;
      FFlexCount = 0;
      break;
    case 2:
      ++FFlexCount;
      break;
    case 3:
      // Hint replacement is bypassed: "pop callsubr" then calls subroutine 3. The subroutine
      // number argument is dropped so that repeated replacements do not pile up.
      for (long k = 0; k < count && FCount > 0; ++k) Pop();
      if (FPSCount < kStackLimit) FPSStack[FPSCount++] = 3;
      break;
    default:
      break;
  }
}

void TType1Interpreter::Seac(int Depth) {
  const long achar = std::lround(Pop()), bchar = std::lround(Pop());
  const float ady = Pop(), adx = Pop(), asb = Pop();
  if (FInSeac) return;  // no accent inside an accent
  const char* base = bchar >= 0 && bchar <= 255 ? StandardEncodingNames[bchar] : "";
  const char* accent = achar >= 0 && achar <= 255 ? StandardEncodingNames[achar] : "";
  if (!base || !*base || !accent || !*accent) return;
  // Run only views its code, so both strings are held here while the two runs last.
  const std::string b = Decrypt(P.FindFontChar(base)), a = Decrypt(P.FindFontChar(accent));
  FInSeac = true;
  Run(b, Depth + 1);
  // Commands before this one draw the base glyph, those after it the accent.
  Emit(TFontOperator::seac, {asb, adx, ady});
  Run(a, Depth + 1);
}

void TType1Interpreter::Run(std::string_view Code, int Depth) {
  if (Depth > kMaxCharStringDepth) {
    FStop = true;
    return;
  }
  const size_t n = Code.size();
  auto B = [&](size_t i) { return static_cast<uint8_t>(Code[i]); };
  for (size_t i = 0; i < n && !FStop;) {
    // FSteps counts across nested calls and is not reset: with the depth limit alone, subroutines
    // that each call several others could still multiply the work.
    if (++FSteps > kMaxGlyphSteps) {
      FStop = true;  // runaway subroutine calls: the glyph ends here
      break;
    }
    const uint8_t v = B(i);
    if (v >= 32) {
      // One byte covers -107 to 107: 32 gives 32 - 139 = -107 and 246 gives 107.
      if (v <= 246) {
        Push(float(int(v) - 139));
        i += 1;
      } else if (v <= 254 && i + 1 < n) {
        const int w = B(i + 1);
        // Two bytes carry on from there: 247 0 is 108 and 250 255 is 768 + 255 + 108 = 1131; first
        // bytes 251 to 254 mirror this down to -1131.
        Push(float(v <= 250 ? (v - 247) * 256 + w + 108 : -(v - 251) * 256 - w - 108));
        i += 2;
      } else if (v == 255 && i + 4 < n) {
        const int32_t k = static_cast<int32_t>(uint32_t(B(i + 1)) << 24 | uint32_t(B(i + 2)) << 16 | uint32_t(B(i + 3)) << 8 | B(i + 4));
        Push(float(k));
        i += 5;
      } else {
        // A number cut off by the end of the data also lands here; only its first byte is skipped.
        ShowError("PFB Parser: Unknown font command: " + std::to_string(v));
        i += 1;
      }
      continue;
    }
    i += 1;
    switch (v) {
      case 1:  // hstem
      case 3:  // vstem
        Pop(), Pop();
        break;
      case 4: {
        const float dy = Pop();
        RMoveTo(0, dy);
        break;
      }
      case 5: {
        const float dy = Pop(), dx = Pop();
        Emit(TFontOperator::rlineto, {dx, dy});
        break;
      }
      case 6:
        Emit(TFontOperator::rlineto, {Pop(), 0});
        break;
      case 7: {
        const float dy = Pop();
        Emit(TFontOperator::rlineto, {0, dy});
        break;
      }
      case 8: {
        float a[6];
        for (int k = 5; k >= 0; --k) a[k] = Pop();
        Out.AddCommand(TFontOperator::rrcurveto, 6, a);
        break;
      }
      case 9:
        Emit(TFontOperator::closepath, {});
        break;
      case 10: {
        const float index = Pop();
        // The range is tested before rounding because lround gives no usable result for huge
        // values. With 5 subroutines, 4.4 calls number 4 and 4.5 is refused.
        if (std::isfinite(index) && index >= -0.5f && index < float(P.SubrCount()) - 0.5f) {
          const size_t k = static_cast<size_t>(std::lround(index));
          // An index of -0.5 passes the test above but rounds to -1, which becomes a huge size_t
          // and is stopped here.
          if (k < P.SubrCount()) Run(P.Subr(k), Depth + 1);
        }
        break;
      }
      case 11:  // return: a subroutine ends with its bytes
      case 14:  // endchar
      case 15:
        break;
      case 12: {
        if (i >= n) return;
        const uint8_t x = B(i++);
        switch (x) {
          case 6:
            Seac(Depth);
            break;
          case 7: {
            const float wy = Pop(), wx = Pop(), sby = Pop(), sbx = Pop();
            Emit(TFontOperator::sbw, {sbx, sby, wx, wy});
            break;
          }
          case 12: {
            const float num2 = Pop(), num1 = Pop();
            // Division is how fractions arise: 5 2 div leaves 2.5. A zero divisor gives 0 instead
            // of infinity.
            Push(num2 == 0 ? 0.0f : num1 / num2);
            break;
          }
          case 16:
            CallOtherSubr();
            break;
          case 17:
            Push(FPSCount > 0 ? FPSStack[--FPSCount] : 0.0f);
            break;
          case 33: {
            const float y = Pop(), x = Pop();
            Emit(TFontOperator::setcurrentpoint, {x, y});
            break;
          }
          default:
            break;
        }
        break;
      }
      case 13: {
        const float wx = Pop(), sbx = Pop();
        Emit(TFontOperator::hsbw, {sbx, wx});
        break;
      }
      case 21: {
        const float dy = Pop(), dx = Pop();
        RMoveTo(dx, dy);
        break;
      }
      case 22:
        RMoveTo(Pop(), 0);
        break;
      case 30: {
        const float dx3 = Pop(), dy2 = Pop(), dx2 = Pop(), dy1 = Pop();
        Emit(TFontOperator::rrcurveto, {0, dy1, dx2, dy2, dx3, 0});
        break;
      }
      case 31: {
        const float dy3 = Pop(), dy2 = Pop(), dx2 = Pop(), dx1 = Pop();
        Emit(TFontOperator::rrcurveto, {dx1, 0, dx2, dy2, 0, dy3});
        break;
      }
      default:
        ShowError("PFB Parser: Unknown font command: " + std::to_string(v));
        break;
    }
  }
}

}  // namespace

// Returns false when decryption leaves no bytes, as for a string no longer than FLenIV. A glyph
// stopped by a limit still returns true, with the commands it had produced.
bool TFontType1PFBParser::DecodePFBGlyph(std::string_view CharName, TFontCmdStack& Commands) {
  const std::string plain = DecryptType1(4330, FLenIV, FindFontChar(CharName));
  if (plain.empty()) {
    ShowError("Can not decode char " + AnsiString(CharName));
    return false;
  }
  TType1Interpreter interpreter(*this, Commands);
  interpreter.Run(plain, 0);
  return true;
}

}  // namespace vx
