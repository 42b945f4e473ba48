// Small Type 1 and CFF programs made in test code: a charstring assembler ("50 600 hsbw ..."),
// a Type 1 program writer with eexec and charstring encryption, and a CFF writer.
#pragma once

#include <cstdint>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace vxtest {

// Assembles charstring text: numbers, operator names, "esc:N" and "op:N" for raw operators,
// "fixed:V" for a Type 2 16.16 number, "bytes:HEX" for raw bytes.
inline std::string AssembleCharString(const std::string& Text, bool Type2) {
  // Codes from 1200 up stand for two-byte operators: 1200 plus the byte after the escape byte 12,
  // so seac, 1206, is written as 12 6.
  static const std::map<std::string, int> t1 = {
      {"hstem", 1}, {"vstem", 3}, {"vmoveto", 4}, {"rlineto", 5}, {"hlineto", 6}, {"vlineto", 7},
      {"rrcurveto", 8}, {"closepath", 9}, {"callsubr", 10}, {"return", 11}, {"hsbw", 13}, {"endchar", 14},
      {"rmoveto", 21}, {"hmoveto", 22}, {"vhcurveto", 30}, {"hvcurveto", 31}, {"seac", 1206}, {"sbw", 1207},
      {"div", 1212}, {"callothersubr", 1216}, {"pop", 1217}, {"setcurrentpoint", 1233}, {"dotsection", 1200}};
  // A name that is in one table alone, such as closepath or flex, falls through to the number
  // branch in the other format, where std::stol throws std::invalid_argument.
  static const std::map<std::string, int> t2 = {
      {"hstem", 1}, {"vstem", 3}, {"vmoveto", 4}, {"rlineto", 5}, {"hlineto", 6}, {"vlineto", 7},
      {"rrcurveto", 8}, {"callsubr", 10}, {"return", 11}, {"endchar", 14}, {"hstemhm", 18}, {"hintmask", 19},
      {"cntrmask", 20}, {"rmoveto", 21}, {"hmoveto", 22}, {"vstemhm", 23}, {"rcurveline", 24},
      {"rlinecurve", 25}, {"vvcurveto", 26}, {"hhcurveto", 27}, {"callgsubr", 29}, {"vhcurveto", 30},
      {"hvcurveto", 31}, {"and", 1203}, {"or", 1204}, {"not", 1205}, {"abs", 1209}, {"add", 1210},
      {"sub", 1211}, {"div", 1212}, {"neg", 1214}, {"eq", 1215}, {"drop", 1218}, {"put", 1220}, {"get", 1221},
      {"ifelse", 1222}, {"random", 1223}, {"mul", 1224}, {"sqrt", 1226}, {"dup", 1227}, {"exch", 1228},
      {"index", 1229}, {"roll", 1230}, {"hflex", 1234}, {"flex", 1235}, {"hflex1", 1236}, {"flex1", 1237}};
  const auto& ops = Type2 ? t2 : t1;
  std::string out;
  std::stringstream in(Text);
  std::string tok;
  auto Op = [&](int code) {
    if (code >= 1200) out += char(12), out += char(code - 1200);
    else out += char(code);
  };
  while (in >> tok) {
    if (auto it = ops.find(tok); it != ops.end()) {
      Op(it->second);
    } else if (tok.rfind("op:", 0) == 0) {
      out += char(std::stoi(tok.substr(3)));
    } else if (tok.rfind("esc:", 0) == 0) {
      Op(1200 + std::stoi(tok.substr(4)));
    } else if (tok.rfind("bytes:", 0) == 0) {
      // Digits are taken in pairs after the six characters of the prefix: bytes:0AFF gives 10 and
      // 255.
      for (size_t k = 6; k + 1 < tok.size(); k += 2) out += char(std::stoi(tok.substr(k, 2), nullptr, 16));
    } else if (tok.rfind("fixed:", 0) == 0) {
      // 1.5 becomes 98304, hex 18000, and is written as 255 0 1 128 0. A Type 1 reader would take
      // the same bytes as the integer 98304.
      const int32_t v = int32_t(std::stod(tok.substr(6)) * 65536);
      out += char(255);
      for (int s = 24; s >= 0; s -= 8) out += char((uint32_t(v) >> s) & 0xFF);
    } else {
      const long v = std::stol(tok);
      if (v >= -107 && v <= 107) {
        out += char(v + 139);
      } else if (v >= 108 && v <= 1131) {
        // 500 leaves 392 after the subtraction, so the bytes are 247 + 1 and 136. The branch below
        // mirrors this for negative values: -500 gives 252 and 136.
        out += char((v - 108) / 256 + 247), out += char((v - 108) % 256);
      } else if (v >= -1131 && v <= -108) {
        out += char((-v - 108) / 256 + 251), out += char((-v - 108) % 256);
      } else if (Type2) {
        // Type 2 has a three-byte form for 16-bit integers: 2000 is 28 7 208. Higher bits of a
        // larger value are dropped.
        out += char(28), out += char((v >> 8) & 0xFF), out += char(v & 0xFF);
      } else {
        // In Type 1 the prefix 255 starts a plain 32-bit integer, so 2000 is 255 0 0 7 208.
        out += char(255);
        for (int s = 24; s >= 0; s -= 8) out += char((uint32_t(v) >> s) & 0xFF);
      }
    }
  }
  return out;
}

