#include <algorithm>
#include <utility>

#include "core/uGlobals.h"
#include "render/CalculatorProgram.h"

namespace vx {

namespace {

struct TOperatorName {
  std::string_view Name;
  TCalcOp Op;
};

constexpr TOperatorName kOperators[] = {
    {"abs", TCalcOp::Abs},         {"add", TCalcOp::Add},       {"and", TCalcOp::And},
    {"atan", TCalcOp::Atan},       {"bitshift", TCalcOp::Bitshift}, {"ceiling", TCalcOp::Ceiling},
    {"copy", TCalcOp::Copy},       {"cos", TCalcOp::Cos},       {"cvi", TCalcOp::Cvi},
    {"cvr", TCalcOp::Cvr},         {"div", TCalcOp::Div},       {"dup", TCalcOp::Dup},
    {"eq", TCalcOp::Eq},           {"exch", TCalcOp::Exch},     {"exp", TCalcOp::Exp},
    {"false", TCalcOp::False},     {"floor", TCalcOp::Floor},   {"ge", TCalcOp::Ge},
    {"gt", TCalcOp::Gt},           {"idiv", TCalcOp::IDiv},     {"if", TCalcOp::If},
    {"ifelse", TCalcOp::IfElse},   {"index", TCalcOp::Index},   {"le", TCalcOp::Le},
    {"ln", TCalcOp::Ln},           {"log", TCalcOp::Log},       {"lt", TCalcOp::Lt},
    {"mod", TCalcOp::Mod},         {"mul", TCalcOp::Mul},       {"ne", TCalcOp::Ne},
    {"neg", TCalcOp::Neg},         {"not", TCalcOp::Not},       {"or", TCalcOp::Or},
    {"pop", TCalcOp::Pop},         {"roll", TCalcOp::Roll},     {"round", TCalcOp::Round},
    {"sin", TCalcOp::Sin},         {"sqrt", TCalcOp::Sqrt},     {"sub", TCalcOp::Sub},
    {"true", TCalcOp::True},       {"truncate", TCalcOp::Truncate}, {"xor", TCalcOp::Xor},
};

bool FindOperator(std::string_view Name, TCalcOp& Op) {
  for (const auto& o : kOperators)
    if (o.Name == Name) {
      Op = o.Op;
      return true;
    }
  return false;
}

std::vector<std::string_view> Tokenize(std::string_view Text) {
  std::vector<std::string_view> tokens;
  size_t i = 0;
  while (i < Text.size()) {
    const unsigned char c = static_cast<unsigned char>(Text[i]);
    if (IsPDFWhiteSpace(c)) {
      ++i;
    } else if (c == '{' || c == '}') {
      tokens.push_back(Text.substr(i, 1));
      ++i;
    } else {
      size_t j = i;
      while (j < Text.size() && !IsPDFWhiteSpace(static_cast<unsigned char>(Text[j])) && Text[j] != '{' &&
             Text[j] != '}')
        ++j;
      tokens.push_back(Text.substr(i, j - i));
      i = j;
    }
  }
  return tokens;
}

}  // namespace

std::string_view CalculatorProgramText(std::string_view Stream) {
  size_t start = 0;
  while (start < Stream.size() && IsPDFWhiteSpace(static_cast<unsigned char>(Stream[start]))) ++start;
  if (start < Stream.size() && Stream[start] == '{') ++start;
  size_t end = Stream.rfind('}');
  if (end == std::string_view::npos) end = Stream.empty() ? 0 : Stream.size() - 1;
  return end > start ? Stream.substr(start, end - start) : std::string_view();
}

TCalculatorProgram CompileCalculator(std::string_view Program) {
  const std::vector<std::string_view> tokens = Tokenize(Program);
  const int32_t count = static_cast<int32_t>(tokens.size());

  // The closing brace of every opening one; a block left open runs to the end of the program.
  std::vector<int32_t> closing(tokens.size(), count);
  std::vector<int32_t> open;
  for (int32_t i = 0; i < count; ++i) {
    if (tokens[size_t(i)] == "{") {
      open.push_back(i);
    } else if (tokens[size_t(i)] == "}" && !open.empty()) {
      closing[size_t(open.back())] = i;
      open.pop_back();
    }
  }

  // Segments to compile: the program, then each block as it is met (no recursion).
  struct TSegment {
    int32_t First, Last;  // token range, Last excluded
    int32_t Block;        // -1 for the program
  };
  TCalculatorProgram program;
  std::vector<TSegment> segments{{0, count, -1}};
  for (size_t s = 0; s < segments.size(); ++s) {
    const TSegment seg = segments[s];
    if (seg.Block >= 0) program.BlockStart[size_t(seg.Block)] = static_cast<int32_t>(program.Code.size());
    for (int32_t i = seg.First; i < seg.Last; ++i) {
      const std::string_view token = tokens[size_t(i)];
      TCalcInstruction instruction;
      if (token == "{") {
        const int32_t block = static_cast<int32_t>(program.BlockStart.size());
        program.BlockStart.push_back(0);
        segments.push_back({i + 1, std::min(closing[size_t(i)], seg.Last), block});
        instruction.Op = TCalcOp::Block;
        instruction.Arg = block;
        i = closing[size_t(i)];  // the closing brace itself does nothing
      } else if (token[0] >= 'a' && token[0] <= 'z') {
        if (!FindOperator(token, instruction.Op)) continue;
      } else if (token == "}") {
        continue;
      } else {
        instruction.Op = TCalcOp::Push;
        instruction.Value = PDFStrToFloat(token);
      }
      program.Code.push_back(instruction);
    }
    program.Code.push_back({seg.Block < 0 ? TCalcOp::End : TCalcOp::Return, 0, 0});
  }
  program.Pending.assign(program.BlockStart.size(), 0);
  program.Returns.assign(program.BlockStart.size() + 1, 0);
  return program;
}

}  // namespace vx
