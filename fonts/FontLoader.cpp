// Loading a font dictionary into a PDF font: encoding, program, widths, descendants and the
// extraction text of each code.
#include <algorithm>
#include <array>
#include <cmath>
#include <exception>
#include <vector>

#include "core/Numbers.h"
#include "core/PDFObjects.h"
#include "fonts/FontTables.h"
#include "fonts/InstalledCFFRasterizer.h"
#include "fonts/InstalledFaces.h"
#include "fonts/Type1FontRenderer.h"
#include "fonts/uFont.h"
#include "fonts/uFontType3.h"
#include "fonts/uFontType2.h"

namespace vx {

namespace {

// The font as the loader assembles it.
struct TFontInfo {
  AnsiString EncodingName;
  TFontCharsetNames Encoding;
  AnsiString FontName = "Arial";
  int32_t FontFlags = 0;
  std::unique_ptr<TFontRasterizer> Rasterizer;
  float Ascent = 0, Descent = 0;
  int32_t FirstChar = 0, LastChar = 0;
  TCIDs CIDWidths;
  int32_t CIDDefWidth = 1000;
  AnsiString CIDToGIDMap;
  TFontCharsetWidths Widths;
  bool CIDFont = false;
  TFontInfo() { Widths.fill(750.0f); }
};

TFontTrueTypeRasterizer* TrueTypeOf(const TFontInfo& Info) {
  return dynamic_cast<TFontTrueTypeRasterizer*>(Info.Rasterizer.get());
}

int32_t RoundedNumber(TPDFDictionary* Dict, std::string_view Key, int32_t Default) {
  TPDFObject* v = Dict->FindValueByKeyName(Key, true);
  return IsNumeric(v) ? RoundToInt(v->NumValue()) : Default;
}

// Ascent, descent and flags of a font descriptor.
void ReadDescriptorMetrics(TPDFDictionary* Desc, TFontInfo& Info) {
  float boxHeight = 0;
  if (TPDFArray* box = AsArray(Desc->FindValueByKeyName("FontBBox", true)); box && box->ItemCount() == 4) {
    TPDFObject* y0 = Dereference(box->GetArrayItem(1));
    TPDFObject* y1 = Dereference(box->GetArrayItem(3));
    if (IsNumeric(y0) && IsNumeric(y1)) boxHeight = y1->NumValue() - y0->NumValue();
  }
  Info.Ascent = static_cast<float>(RoundedNumber(Desc, "Ascent", 0));
  if (Info.Ascent == 0 || Info.Ascent > boxHeight) Info.Ascent = boxHeight;
  Info.Descent = static_cast<float>(RoundedNumber(Desc, "Descent", 0));
  Info.FontFlags = RoundedNumber(Desc, "Flags", 0);
}

// A Type 1 or CFF descriptor: its metrics and its program; a font whose program does not load
// is drawn by the installed substitute.
void LoadType1Descriptor(TPDFDictionary* Desc, TFontInfo& Info) {
  ReadDescriptorMetrics(Desc, Info);
  auto r = TType1FontRenderer::FromDescriptor(Desc, Info.FontName);
  if (!r) return;
  if (Info.EncodingName.empty()) {
    try {
      Info.Encoding = r->BuiltInEncoding();
    } catch (const std::exception& e) {
      ShowError(std::string("Font program of ") + Info.FontName + " has no encoding: " + e.what());
    }
  }
  Info.Rasterizer = std::move(r);
}

void LoadTrueTypeDescriptor(TPDFDictionary* Desc, TFontInfo& Info) {
  ReadDescriptorMetrics(Desc, Info);
  TPDFStream* file = AsStream(Desc->FindValueByKeyName("FontFile2", true));
  if (!file) return;
  // A program that raises while it is read is a program that did not load.
  try {
    const AnsiString& data = file->Unfilter();
    if (data.empty()) return;
    // A CFF program in an OpenType wrapper is drawn by the CFF reader.
    if (data.starts_with("OTTO")) return LoadType1Descriptor(Desc, Info);
    auto r = std::make_unique<TFontTrueTypeRasterizer>(Info.FontName);
    if (!r->LoadFromString(data)) return;
    r->SetFlags(Info.FontFlags);
    if (Info.EncodingName.empty()) Info.Encoding = GetTrueTypeBuiltInEncoding();
    Info.Rasterizer = std::move(r);
  } catch (const std::exception& e) {
    ShowError(std::string("Font program of ") + Info.FontName + " not loaded: " + e.what());
  }
}

// ByGlyphIndex: a CID font, whose glyph indexes only a TrueType substitute of the same glyph
// order (Liberation for Arial) can draw.
void LoadStandardFont(int32_t Index, TFontInfo& Info, bool Generic, bool ByGlyphIndex = false) {
  if (Index < 1 || Index > 14) return;
  Info.FontName = StandardFontSubstitutes[Index];
  Info.Ascent = static_cast<float>(StandardFontMetrics[Index].Ascent);
  Info.Descent = static_cast<float>(StandardFontMetrics[Index].Descent);
  Info.FontFlags = Index >= 13 ? 4 : 0;
  // The expected installed face; ZapfDingbats without it is drawn with the built-in font.
  std::unique_ptr<TFontRasterizer> r;
  if (ByGlyphIndex) {
    auto tt = std::make_unique<TFontTrueTypeRasterizer>(Info.FontName);
    tt->Load(Info.FontFlags);
    r = std::move(tt);
  } else {
    r = CreateInstalledRasterizer(Info.FontName, Info.FontFlags, Index == 14);
  }
  if (!r) {
    auto dingbats = std::make_unique<TFontTrueTypeRasterizer>(Info.FontName);
    dingbats->LoadDingbats();
    r = std::move(dingbats);
  }
  if (auto* tt = dynamic_cast<TFontTrueTypeRasterizer*>(r.get())) tt->SetFlags(Info.FontFlags);
  if (auto* cff = dynamic_cast<TInstalledCFFRasterizer*>(r.get())) cff->SetSymbolic(Info.FontFlags == 4);
  // The built-in encodings of the two symbol fonts, the standard one of the others.
  if (Info.EncodingName.empty() && !Generic) {
    if (Index == 13) {
      Info.Encoding = GetCharsetNames(ekSymbolEncoding);
    } else if (Index == 14) {
      for (size_t c = 0; c < 256; ++c) Info.Encoding[c] = ZapfDingbatsEncodingNames[c];
    } else {
      Info.Encoding = GetCharsetNames(ekStandardEncoding);
    }
  }
  Info.Rasterizer = std::move(r);
}

// A code whose name is no glyph of standard font 1..13 shows that font's .notdef, which is as
// wide as its space.
void ApplyStandardNotdefWidth(int32_t Standard, const TFontCharsetNames& Names, TFontCharsetWidths& Widths) {
  if (Standard < 1 || Standard > 13) return;
  TFontCharsetNames space;
  space.fill("space");
  const float notdef = GetStandardWidths(Standard, space)[0];
  for (size_t c = 0; c < 256; ++c) {
    const bool known = Standard == 13 ? FindSymbolGlyph(Names[c]) >= 0 : FindLatinGlyph(Names[c]) >= 0;
    if (!known) Widths[c] = notdef;
  }
}

// Glyph names "0".."255": a symbolic font is drawn by code.
void ApplySymbolicRule(TFontInfo& Info, bool& CIDFlag) {
  CIDFlag = true;
  Info.CIDFont = true;
  for (size_t c = 0; c < 256; ++c) Info.Encoding[c] = std::to_string(c);
}

TInstalledCFFRasterizer* InstalledCFFOf(const TFontInfo& Info) {
  return dynamic_cast<TInstalledCFFRasterizer*>(Info.Rasterizer.get());
}

bool IsInstalledSubstitute(const TFontInfo& Info) {
  const TFontTrueTypeRasterizer* tt = TrueTypeOf(Info);
  return InstalledCFFOf(Info) || (tt && !tt->Embedded());
}

bool IsSymbolic(const TFontInfo& Info) {
  const TFontTrueTypeRasterizer* tt = TrueTypeOf(Info);
  const TInstalledCFFRasterizer* cff = InstalledCFFOf(Info);
  return (tt && tt->Symbolic()) || (cff && cff->Symbolic());
}

// The glyph names Symbol (13) or ZapfDingbats (14) draws for each code: its own encoding
// changed by /Differences.
TFontCharsetNames SymbolicDrawNames(int32_t Standard, TPDFArray* Differences) {
  TFontCharsetNames names;
  if (Standard == 13) names = GetCharsetNames(ekSymbolEncoding);
  else
    for (size_t c = 0; c < 256; ++c) names[c] = ZapfDingbatsEncodingNames[c];
  ApplyDifferencesArray(Differences, names);
  return names;
}

// Lets a symbolic standard font's renderer draw each code as the glyph of its name.
void DrawCodesByName(TFontInfo& Info, int32_t Standard, const TFontCharsetNames& Names) {
  if (TInstalledCFFRasterizer* cff = InstalledCFFOf(Info)) {
    cff->SetCodeNames(Names);
    return;
  }
  TFontTrueTypeRasterizer* tt = TrueTypeOf(Info);
  if (!tt) return;
  // A program drawn by code: a renamed code draws the code its own encoding gives the name.
  const TFontCharsetNames own = SymbolicDrawNames(Standard, nullptr);
  std::array<uint8_t, 256> map{};
  for (size_t c = 0; c < 256; ++c) {
    map[c] = uint8_t(c);
    if (Names[c] == own[c] || Names[c].empty()) continue;
    for (size_t k = 0; k < 256; ++k)
      if (own[k] == Names[c]) {
        map[c] = uint8_t(k);
        break;
      }
  }
  tt->SetCodeMap(map);
}

// Hex code text <...> as a number; false when it is not one.
bool HexCode(std::string_view Token, uint32_t& Value) {
  if (Token.size() < 3 || Token.front() != '<' || Token.back() != '>' || Token.size() > 10) return false;
  Value = 0;
  for (char c : Token.substr(1, Token.size() - 2)) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return false;
    Value = Value * 16 + uint32_t(d);
  }
  return true;
}

}  // namespace