// The cipher of both eexec and charstrings; just the start key differs. Each cipher byte feeds the
// next key, so the output is as long as the input and one changed byte alters what follows it.
inline std::string EncryptType1(uint16_t Key, const std::string& Plain) {
  std::string out;
  uint32_t r = Key;
  for (unsigned char p : Plain) {
    const uint8_t c = uint8_t(p ^ (r >> 8));
    out += char(c);
    // The sum must use the cipher byte, as the decoder has no other. The product stays below 2^32
    // before the mask cuts the key to 16 bits.
    r = ((c + r) * 52845u + 22719u) & 0xFFFFu;
  }
  return out;
}

struct Type1Spec {
  std::vector<std::pair<std::string, std::string>> Glyphs;  // name, charstring text
  std::vector<std::string> Subrs;                           // charstring texts, by index
  std::vector<std::string> LaterSubrs;                      // a second Subrs array, when not empty
  // Count of zero bytes put before each charstring ahead of encryption. A negative value leaves
  // charstrings unencrypted, while 0 still encrypts them.
  int LenIV = 4;
  // Separate from LenIV, so a program can be built that does not state its padding; readers then
  // assume 4.
  bool WriteLenIV = false;
  std::string RD = "RD", ND = "ND", NP = "NP";
  // Goes into the clear part as it stands. A replacement must repeat FontMatrix and Encoding if
  // the program is to keep them.
  std::string ClearExtra = "/FontMatrix [0.001 0 0 0.001 0 0] readonly def\n/Encoding StandardEncoding def\n";
};

struct Type1Program {
  std::string Data;
  // Byte lengths of the clear part, the encrypted part and the trailer, in the order they have in
  // Data; they add up to its size.
  int64_t L1 = 0, L2 = 0, L3 = 0;
};

inline Type1Program BuildType1(const Type1Spec& S) {
  auto Charstring = [&](const std::string& Text) {
    const std::string code = AssembleCharString(Text, false);
    return S.LenIV < 0 ? code : EncryptType1(4330, std::string(size_t(S.LenIV), '\0') + code);
  };
  const std::string clear = "%!PS-AdobeFont-1.0: Test 1.0\n10 dict begin\n/FontName /Test def\n/FontType 1 def\n" +
                            S.ClearExtra + "/FontBBox {0 -200 1000 800} readonly def\ncurrentdict end\ncurrentfile eexec\n";
  // The first four bytes are the padding that an eexec reader discards. The literal is split there
  // because the d of dup would otherwise be read as part of the last hex escape.
  std::string plain = "\x11\x22\x33\x44" "dup /Private 8 dict dup begin\n/" + S.RD +
                      " {string currentfile exch readstring pop} executeonly def\n/" + S.ND +
                      " {noaccess def} executeonly def\n/" + S.NP + " {noaccess put} executeonly def\n";
  if (S.WriteLenIV) plain += "/lenIV " + std::to_string(S.LenIV) + " def\n";
  for (const auto* subrs : {&S.Subrs, &S.LaterSubrs}) {
    // An empty Subrs still writes "/Subrs 0 array"; an empty LaterSubrs writes nothing.
    if (subrs == &S.LaterSubrs && subrs->empty()) break;
    plain += "/Subrs " + std::to_string(subrs->size()) + " array\n";
    for (size_t i = 0; i < subrs->size(); ++i) {
      const std::string cs = Charstring((*subrs)[i]);
      // The length counts the padding too. Exactly one space may stand between RD and the data,
      // since the reader takes the binary bytes right after it.
      plain += "dup " + std::to_string(i) + " " + std::to_string(cs.size()) + " " + S.RD + " " + cs + " " + S.NP + "\n";
    }
  }
  plain += S.ND + "\n2 index /CharStrings " + std::to_string(S.Glyphs.size()) + " dict dup begin\n";
  for (auto& [name, text] : S.Glyphs) {
    const std::string cs = Charstring(text);
    plain += "/" + name + " " + std::to_string(cs.size()) + " " + S.RD + " " + cs + " " + S.ND + "\n";
  }
  plain += "end\nend\nreadonly put\nnoaccess put\ndup/FontName get exch definefont pop\nmark currentfile closefile\n";
  // Charstrings are encrypted twice by now: on their own with key 4330, and here with the whole
  // private part.
  const std::string encrypted = EncryptType1(55665, plain);
  std::string trailer;
  for (int k = 0; k < 8; ++k) trailer += std::string(64, '0') + "\n";
  trailer += "cleartomark\n";
  return {clear + encrypted + trailer, int64_t(clear.size()), int64_t(encrypted.size()), int64_t(trailer.size())};
}

