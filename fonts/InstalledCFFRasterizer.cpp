/*
 * Draws text with the glyphs of an installed CFF face, picked by name. Load parses the program and
 * reads its advances from the OpenType tables; until it has succeeded, Render and GetWidths do
 * nothing. Render turns a character into a glyph name through DrawnName, fetches the shape for
 * that name and keeps it per code, so a repeated code skips the name search. The advances serve
 * twice: as widths for the codes, and as the measure for stretching a drawn glyph sideways.
 */
#include "fonts/InstalledCFFRasterizer.h"

#include <cmath>

#include "fonts/uFontType2.h"
#include "render/GenericShape.h"

namespace vx {

namespace {

// The Unicode value a glyph name stands for: the glyph list's, or a "uniXXXX" / "uXXXX[XX]"
// name's; -1 for none.
int32_t NameUnicode(std::string_view Name) {
  const int32_t u = GlyphNameToUnicode(Name);
  if (u >= 0) return u;
  std::string_view hex;
  // The "uni" form has to be tested first: "uni0041" also starts with "u" and has seven
  // characters, and its "n" would fail as a hex digit.
  if (Name.size() == 7 && Name.substr(0, 3) == "uni") hex = Name.substr(3);
  else if (Name.size() >= 5 && Name.size() <= 7 && Name[0] == 'u') hex = Name.substr(1);
  else return -1;
  int32_t v = 0;
  for (char c : hex) {
    const int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
    if (d < 0) return -1;
    v = v * 16 + d;
  }
  return v;
}

}  // namespace

std::vector<uint16_t> OpenTypeAdvances(std::string_view Data) {
  TFontReader r(Data);
  if (r.Size() < 12) return {};
  r.SetPosition(4);
  const uint16_t tables = r.ReadUShort();
  std::string_view head, hhea, hmtx;
  r.SetPosition(12);
  for (uint16_t t = 0; t < tables && r.Remaining() >= 16; ++t) {
    const std::string_view tag = r.ReadView(4);
    r.Skip(4);
    const uint32_t offset = r.ReadULong(), length = r.ReadULong();
    // The offset is tested first so that the subtraction cannot wrap. A table that runs past the
    // data is skipped and the rest are still read.
    if (offset > Data.size() || length > Data.size() - offset) continue;
    const std::string_view table = Data.substr(offset, length);
    if (tag == "head") head = table;
    else if (tag == "hhea") hhea = table;
    else if (tag == "hmtx") hmtx = table;
  }
  if (head.size() < 20 || hhea.size() < 36) return {};
  TFontReader h(head);
  h.SetPosition(18);
  const uint16_t unitsPerEm = h.ReadUShort();
  TFontReader hh(hhea);
  hh.SetPosition(34);
  // A count larger than the table is cut to its 4-byte records: 500 claimed over 1200 bytes gives
  // 300.
  const size_t metrics = std::min<size_t>(hh.ReadUShort(), hmtx.size() / 4);
  if (unitsPerEm < 16 || unitsPerEm > 16384 || metrics == 0) return {};
  std::vector<uint16_t> out(metrics);
  TFontReader m(hmtx);
  for (size_t i = 0; i < metrics; ++i) {
    // An advance of 1229 at 2048 units per em gives 600.1, stored as 600.
    out[i] = static_cast<uint16_t>(std::lround(m.ReadUShort() * 1000.0 / unitsPerEm));
    m.Skip(2);
  }
  return out;
}

bool TInstalledCFFRasterizer::Load(std::string_view Data, std::shared_ptr<const void> Keep) {
  if (Data.empty()) return false;
  auto parser = std::make_unique<TFontType1CFFParser>();
  const std::string_view bytes = Data;
  if (!parser->LoadFromView(bytes, std::move(Keep))) return false;
  // Empty advances are no failure: a bare CFF program has none, and its widths and shapes are then
  // left unadjusted.
  FAdvances = OpenTypeAdvances(bytes);
  FProgram.SetParser(std::move(parser));
  FCodeShapes.fill({});
  return true;
}

void TInstalledCFFRasterizer::GetWidths(const TFontCharsetNames& CharSet, TFontCharsetWidths& Widths) const {
  if (FAdvances.empty() || !FProgram.Parser()) return;
  for (size_t code = 0; code < 256; ++code) {
    if (CharSet[code].empty()) continue;
    const int g = FProgram.Parser()->FindFontCharIndex(CharSet[code]);
    // Glyphs past the last metric share its advance.
    if (g >= 0) Widths[code] = FAdvances[std::min(size_t(g), FAdvances.size() - 1)];
  }
}

std::string_view TInstalledCFFRasterizer::DrawnName(const TFontCharInfo& FontChar) {
  const TFontType1Parser* p = FProgram.Parser();
  std::string_view name = FontChar.Name;
  if (!p) return name;
  if (FontChar.Composite) {
    if (FontChar.CompositeID >= 0 && size_t(FontChar.CompositeID) < p->Chars().size())
      return p->Chars()[size_t(FontChar.CompositeID)].CharName;
    return name;
  }
  if (FSymbolic && FontChar.HasCID && FontChar.CID >= 0 && FontChar.CID < 256) name = FCodeNames[size_t(FontChar.CID)];
  if (p->FindFontCharIndex(name) >= 0) return name;
  // A synonym search: if the program lacks "uni0041" but has "A", and the glyph list gives "A" the
  // value 0x0041, "A" is drawn.
  if (const int32_t u = NameUnicode(name); u >= 0) {
    // The flag, not an empty map, marks the scan as done, so a program without Unicode names is
    // scanned once. For duplicate values the first glyph stays.
    if (!FByUnicodeBuilt) {
      FByUnicodeBuilt = true;
      for (const TFontChar& c : p->Chars())
        if (const int32_t v = NameUnicode(c.CharName); v >= 0) FByUnicode.emplace(v, c.CharName);
    }
    if (const auto it = FByUnicode.find(u); it != FByUnicode.end()) return it->second;
  }
  // Last resort: the glyph the program's own encoding gives the code.
  if (FontChar.CID >= 0 && FontChar.CID < 256) {
    const std::string_view own = p->Encoding()[size_t(FontChar.CID)];
    if (!own.empty() && p->FindFontCharIndex(own) >= 0) return own;
  }
  return name;
}

void TInstalledCFFRasterizer::Render(TShapeCanvas& Canvas, float RX, float RY, const TPDFMatrix& Mat,
                                     const TFontCharInfo& FontChar) {
  if (!FProgram.Parser()) return;
  const TGenericShape* shape = nullptr;
  float stretch = 1;
  // The name drawn for a code is worked out once while the code keeps its name.
  if (!FontChar.Composite && FontChar.CID >= 0 && FontChar.CID < 256) {
    TCodeShape& c = FCodeShapes[size_t(FontChar.CID)];
    // Name and HasCID both steer DrawnName, so a change in either makes the entry stale. The
    // setters clear the entries because the symbolic flag and code names steer it too.
    if (c.Shape == nullptr || c.HasCID != FontChar.HasCID || c.Name != FontChar.Name) {
      const std::string_view name = DrawnName(FontChar);
      // Assigning the whole entry also puts Stretch back to 1, so no factor survives from the
      // previous glyph.
      c = {FontChar.Name, FontChar.HasCID, &FProgram.GetShape(name)};
      if (Stretches() && !FAdvances.empty())
        if (const int g = FProgram.Parser()->FindFontCharIndex(name); g >= 0)
          c.Stretch = StretchOf(FontChar.CID, FAdvances[std::min(size_t(g), FAdvances.size() - 1)]);
    }
    shape = c.Shape;
    stretch = c.Stretch;
  } else {
    shape = &FProgram.GetShape(DrawnName(FontChar));
  }
  const TPDFMatrix m = FProgram.GlyphMatrix(RX, RY, Mat);
  shape->Draw(Canvas, stretch == 1 ? m : MultiplyMatrix(MakeMatrix(stretch, 0, 0, 1, 0, 0), m));
}

}  // namespace vx