bool OneByteCodeSpace(std::string_view Text) {
  const size_t begin = Text.find("begincodespacerange");
  if (begin == std::string_view::npos) return false;
  size_t end = Text.find("endcodespacerange", begin);
  if (end == std::string_view::npos) return false;
  std::string_view ranges = Text.substr(begin, end - begin);
  bool any = false;
  for (size_t i = ranges.find('<'); i != std::string_view::npos; i = ranges.find('<', i + 1)) {
    const size_t close = ranges.find('>', i);
    if (close == std::string_view::npos || close - i - 1 != 2) return false;
    any = true;
  }
  return any;
}

std::bitset<256> OneByteCodes(std::string_view Text) {
  std::bitset<256> codes;
  for (size_t begin = Text.find("begincodespacerange"); begin != std::string_view::npos;
       begin = Text.find("begincodespacerange", begin + 1)) {
    const size_t end = Text.find("endcodespacerange", begin);
    if (end == std::string_view::npos) break;
    const std::string_view ranges = Text.substr(begin, end - begin);
    std::string_view pair[2];
    int n = 0;
    for (size_t i = ranges.find('<'); i != std::string_view::npos; i = ranges.find('<', i + 1)) {
      const size_t close = ranges.find('>', i);
      if (close == std::string_view::npos) break;
      pair[n++] = ranges.substr(i, close - i + 1);
      if (n < 2) continue;
      n = 0;
      uint32_t lo = 0, hi = 0;
      if (pair[0].size() != 4 || pair[1].size() != 4 || !HexCode(pair[0], lo) || !HexCode(pair[1], hi) || lo > hi)
        continue;
      std::bitset<256> span;
      span.set();
      codes |= (span >> (255 - (hi - lo))) << lo;
    }
  }
  return codes;
}

