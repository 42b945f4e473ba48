#include "render/ContentOperators.h"

namespace vx {

namespace {

// Up to three bytes packed with the length, so that one switch tells every operator apart.
constexpr uint32_t Key(std::string_view S) {
  uint32_t k = static_cast<uint32_t>(S.size()) << 24;
  for (size_t i = 0; i < S.size() && i < 3; ++i) k |= static_cast<uint32_t>(static_cast<unsigned char>(S[i])) << (16 - 8 * i);
  return k;
}

}  // namespace

TContentOperator LookupContentOperator(std::string_view Token, bool Type3CharProcsStream) {
  using enum TContentOperator;
  if (Token.empty() || Token.size() > 3) return opNone;
  switch (Key(Token)) {
    case Key("d0"): return Type3CharProcsStream ? opd0 : opNone;
    case Key("d1"): return Type3CharProcsStream ? opd1 : opNone;
    case Key("q"): return opq;
    case Key("Q"): return opQ;
    case Key("cm"): return opcm;
    case Key("gs"): return opgs;
    case Key("Do"): return opDo;
    case Key("rg"): return oprg;
    case Key("RG"): return opRG;
    case Key("k"): return opk;
    case Key("K"): return opK;
    case Key("sc"): return opsc;
    case Key("SC"): return opSC;
    case Key("scn"): return opscn;
    case Key("SCN"): return opSCN;
    case Key("cs"): return opcs;
    case Key("CS"): return opCS;
    case Key("g"): return opg;
    case Key("G"): return opG;
    case Key("w"): return opw;
    case Key("j"): return opj;
    case Key("J"): return opJ;
    case Key("d"): return opd;
    case Key("m"): return opm;
    case Key("l"): return opl;
    case Key("h"): return oph;
    case Key("re"): return opre;
    case Key("c"): return opc;
    case Key("v"): return opv;
    case Key("y"): return opy;
    case Key("S"): return opS;
    case Key("s"): return ops;
    case Key("f"): return opf;
    case Key("F"): return opF;
    case Key("f*"): return opfStar;
    case Key("B"): return opB;
    case Key("B*"): return opBStar;
    case Key("b"): return opb;
    case Key("b*"): return opbStar;
    case Key("n"): return opn;
    case Key("W"): return opW;
    case Key("W*"): return opWStar;
    case Key("Tf"): return opTf;
    case Key("BT"): return opBT;
    case Key("ET"): return opET;
    case Key("Tm"): return opTm;
    case Key("Td"): return opTd;
    case Key("TD"): return opTD;
    case Key("T*"): return opTStar;
    case Key("Tz"): return opTz;
    case Key("Ts"): return opTs;
    case Key("Tr"): return opTr;
    case Key("Tc"): return opTc;
    case Key("Tw"): return opTw;
    case Key("TL"): return opTL;
    case Key("Tj"): return opTj;
    case Key("'"): return opQuote;
    case Key("\""): return opDoubleQuote;
    case Key("TJ"): return opTJ;
    case Key("["): return opArray;
    case Key("BI"): return opBI;
    case Key("sh"): return opsh;
    case Key("BX"): return opBX;
    case Key("EX"): return opEX;
    case Key("EI"): return opEI;
    case Key("M"): return opM;
    case Key("i"): return opi;
    case Key("ri"): return opri;
    case Key("MP"): return opMP;
    case Key("DP"): return opDP;
    case Key("BMC"): return opBMC;
    case Key("BDC"): return opBDC;
    case Key("EMC"): return opEMC;
    default: return opNone;
  }
}

}  // namespace vx