struct CFFSpec {
  std::vector<std::pair<std::string, std::string>> Glyphs;  // name (CID as decimal), Type 2 text
  // For a CID font the output takes its local subroutines from FDSubrs and leaves out Subrs;
  // GSubrs is written for both kinds.
  std::vector<std::string> Subrs, GSubrs;
  bool CID = false;
  std::vector<std::vector<std::string>> FDSubrs;  // CID: per font dictionary
  std::vector<int> FDSelect;                      // CID: per glyph
  std::string FontMatrix;                         // raw DICT operand bytes for 12 7, if any
  std::string FDFontMatrix;                       // CID: the same for every font dictionary
  std::string TopExtra;                           // raw operands and operators for the Top DICT
};

// Positions of the parts of a built CFF, for patching malformed variants.
struct CFFProgram {
  std::string Data;
  // Offsets from the start of Data. In a CID font, Private is where the font dictionary INDEX
  // starts, and Subrs marks no subroutines.
  size_t CharStrings = 0, Charset = 0, Private = 0, Subrs = 0;
};

// Offsets are four bytes wide and count from 1, with one more than there are items. {"Test"} gives
// count 1, width 4, offsets 1 and 5, then the text: 15 bytes. An empty INDEX is just its two count
// bytes.
inline std::string CFFIndex(const std::vector<std::string>& Items) {
  std::string out{char(Items.size() >> 8), char(Items.size() & 0xFF)};
  if (Items.empty()) return out;
  out += char(4);
  uint32_t off = 1;
  auto Off = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
  };
  Off(off);
  for (auto& i : Items) Off(off += uint32_t(i.size()));
  for (auto& i : Items) out += i;
  return out;
}

// Uses the five-byte form even for small values, so a DICT keeps its size whatever offsets it
// holds. BuildCFF depends on that.
inline std::string CFFInt(int32_t V) {
  std::string out{char(29)};
  for (int s = 24; s >= 0; s -= 8) out += char((uint32_t(V) >> s) & 0xFF);
  return out;
}

