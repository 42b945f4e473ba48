// The PostScript calculator program of a type 4 function, compiled once into a flat list of
// operations.
//
// Procedure blocks follow the reader's rules: a "{ ... }" met in the program joins a list of
// pending blocks; "if" and "ifelse" run a pending block in place (the first, or for "ifelse" the
// first or the second) and empty the list. Each block is compiled into its own segment of the
// list, ended by a return, so running a block is a call.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace vx {

enum class TCalcOp : uint8_t {
  Push,    // Value
  Block,   // Arg: the block joins the pending list
  End,     // end of the program
  Return,  // end of a block
  If, IfElse,
  Add, Sub, Mul, Div, IDiv, Mod, Neg, Abs, Ceiling, Floor, Round, Truncate, Cvi, Cvr,
  Sqrt, Ln, Log, Sin, Cos, Atan, Exp,
  Eq, Ne, Gt, Ge, Lt, Le, And, Or, Xor, Not, Bitshift, True, False,
  Pop, Exch, Dup, Copy, Index, Roll,
};

struct TCalcInstruction {
  TCalcOp Op = TCalcOp::End;
  int32_t Arg = 0;
  float Value = 0;
};

struct TCalculatorProgram {
  std::vector<TCalcInstruction> Code;  // the program from 0, then the blocks' segments
  std::vector<int32_t> BlockStart;     // first instruction of each block
  // Scratch of one evaluation, sized here so that running allocates nothing: a block joins the
  // pending list at most once per evaluation, and calls nest no deeper than the blocks do.
  std::vector<int32_t> Pending;
  std::vector<int32_t> Returns;
};

// The program part of a calculator stream: white space and an opening "{" are skipped at the
// start, and everything from the last "}" on is dropped (without any, the last byte).
std::string_view CalculatorProgramText(std::string_view Stream);
// Tokens are separated by the PDF white-space bytes; "{" and "}" are tokens of their own. A token
// that starts with a lower-case letter is an operator (unknown ones do nothing), a lone "}" does
// nothing, anything else is a number (0 when it is not one).
TCalculatorProgram CompileCalculator(std::string_view Program);

}  // namespace vx
