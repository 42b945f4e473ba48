// The operators of content streams, and the lookup of a token among them.
#pragma once

#include <cstdint>
#include <string_view>

namespace vx {

enum class TContentOperator : uint8_t {
  opNone,  // not an operator: an operand
  // glyph procedures
  opd0, opd1,
  // graphics state
  opq, opQ, opcm, opgs,
  // XObjects
  opDo,
  // colour
  oprg, opRG, opk, opK, opsc, opSC, opscn, opSCN, opcs, opCS, opg, opG,
  // line style
  opw, opj, opJ, opd,
  // path construction
  opm, opl, oph, opre, opc, opv, opy,
  // painting
  opS, ops, opf, opF, opfStar, opB, opBStar, opb, opbStar, opn,
  // clipping
  opW, opWStar,
  // text
  opTf, opBT, opET, opTm, opTd, opTD, opTStar, opTz, opTs, opTr, opTc, opTw, opTL, opTj,
  opQuote, opDoubleQuote, opTJ,
  // arrays, inline images, shadings, compatibility
  opArray, opBI, opsh, opBX, opEX, opEI,
  // more graphics state
  opM, opi, opri,
  // marked content
  opMP, opDP, opBMC, opBDC, opEMC,
};

// The operator a token names; opNone for anything else (numbers, names, strings, unknown words).
// "d0" and "d1" are operators only in glyph procedures.
TContentOperator LookupContentOperator(std::string_view Token, bool Type3CharProcsStream);

}  // namespace vx