inline CFFProgram BuildCFF(const CFFSpec& S) {
  std::vector<std::string> strings, charstrings;
  std::string charset{char(0)};
  for (size_t g = 0; g < S.Glyphs.size(); ++g) {
    charstrings.push_back(AssembleCharString(S.Glyphs[g].second, true));
    // Glyph 0 is .notdef by definition and has no charset entry, so its name in the spec goes
    // unused.
    if (g == 0) continue;
    int sid;
    if (S.CID) {
      sid = std::stoi(S.Glyphs[g].first);
    } else {
      // The format predefines strings 0 to 390, so the font's own start at 391: glyph 1 gets 391,
      // glyph 2 gets 392. Every name is stored, even a standard one.
      sid = 391 + int(strings.size());
      strings.push_back(S.Glyphs[g].first);
    }
    charset += char(sid >> 8), charset += char(sid & 0xFF);
  }
  auto Assemble = [](const std::vector<std::string>& Texts) {
    std::vector<std::string> out;
    for (auto& t : Texts) out.push_back(AssembleCharString(t, true));
    return out;
  };
  // The Subrs offset counts from the start of the Private DICT, so the result can be placed
  // anywhere unchanged.
  auto PrivateWithSubrs = [&](const std::vector<std::string>& Subrs) {
    // Private DICT: Subrs at its own end (6 bytes), then the Subrs INDEX.
    return CFFInt(6) + char(19) + CFFIndex(Assemble(Subrs));
  };
  std::string fdselect;
  if (S.CID) {
    // Format 3, one range per run of equal font dictionaries.
    std::vector<std::pair<int, int>> ranges;
    // {0, 0, 1, 1, 0} becomes the ranges (0, 0), (2, 1) and (4, 0): first glyph, then dictionary.
    for (size_t g = 0; g < S.FDSelect.size(); ++g)
      if (ranges.empty() || ranges.back().second != S.FDSelect[g]) ranges.push_back({int(g), S.FDSelect[g]});
    fdselect = {char(3), char(ranges.size() >> 8), char(ranges.size() & 0xFF)};
    for (auto& [first, fd] : ranges) fdselect += char(first >> 8), fdselect += char(first & 0xFF), fdselect += char(fd);
    // The glyph count closes the last range, which has no successor to end it.
    fdselect += char(S.Glyphs.size() >> 8), fdselect += char(S.Glyphs.size() & 0xFF);
  }
  const std::string header{char(1), char(0), char(4), char(4)};
  const std::string names = CFFIndex({"Test"});
  const std::string stringIndex = CFFIndex(strings);
  const std::string gsubrs = CFFIndex(Assemble(S.GSubrs));
  const std::string csIndex = CFFIndex(charstrings);
  const std::string priv = PrivateWithSubrs(S.Subrs);
  auto TopDict = [&](size_t Charset, size_t FDSel, size_t CS, size_t Priv, size_t FDArray) {
    std::string d;
    // The operator 12 30 marks a CID font and has to come first in the Top DICT.
    if (S.CID) d += CFFInt(0) + CFFInt(0) + CFFInt(0) + char(12) + char(30);
    if (!S.FontMatrix.empty()) d += S.FontMatrix + char(12) + char(7);
    d += S.TopExtra;
    d += CFFInt(int32_t(Charset)) + char(15) + CFFInt(int32_t(CS)) + char(17);
    if (S.CID) d += CFFInt(int32_t(FDSel)) + char(12) + char(37) + CFFInt(int32_t(FDArray)) + char(12) + char(36);
    else d += CFFInt(6) + CFFInt(int32_t(Priv)) + char(18);
    return d;
  };
  // The Top DICT holds offsets that depend on its own size. Measuring it with zeros first works
  // because CFFInt has a fixed width.
  const size_t topSize = CFFIndex({TopDict(0, 0, 0, 0, 0)}).size();
  CFFProgram p;
  p.Charset = header.size() + names.size() + topSize + stringIndex.size() + gsubrs.size();
  const size_t fdselPos = p.Charset + charset.size();
  p.CharStrings = fdselPos + fdselect.size();
  p.Private = p.CharStrings + csIndex.size();
  p.Subrs = p.Private + 6;
  const size_t fdArrayPos = p.Private + (S.CID ? 0 : priv.size());
  std::string tail;
  if (S.CID) {
    // FD DICTs of fixed size, then each one's Private DICT with its Subrs.
    const std::string fdMatrix = S.FDFontMatrix.empty() ? std::string() : S.FDFontMatrix + char(12) + char(7);
    // Two five-byte integers and the one-byte operator 18 make 11.
    const size_t fdDictSize = 11 + fdMatrix.size();
    const size_t n = S.FDSubrs.size();
    std::vector<std::string> privs, fds;
    // Placeholders of the right size give the length of the font dictionary INDEX, and so the
    // place of the first Private DICT behind it.
    size_t pos = fdArrayPos + CFFIndex(std::vector<std::string>(n, std::string(fdDictSize, ' '))).size();
    for (auto& subrs : S.FDSubrs) {
      privs.push_back(PrivateWithSubrs(subrs));
      fds.push_back(fdMatrix + CFFInt(6) + CFFInt(int32_t(pos)) + char(18));
      pos += privs.back().size();
    }
    tail = CFFIndex(fds);
    for (auto& pr : privs) tail += pr;
  }
  // The parts must follow in the order in which the positions above were summed.
  p.Data = header + names + CFFIndex({TopDict(p.Charset, fdselPos, p.CharStrings, p.Private, fdArrayPos)}) +
           stringIndex + gsubrs + charset + fdselect + csIndex + (S.CID ? std::string() : priv) + tail;
  return p;
}

// An OpenType wrapper whose only table is "CFF ".
inline std::string WrapOpenType(const std::string& Cff) {
  std::string out = "OTTO";
  auto U16 = [&](uint16_t v) { out += char(v >> 8), out += char(v & 0xFF); };
  auto U32 = [&](uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out += char((v >> s) & 0xFF);
  };
  U16(1), U16(16), U16(0), U16(0);
  out += "CFF ";
  // Checksum 0, then offset 28: a 12-byte header plus one 16-byte table record.
  U32(0), U32(28), U32(uint32_t(Cff.size()));
  return out + Cff;
}

}  // namespace vxtest
