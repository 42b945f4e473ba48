#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/Numbers.h"
#include "render/uPDFFunctions.h"

namespace vx {

static_assert((TPDFFunction::CalculatorStackLimit & (TPDFFunction::CalculatorStackLimit - 1)) == 0,
              "the calculator stack is a ring of a power of two");

namespace {

constexpr double kRadiansPerDegree = std::numbers::pi / 180.0;

// "int" of the calculator: nearest, halves to even, clamped; NaN gives 0.
int32_t Int(float v) { return RoundToInt(v); }
float Bool(bool b) { return b ? 1.0f : 0.0f; }
// The results of sqrt, ln, log and exp outside their domains (and overflows) give 0.
float Finite(double v) { return std::isfinite(v) ? float(v) : 0.0f; }

float Shift(int32_t Value, int32_t Bits) {
  const uint32_t u = uint32_t(Value);
  const int64_t bits = Bits;
  uint32_t r = 0;
  if (bits >= 0 && bits < 32) r = u << bits;
  else if (bits < 0 && bits > -32) r = u >> -bits;
  return float(int32_t(r));
}

float Atan(float Num, float Den) {
  double deg = std::atan2(double(Num), double(Den)) / kRadiansPerDegree;
  if (deg < 0) deg += 360.0;
  const float r = float(deg);
  return r >= 360.0f ? 0.0f : r;
}

}  // namespace

void TPDFFunction::ReadCalculator() {
  FProgram = CompileCalculator(CalculatorProgramText(FStream));
  FSngStack.assign(size_t(CalculatorStackLimit), 0.0f);
}

void TPDFFunction::Push(float Value) {
  FSngStack[size_t(FStackTop)] = Value;
  FStackTop = (FStackTop + 1) & (CalculatorStackLimit - 1);
  if (FStackLength < CalculatorStackLimit) ++FStackLength;
}

float TPDFFunction::Pop() {
  if (FStackLength == 0) return 0.0f;
  FStackTop = (FStackTop - 1) & (CalculatorStackLimit - 1);
  --FStackLength;
  return FSngStack[size_t(FStackTop)];
}

void TPDFFunction::Roll(int32_t Count, int32_t Steps) {
  // Positive steps move the top value down to the bottom of the Count values: a rotation of the
  // window (bottom at 0) to the right, done by three reversals.
  const int32_t r = int32_t(((int64_t(Steps) % Count) + Count) % Count);
  auto item = [&](int32_t i) -> float& { return At(Count - 1 - i); };
  auto reverse = [&](int32_t lo, int32_t hi) {
    for (--hi; lo < hi; ++lo, --hi) std::swap(item(lo), item(hi));
  };
  reverse(0, Count);
  reverse(0, r);
  reverse(r, Count);
}

int32_t TPDFFunction::RunCalculator(const float* In, float* Out) {
  if (FSngStack.empty()) return 0;
  for (int32_t i = 0; i < FInputValueCount; ++i) Push(In[i]);

  TCalculatorProgram& p = FProgram;
  const TCalcInstruction* code = p.Code.data();
  int32_t pending = 0;
  int32_t calls = 0;
  int32_t pc = 0;
  for (;;) {
    const TCalcInstruction& ins = code[pc++];
    switch (ins.Op) {
      case TCalcOp::End:
        goto done;
      case TCalcOp::Return:
        pc = p.Returns[size_t(--calls)];
        break;
      case TCalcOp::Push:
        Push(ins.Value);
        break;
      case TCalcOp::Block:
        if (pending < int32_t(p.Pending.size())) p.Pending[size_t(pending++)] = ins.Arg;
        break;
      case TCalcOp::If:
      case TCalcOp::IfElse: {
        const bool holds = Int(Pop()) == 1;
        int32_t block = -1;
        if (ins.Op == TCalcOp::If) {
          if (holds && pending >= 1) block = p.Pending[0];
        } else if (pending >= 2) {
          block = p.Pending[holds ? 0 : 1];
        }
        pending = 0;
        if (block >= 0 && calls < int32_t(p.Returns.size())) {
          p.Returns[size_t(calls++)] = pc;
          pc = p.BlockStart[size_t(block)];
        }
        break;
      }
      case TCalcOp::Add: { const float b = Pop(), a = Pop(); Push(a + b); break; }
      case TCalcOp::Sub: { const float b = Pop(), a = Pop(); Push(a - b); break; }
      case TCalcOp::Mul: { const float b = Pop(), a = Pop(); Push(a * b); break; }
      case TCalcOp::Div: { const float b = Pop(), a = Pop(); Push(b == 0 ? 0.0f : a / b); break; }
      case TCalcOp::IDiv:
      case TCalcOp::Mod: {
        const int64_t b = Int(Pop()), a = Int(Pop());
        Push(b == 0 ? 0.0f : float(ins.Op == TCalcOp::IDiv ? a / b : a % b));
        break;
      }
      case TCalcOp::Neg: Push(-Pop()); break;
      case TCalcOp::Abs: Push(std::fabs(Pop())); break;
      case TCalcOp::Ceiling: Push(std::ceil(Pop())); break;
      case TCalcOp::Floor: Push(std::floor(Pop())); break;
      case TCalcOp::Round: Push(float(std::floor(double(Pop()) + 0.5))); break;
      case TCalcOp::Truncate: Push(std::trunc(Pop())); break;
      case TCalcOp::Cvi: Push(float(TruncToInt(Pop()))); break;
      case TCalcOp::Cvr: break;
      case TCalcOp::Sqrt: { const double v = Pop(); Push(v < 0 ? 0.0f : Finite(std::sqrt(v))); break; }
      case TCalcOp::Ln: { const double v = Pop(); Push(v <= 0 ? 0.0f : Finite(std::log(v))); break; }
      case TCalcOp::Log: { const double v = Pop(); Push(v <= 0 ? 0.0f : Finite(std::log10(v))); break; }
      case TCalcOp::Sin: Push(float(std::sin(std::fmod(double(Pop()), 360.0) * kRadiansPerDegree))); break;
      case TCalcOp::Cos: Push(float(std::cos(std::fmod(double(Pop()), 360.0) * kRadiansPerDegree))); break;
      case TCalcOp::Atan: { const float den = Pop(), num = Pop(); Push(Atan(num, den)); break; }
      case TCalcOp::Exp: { const double b = Pop(), a = Pop(); Push(Finite(std::pow(a, b))); break; }
      case TCalcOp::Eq: { const float b = Pop(), a = Pop(); Push(Bool(a == b)); break; }
      case TCalcOp::Ne: { const float b = Pop(), a = Pop(); Push(Bool(a != b)); break; }
      case TCalcOp::Gt: { const float b = Pop(), a = Pop(); Push(Bool(a > b)); break; }
      case TCalcOp::Ge: { const float b = Pop(), a = Pop(); Push(Bool(a >= b)); break; }
      case TCalcOp::Lt: { const float b = Pop(), a = Pop(); Push(Bool(a < b)); break; }
      case TCalcOp::Le: { const float b = Pop(), a = Pop(); Push(Bool(a <= b)); break; }
      case TCalcOp::And: { const int32_t b = Int(Pop()), a = Int(Pop()); Push(float(a & b)); break; }
      case TCalcOp::Or: { const int32_t b = Int(Pop()), a = Int(Pop()); Push(float(a | b)); break; }
      case TCalcOp::Xor: { const int32_t b = Int(Pop()), a = Int(Pop()); Push(float(a ^ b)); break; }
      case TCalcOp::Not: Push(float(~Int(Pop()))); break;
      case TCalcOp::Bitshift: { const int32_t b = Int(Pop()), a = Int(Pop()); Push(Shift(a, b)); break; }
      case TCalcOp::True: Push(1.0f); break;
      case TCalcOp::False: Push(0.0f); break;
      case TCalcOp::Pop: Pop(); break;
      case TCalcOp::Exch: { const float b = Pop(), a = Pop(); Push(b); Push(a); break; }
      case TCalcOp::Dup: Push(FStackLength > 0 ? At(0) : 0.0f); break;
      case TCalcOp::Copy: {
        // Counts are bounded by the stack: each copy is again Count - 1 places below the top.
        const int32_t c = std::clamp(Int(Pop()), 0, FStackLength);
        for (int32_t i = 0; i < c; ++i) Push(At(c - 1));
        break;
      }
      case TCalcOp::Index: {
        const int32_t c = Int(Pop());
        Push(c >= 0 && c < FStackLength ? At(c) : 0.0f);
        break;
      }
      case TCalcOp::Roll: {
        const int32_t j = Int(Pop());
        const int32_t c = std::min(Int(Pop()), FStackLength);
        if (c > 1) Roll(c, j);
        break;
      }
    }
  }
done:
  for (int32_t j = FOutputValueCount - 1; j >= 0; --j) Out[j] = Pop();
  return FOutputValueCount;
}

}  // namespace vx