TPDFCMap ParseCIDRanges(std::string_view Text, TPDFCMap* OneByte) {
  TPDFCMap out;
  std::vector<std::string_view> tokens;
  for (size_t i = 0; i < Text.size();) {
    while (i < Text.size() && uint8_t(Text[i]) <= 32) ++i;
    size_t j = i;
    while (j < Text.size() && uint8_t(Text[j]) > 32) ++j;
    if (j > i) tokens.push_back(Text.substr(i, j - i));
    i = j;
  }
  for (size_t i = 0; i < tokens.size(); ++i) {
    const bool range = tokens[i] == "begincidrange", single = tokens[i] == "begincidchar";
    if (!range && !single) continue;
    const size_t width = range ? 3 : 2;
    for (++i; i + width <= tokens.size() && tokens[i] != "endcidrange" && tokens[i] != "endcidchar"; i += width) {
      uint32_t lo = 0, hi = 0;
      int32_t cid = 0;
      if (!HexCode(tokens[i], lo) || (range && !HexCode(tokens[i + 1], hi))) continue;
      if (!range) hi = lo;
      cid = PDFStrToInt(tokens[i + width - 1]);
      if (lo > 0xFFFF || hi > 0xFFFF || lo > hi || cid < 0 || cid > 0xFFFF) continue;
      (OneByte && tokens[i].size() == 4 ? *OneByte : out).push_back({uint16_t(lo), uint16_t(hi), uint16_t(cid), {}});
    }
  }
  return out;
}

namespace {

// Decodes a font program under the program ceiling and the document's budget before
// the program readers see it (they then read the cached bytes). A program cut at its ceiling, or
// beyond the budget, reads as empty: its font is drawn by the substitute.
void DecodeFontProgram(TPDFStream* Stream, size_t& Decoded, const AnsiString& FontName) {
  if (!Stream || Stream->FUnfiltred) return;
  const size_t room = Decoded < kMaxFontProgramsPerDocument ? kMaxFontProgramsPerDocument - Decoded : 0;
  if (room == 0) {
    ShowError("Font programs beyond the decoding limit of a document: " + FontName + " drawn by a substitute");
    FreeString(Stream->FUnfiltredValue);
    Stream->FUnfiltred = true;
    return;
  }
  Decoded += Stream->Unfilter(std::min(kMaxFontProgramSize, room)).size();
  if (Stream->FDecodeCut) {
    ShowError("Font program of " + FontName + " beyond the decoding limit: drawn by a substitute");
    FreeString(Stream->FUnfiltredValue);
  }
}

// Every program a descriptor names, whichever key its readers look under.
void DecodeFontPrograms(TPDFDictionary* Desc, size_t& Decoded, const AnsiString& FontName) {
  if (!Desc) return;
  for (const char* key : {"FontFile", "FontFile2", "FontFile3"})
    DecodeFontProgram(AsStream(Desc->FindValueByKeyName(key, true)), Decoded, FontName);
}

// The em of a Type 3 font against the thousandth-of-text-space em the text size assumes. A glyph
// space far from thousandths shows in the advances (fonts whose median advance lies in 250..2000
// keep the text size); the em is then the height of the font box in text space when that agrees
// with the advances, else twice the median advance of the named glyphs.
float Type3EmScale(const TFontCharsetWidths& Widths, const TFontCharsetNames& Names, TFontType3Rasterizer* Font) {
  std::vector<float> advances;
  for (size_t c = 0; c < 256; ++c)
    if (!Names[c].empty() && std::isfinite(Widths[c]) && Widths[c] != 0) advances.push_back(std::abs(Widths[c]));
  if (advances.empty()) return 1;
  auto mid = advances.begin() + std::ptrdiff_t(advances.size() / 2);
  std::nth_element(advances.begin(), mid, advances.end());
  const float median = *mid;
  if (median >= 250 && median <= 2000) return 1;
  float em = 2 * median;
  if (Font) {
    const TPDFBox& box = Font->Parser().FFontBBox;
    const float height = std::abs((box.BoxTop - box.BoxBottom) * Font->GetType3FontMatrix().d) * 1000;
    if (std::isfinite(height) && height >= median / 2 && height <= median * 4) em = height;
  }
  return std::clamp(em / 1000, 1e-4f, 1e4f);
}

}  // namespace

int32_t FindStandardFont(std::string_view BaseFont) {
  AnsiString tail, head;
  SplitKeyValue(BaseFont, ',', tail, head);
  AnsiString name = head;
  if (head.find('-') == AnsiString::npos && !tail.empty()) {
    AnsiString rest, first;
    SplitKeyValue(tail, ',', rest, first);
    name = head + "-" + first;
  }
  if (name.empty()) return 0;
  const AnsiString pattern = name + "*";
  for (int32_t i = 1; i <= 14; ++i)
    if (std::string_view(StandardFontPatterns[i]).find(pattern) != std::string_view::npos) return i;
  return 0;
}

void TFonts::LoadFont(TPDFObject* FontObj, bool Generic) {
  TFontInfo info;
  int32_t standard = 0, stdIndex = 0;  // the standard font loaded; the one the name stands for
  bool cidFlag = false;
  TPDFArray* differences = nullptr;
  AnsiString subtype;
  TPDFDictionary* dict = AsDictionary(Dereference(FontObj));
  const size_t before = FFonts.size();

  if (Generic) {
    info.Encoding = GetCharsetNames(ekWinAnsiEncoding);
    LoadStandardFont(5, info, true);
    info.FontName = "Arial";
    info.Widths = GetStandardWidths(5, info.Encoding);
  } else if (dict) {
    if (TPDFObject* base = dict->FindValueByKeyName("BaseFont", true); IsName(base)) info.FontName = base->StrValue();
    // The encoding name, and the /Differences of an encoding dictionary.
    TPDFObject* enc = dict->FindValueByKeyName("Encoding", true);
    AnsiString encName;
    bool named = false;
    if (IsName(enc)) {
      encName = enc->StrValue();
      named = true;
    } else if (TPDFDictionary* ed = AsDictionary(enc)) {
      if (TPDFObject* be = ed->FindValueByKeyName("BaseEncoding", true); IsName(be)) {
        encName = be->StrValue();
        named = true;
      }
      differences = AsArray(ed->FindValueByKeyName("Differences", true));
    }
    int kind = ekStandardEncoding;
    if (named) {
      static constexpr std::pair<std::string_view, int> kKinds[] = {
          {"StandardEncoding", ekStandardEncoding}, {"WinAnsiEncoding", ekWinAnsiEncoding},
          {"MacRomanEncoding", ekMacRomanEncoding}, {"PDFDocEncoding", ekPDFDocEncoding},
          {"MacExpertEncoding", ekMacExpertEncoding}};
      info.EncodingName = "Predefined";
      for (const auto& [n, k] : kKinds)
        if (encName == n) {
          info.EncodingName = encName;
          kind = k;
        }
    }
    info.Encoding = GetCharsetNames(kind);

    TPDFObject* st = dict->FindValueByKeyName("Subtype", true);
    if (IsName(st)) subtype = st->StrValue();
    TPDFDictionary* desc = AsDictionary(dict->FindValueByKeyName("FontDescriptor", true));
    TPDFObject* baseObj = dict->FindValueByKeyName("BaseFont", true);
    stdIndex = IsName(baseObj) ? FindStandardFont(baseObj->StrValue()) : 0;
    if (subtype != "Type3") DecodeFontPrograms(desc, FProgramBytes, info.FontName);
    if (subtype == "Type1" || subtype == "MMType1" || subtype == "CIDFontType0") {
      if (desc) {
        LoadType1Descriptor(desc, info);
      } else if (stdIndex > 0) {
        standard = stdIndex;
        LoadStandardFont(stdIndex, info, false, subtype.rfind("CIDFontType", 0) == 0);
      }
    } else if (subtype == "TrueType" || subtype == "CIDFontType2") {
      if (desc) {
        LoadTrueTypeDescriptor(desc, info);
        if (!info.Rasterizer && stdIndex > 0) {
          standard = stdIndex;
          LoadStandardFont(stdIndex, info, false, subtype.rfind("CIDFontType", 0) == 0);
          LoadTrueTypeDescriptor(desc, info);
        }
      }
    } else if (subtype == "Type3") {
      info.FontName = "#" + std::to_string(FontObj ? FontObj->RefObjNum() : 0);
      info.Widths.fill(0);  // a code outside FirstChar..LastChar has no width
      auto t3 = std::make_unique<TFontType3Rasterizer>(info.FontName, this);
      t3->LoadFromPDFDict(dict);
      info.Rasterizer = std::move(t3);
    } else if (subtype == "Type0") {
      TPDFArray* kids = AsArray(dict->FindValueByKeyName("DescendantFonts", true));
      if (kids && kids->ItemCount() == 1) {
        TPDFObject* kid = kids->GetArrayItem(0);
        TPDFDictionary* kd = AsDictionary(Dereference(kid));
        TPDFObject* ks = kd ? kd->FindValueByKeyName("Subtype", true) : nullptr;
        // Only CID fonts can be descendants: no Type 0 recursion.
        if (IsName(ks) && (ks->StrValue() == "CIDFontType0" || ks->StrValue() == "CIDFontType2")) LoadFont(kid, false);
      }
    }
  }

  // The names the widths are looked up by: before a symbolic font renames them by code.
  TFontCharsetNames widthNames;
  // The codes that /Widths gives a width above 0.
  std::bitset<256> arrayWidths;
  if (!Generic && dict && subtype != "Type0") {
    if (!info.Rasterizer && subtype != "Type3") {
      if (subtype == "CIDFontType0" || subtype == "CIDFontType2") {
        auto r = std::make_unique<TFontTrueTypeRasterizer>(info.FontName);
        r->Load(info.FontFlags);
        info.Rasterizer = std::move(r);
      } else {
        info.Rasterizer = CreateInstalledRasterizer(info.FontName, info.FontFlags);
      }
    }
    if (IsSymbolic(info)) {
      widthNames = info.Encoding;
      if (standard == 13 || standard == 14) {
        widthNames = SymbolicDrawNames(standard, differences);
        DrawCodesByName(info, standard, widthNames);
      }
      ApplySymbolicRule(info, cidFlag);
    }
    if (!cidFlag) ApplyDifferencesArray(differences, info.Encoding);
    if (!cidFlag) widthNames = info.Encoding;

    auto programWidths = [&] {
      if (const TFontTrueTypeRasterizer* tt = TrueTypeOf(info)) tt->GetWidths(widthNames, info.Widths);
      else if (const TInstalledCFFRasterizer* cff = InstalledCFFOf(info)) cff->GetWidths(widthNames, info.Widths);
    };
    if (standard > 0) {
      info.Widths = GetStandardWidths(standard, widthNames);
      ApplyStandardNotdefWidth(standard, widthNames, info.Widths);
      if (standard == 14) programWidths();
    } else {
      programWidths();
    }
    if (subtype == "CIDFontType0" || subtype == "CIDFontType2") {
      info.CIDDefWidth = RoundedNumber(dict, "DW", 1000);
      if (TPDFArray* w = AsArray(dict->FindValueByKeyName("W", true))) info.CIDWidths = DecodeCIDWidths(w);
      // A CID-keyed program maps CIDs itself; a program picked by glyph index takes the map.
      const auto* byIndex = dynamic_cast<const TType1FontRenderer*>(info.Rasterizer.get());
      if (subtype == "CIDFontType2" || (byIndex && byIndex->GlyphsByIndex()))
        if (TPDFStream* map = AsStream(dict->FindValueByKeyName("CIDToGIDMap", true))) {
          try {
            info.CIDToGIDMap = map->Unfilter();
          } catch (const std::exception& e) {
            ShowError(std::string("CIDToGIDMap not read: ") + e.what());
          }
        }
    } else if (TPDFObject* fc = dict->FindValueByKeyName("FirstChar", true); IsNumeric(fc)) {
      info.FirstChar = RoundToInt(fc->NumValue());
      if (TPDFObject* lc = dict->FindValueByKeyName("LastChar", true); IsNumeric(lc)) {
        info.LastChar = std::min(RoundToInt(lc->NumValue()), 255);
        float scale = 1;
        if (subtype == "Type3") {
          TPDFArray* m = AsArray(dict->FindValueByKeyName("FontMatrix", true));
          TPDFObject* a = m && m->ItemCount() == 6 ? Dereference(m->GetArrayItem(0)) : nullptr;
          // Glyphs of a font without a usable matrix are drawn through the identity.
          scale = IsNumeric(a) ? a->NumValue() * 1000 : 1000;
        }
        if (TPDFArray* widths = AsArray(dict->FindValueByKeyName("Widths", true))) {
          // Codes that the array does not cover advance by the descriptor's missing width.
          if (subtype != "Type3") {
            TPDFDictionary* desc = AsDictionary(dict->FindValueByKeyName("FontDescriptor", true));
            TPDFObject* mw = desc ? desc->FindValueByKeyName("MissingWidth", true) : nullptr;
            info.Widths.fill(IsNumeric(mw) ? mw->NumValue() : 0.0f);
          }
          for (int64_t i = 0; int64_t(info.FirstChar) + i <= info.LastChar && i < widths->ItemCount(); ++i) {
            const int64_t code = info.FirstChar + i;
            if (code < 0 || code > 255) continue;
            // A width may be an indirect number.
            TPDFObject* item = Dereference(widths->GetArrayItem(static_cast<int32_t>(i)));
            info.Widths[static_cast<size_t>(code)] = IsNumeric(item) ? item->NumValue() * scale : 0;
            arrayWidths[size_t(code)] = info.Widths[size_t(code)] > 0;
          }
        }
      }
    }
  }

  // An installed face drawn for a font that no standard font stands for takes the widths the
  // document gives its glyphs.
  if (arrayWidths.any() && !cidFlag && stdIndex == 0 && IsInstalledSubstitute(info))
    info.Rasterizer->StretchTo(info.Widths, arrayWidths);

  TPDFFont* font = nullptr;
  if (subtype != "Type0" || Generic) {
    auto f = std::make_unique<TPDFFont>();
    f->FObjNum = IsReference(FontObj) ? FontObj->RefObjNum() : 0;
    f->FWidths = info.Widths;
    f->FMappings = MapGlyphNamesToWinAnsi(info.Encoding);
    f->FFontName = info.FontName;
    f->FRasterizer = std::move(info.Rasterizer);
    f->FEncoding = info.Encoding;
    f->FAscent = info.Ascent;
    f->FDescent = info.Descent;
    f->FFirstChar = info.FirstChar;
    f->FLastChar = info.LastChar;
    f->FCIDWidths = std::move(info.CIDWidths);
    f->FCIDDefWidth = static_cast<float>(info.CIDDefWidth);
    f->FCIDToGIDMap = std::move(info.CIDToGIDMap);
    f->FCIDFont = info.CIDFont;
    font = f.get();
    FFonts.push_back(std::move(f));
  } else {
    if (FFonts.size() == before) return;
    font = FFonts.back().get();
    font->FIsComposite = true;
    cidFlag = true;
  }

  if (cidFlag && dict) {
    if (info.EncodingName == "Predefined") font->FUnicode = true;
    TPDFObject* tu = dict->FindValueByKeyName("ToUnicode", true);
    bool fourDigits = false;
    if (TPDFStream* s = AsStream(tu)) {
      try {
        font->FDisplayCS2 = ParseToUnicodeCMap(s->Unfilter(), fourDigits);
      } catch (const std::exception& e) {
        ShowError(std::string("ToUnicode not read: ") + e.what());
      }
    }
    font->FDisplayCS = ApplyCMapToDisplay(font->FDisplayCS2);
    if (!font->FUnicode && tu && fourDigits) font->FUnicode = true;
    // An embedded CMap: 2-byte codes when its code space says so, and its code-to-CID ranges.
    if (TPDFStream* cmap = AsStream(dict->FindValueByKeyName("Encoding", true))) {
      try {
        const AnsiString& text = cmap->Unfilter();
        bool twoBytes = false;
        ParseToUnicodeCMap(text, twoBytes);
        if (twoBytes) font->FUnicode = true;
        // Its code space decides over the digits of the ToUnicode destinations.
        else if (OneByteCodeSpace(text)) font->FUnicode = false;
        // A code space of one-byte and longer codes: those bytes are whole codes among 2-byte ones.
        if (const std::bitset<256> ones = OneByteCodes(text); ones.any() && !OneByteCodeSpace(text)) {
          font->FUnicode = true;
          font->FOneByteCodes = ones;
        }
        TPDFCMap oneByte;
        font->FCodeToCID = ParseCIDRanges(text, font->FOneByteCodes.any() ? &oneByte : nullptr);
        if (font->FOneByteCodes.any()) {
          if (TPDFStream* s = AsStream(tu)) {
            bool digits = false;
            font->FDisplayCS2 = ParseToUnicodeCMap(s->Unfilter(), digits, &font->FOneByteDisplay);
          }
          const TCodeIndex index = CoveringRangeIndex(oneByte, 256);
          for (uint32_t c = 0; c < 256; ++c) {
            const TPDFCMapEntry* r = index[c] ? &oneByte[size_t(index[c] - 1)] : nullptr;
            const bool identity = oneByte.empty() && font->FCodeToCID.empty();
            font->FOneByteCIDs[c] = uint16_t(r ? r->ResultCode + (c - r->StartCode) : identity ? c : 0);
          }
        }
      } catch (const std::exception& e) {
        ShowError(std::string("Encoding CMap not read: ") + e.what());
      }
    }
    if (differences) ApplyDifferencesToDisplay(differences, font->FDisplayCS);
    font->FMappings = font->FDisplayCS;
  } else {
    font->FDisplayCS = MapGlyphNamesToWinAnsi(font->FEncoding);
    // Type 3 glyph names beyond WinAnsi give their Unicode text; names without a value are often
    // private ("square", "g12"), and such a glyph reads as its code.
    TPDFCMap nameText;
    if (subtype == "Type3")
      for (size_t c = 0; c < 256; ++c) {
        if (!font->FDisplayCS[c].empty() || font->FEncoding[c].empty()) continue;
        if (std::u16string text = GlyphNameText(font->FEncoding[c]); !text.empty()) {
          const char16_t last = text.back();
          text.pop_back();
          nameText.push_back(TPDFCMapEntry{uint16_t(c), uint16_t(c), uint16_t(last), std::move(text)});
        } else if (c >= 32) {
          font->FDisplayCS[c] = AnsiString(1, static_cast<char>(c));
        }
      }
    // Capture prefers the ToUnicode ranges of a simple font over the text of its glyph names.
    if (TPDFStream* s = dict ? AsStream(dict->FindValueByKeyName("ToUnicode", true)) : nullptr) {
      try {
        bool fourDigits = false;
        font->FDisplayCS2 = ParseToUnicodeCMap(s->Unfilter(), fourDigits);
      } catch (const std::exception& e) {
        ShowError(std::string("ToUnicode not read: ") + e.what());
      }
    }
    // After the ToUnicode ranges, so that those cover a code first.
    font->FDisplayCS2.insert(font->FDisplayCS2.end(), nameText.begin(), nameText.end());
    if (subtype == "Type3") {
      font->FType3 = true;
      font->FEmScale =
          Type3EmScale(font->FWidths, font->FEncoding, dynamic_cast<TFontType3Rasterizer*>(font->FRasterizer.get()));
    }
  }
  bool allEmpty = true;
  for (const AnsiString& d : font->FDisplayCS) allEmpty = allEmpty && d.empty();
  if (allEmpty)
    for (size_t c = 0; c < 256; ++c) font->FDisplayCS[c] = AnsiString(1, static_cast<char>(c));
}

}  // namespace vx
