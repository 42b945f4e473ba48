// Showing, capturing and measuring the strings of text operators with a PDF font.
#include <algorithm>
#include <cmath>

#include "core/CodePage.h"
#include "fonts/uFont.h"
#include "render/GraphicsConfiguration.h"

namespace vx {

namespace {

// One operand of a show operator: a string's bytes, or a displacement.
enum class TItemKind { ikSkip, ikString, ikNumber };

// The first character decides the kind. Bytes and Number are meaningful only when the matching
// kind is returned, and malformed hex or an unparsable number becomes a skipped item, so the rest
// of the operands are still processed.
TItemKind DecodeItem(const AnsiString& Item, AnsiString& Bytes, float& Number) {
  if (Item.empty()) return TItemKind::ikSkip;
  if (Item[0] == '(') {
    // The closing parenthesis is optional: "(ab)" and "(ab" both give n = 2, and a lone "(" gives
    // 0.
    const size_t n = Item.size() >= 2 && Item.back() == ')' ? Item.size() - 2 : Item.size() - 1;
    Bytes = UnescapePDFString(std::string_view(Item).substr(1, n));
    return TItemKind::ikString;
  }
  if (Item[0] == '<') {
    std::string_view hex(Item);
    hex.remove_prefix(1);
    if (!hex.empty() && hex.back() == '>') hex.remove_suffix(1);
    try {
      Bytes = ASCIIHexDecode(hex);
    } catch (const std::exception&) {
      return TItemKind::ikSkip;
    }
    return TItemKind::ikString;
  }
  return PDFTryStrToFloat(Item, Number) ? TItemKind::ikNumber : TItemKind::ikSkip;
}

void ReportUnknownChar(uint32_t Code) {
  std::u16string msg = u"Non Composit Font / Unknown char: ";
  msg.push_back(static_cast<char16_t>(Code));
  msg.push_back(u'.');
  ShowError(msg);
}

// Spacing in glyph space; 0 for a zero text size.
float GlyphSpace(float Value, float TextSize) {
  // The absolute size keeps the sign of the spacing when text is mirrored by a negative size. A
  // value of 0.5 at size 10 becomes 50 units.
  const float s = std::abs(TextSize);
  return s > 0 ? Value * 1000.0f / s : 0.0f;
}

}  // namespace

struct TPDFFont::TWalkSetup {
  TPDFMatrix M;
  float Rise, Tc, Tw;
};

// Prepares one walk over a show operator. The matrix is built from GC.TM as it stands now, so
// callers move TM only after the walk, through MoveTextMatrix.
TPDFFont::TWalkSetup TPDFFont::Setup(TGraphicsConfiguration& GC, const TPDFMatrix& CanvasMat) {
  // Many /W entries: a CID -> entry index replaces the linear search.
  if (FIsComposite && !FCIDWidthIndex.Built() && FCIDWidths.size() > 8) {
    FCIDWidthIndex = TCodeIndex(65536);
    // Filling from the back lets the first of several entries with the same ID win, as the linear
    // search does. Positions are stored plus one so that 0 can mean no entry.
    for (size_t i = FCIDWidths.size(); i-- > 0;)
      if (FCIDWidths[i].ID >= 0 && FCIDWidths[i].ID < 65536) FCIDWidthIndex.Set(uint32_t(FCIDWidths[i].ID), int32_t(i) + 1);
  }
  if (FRasterizer) FRasterizer->FRenderingMode = GC.TextRenderingMode;
  TPDFMatrix m = MultiplyMatrix(MakeMatrix(GC.TextSize * GC.TextScaling / 100.0f, 0, 0, GC.TextSize, 0, 0), GC.TM);
  m = MultiplyMatrix(m, CanvasMat);
  // Widths and offsets are in thousandths of the text size, so the matrix takes glyph space
  // directly and the running advance needs no conversion.
  m = ScaleMatrix(m, 0.001f, 0.001f);
  return {m, GlyphSpace(GC.TextRise, GC.TextSize), GlyphSpace(GC.CharSpacing, GC.TextSize),
          GlyphSpace(GC.WordSpacing, GC.TextSize)};
}

int32_t FindCIDWidth(const TCIDs& CIDs, int32_t CID) {
  for (size_t i = 0; i < CIDs.size(); ++i)
    if (CIDs[i].ID == CID) return static_cast<int32_t>(i);
  return -1;
}

// Once the index is built it is the sole source: a code beyond it goes straight to the default
// width without a linear search.
float TPDFFont::CompositeWidth(uint32_t Code, float Tc) const {
  int32_t i = -1;
  if (Code < FCIDWidthIndex.Size()) i = FCIDWidthIndex[Code] - 1;
  else if (!FCIDWidthIndex.Built()) i = FindCIDWidth(FCIDWidths, static_cast<int32_t>(Code));
  return i >= 0 ? static_cast<float>(FCIDWidths[static_cast<size_t>(i)].Width) + Tc : FCIDDefWidth;
}

// Without a map the code is its own CID; with one, uncovered codes become CID 0. A range starting
// at 0x20 with result 1 turns code 0x25 into 6. The index is built on the first lookup, so later
// changes to FCodeToCID would not be seen.
uint32_t TPDFFont::CIDOfCode(uint32_t Code) const {
  if (FCodeToCID.empty()) return Code;
  if (Code > 0xFFFF) return 0;
  if (!FCodeToCIDIndex.Built()) FCodeToCIDIndex = CoveringRangeIndex(FCodeToCID, 65536);
  const int32_t e = FCodeToCIDIndex[Code];
  if (e == 0) return 0;
  const TPDFCMapEntry& r = FCodeToCID[size_t(e - 1)];
  return uint32_t(r.ResultCode + (Code - r.StartCode)) & 0xFFFF;
}

// No map means that the CID is the glyph number. A map too short for the CID gives -1, which
// DrawText and TextWidth report as an unknown character.
int32_t TPDFFont::GlyphOfCID(uint32_t Code) const {
  if (FCIDToGIDMap.empty()) return static_cast<int32_t>(Code);
  // Two bytes per CID: the entry of Code needs 2 * Code + 2 bytes.
  if (FCIDToGIDMap.size() < size_t(Code) * 2 + 2) return -1;
  const auto* p = reinterpret_cast<const unsigned char*>(FCIDToGIDMap.data()) + size_t(Code) * 2;
  return (p[0] << 8) | p[1];
}

// Maps each code below Size to its range's position plus one, with 0 for uncovered codes. next[c]
// leads to the first unfilled code at or after c, so overlapping ranges do not rescan filled
// stretches. With ranges 10-20 and 15-25, the second starts at find(15) = 21 and fills only 21-25.
TCodeIndex CoveringRangeIndex(const TPDFCMap& Ranges, uint32_t Size) {
  // First covering range wins: each code is filled once, filled codes are skipped.
  TCodeIndex index(Size);
  // The extra element at Size always points to itself, which gives find a stopping place once the
  // last code is filled.
  std::vector<uint32_t> next(Size + 1);
  for (uint32_t i = 0; i <= Size; ++i) next[i] = i;
  auto find = [&next](uint32_t i) {
    uint32_t r = i;
    while (next[r] != r) r = next[r];
    // Points every step of the path straight at the result, keeping later searches short.
    while (next[i] != r) {
      const uint32_t n = next[i];
      next[i] = r;
      i = n;
    }
    return r;
  };
  for (size_t e = 0; e < Ranges.size(); ++e) {
    const TPDFCMapEntry& entry = Ranges[e];
    if (entry.StartCode >= Size) continue;
    const uint32_t last = std::min<uint32_t>(entry.EndCode, Size - 1);
    for (uint32_t c = find(entry.StartCode); c <= last; c = find(c)) {
      index.Set(c, static_cast<int32_t>(e) + 1);
      next[c] = c + 1;
    }
  }
  return index;
}

// Returns false and leaves Text as it was when no range covers the code, so callers can fall back
// to DisplayText. The one-byte and two-byte ranges have separate indexes, each built on first use.
bool TPDFFont::CMapText(uint32_t Code, std::u16string& Text, bool OneByte) {
  const TPDFCMap& ranges = OneByte ? FOneByteDisplay : FDisplayCS2;
  TCodeIndex& index = OneByte ? FOneByteIndex : FCMapIndex;
  // Simple fonts look up one-byte codes only.
  const uint32_t size = FIsComposite && !OneByte ? 65536 : 256;
  if (ranges.empty() || Code >= size) return false;
  if (!index.Built()) index = CoveringRangeIndex(ranges, size);
  const int32_t e = index[Code];
  if (e == 0) return false;
  Text = CMapEntryText(ranges[static_cast<size_t>(e - 1)], static_cast<uint16_t>(Code));
  return true;
}

// Converts all 256 entries on the first call. The vector is not resized here again, so returned
// references survive later calls.
const std::u16string& TPDFFont::DisplayText(uint8_t Code) {
  if (FDisplayText.empty()) {
    FDisplayText.resize(256);
    for (size_t c = 0; c < 256; ++c) FDisplayText[c] = AnsiToUtf16(FDisplayCS[c]);
  }
  return FDisplayText[Code];
}

// Returns the number of bytes used, by which callers advance. One-byte codes are tested first and
// carry their own CID; otherwise 0x12 0x34 forms code 0x1234. A lone trailing byte returns 0,
// which ends the caller's loop. Pos must lie inside Bytes.
size_t TPDFFont::NextCode(std::string_view Bytes, size_t Pos, uint32_t& Code, uint32_t& CID) const {
  const uint8_t first = uint8_t(Bytes[Pos]);
  if (FUnicode && FOneByteCodes[first]) {
    Code = first;
    CID = FOneByteCIDs[first];
    return 1;
  }
  if (!FUnicode) {
    Code = first;
  } else {
    if (Pos + 2 > Bytes.size()) return 0;
    Code = (uint32_t(first) << 8) | uint8_t(Bytes[Pos + 1]);
  }
  CID = CIDOfCode(Code);
  return FUnicode ? 2 : 1;
}

void TPDFFont::MoveTextMatrix(TGraphicsConfiguration& GC, float Advance) const {
  // Horizontal scaling applies to the move as it does to the glyphs.
  const float tx = std::abs(GC.TextSize) * Advance / 1000.0f * GC.TextScaling / 100.0f;
  GC.TM = TranslateMatrix(GC.TM, tx, 0);
}

// The pen position a runs in glyph space across all operands, and the text matrix moves once at
// the end. Without a canvas or rasterizer nothing is painted, yet the advance is still applied.
void TPDFFont::DrawText(TGraphicsConfiguration& GC, TShapeCanvas* Canvas, const TPDFMatrix& CanvasMat,
                        const TAnsiStringStack& Stack) {
  const TWalkSetup s = Setup(GC, CanvasMat);
  float a = 0;
  TFontCharInfo ch;
  AnsiString bytes;
  auto render = [&](float width) {
    if (Canvas && FRasterizer) FRasterizer->Render(*Canvas, a, s.Rise, s.M, ch);
    a += width;
  };
  for (int32_t k = 0; k < Stack.Count; ++k) {
    float n = 0;
    const TItemKind kind = DecodeItem(Stack.Entries[size_t(k)], bytes, n);
    // A positive displacement pulls the following text back: 250 moves it a quarter of the text
    // size.
    if (kind == TItemKind::ikNumber) a -= n;
    if (kind != TItemKind::ikString) continue;
    if (FIsComposite) {
      uint32_t code = 0, cid = 0;
      for (size_t i = 0, length; i < bytes.size() && (length = NextCode(bytes, i, code, cid)) > 0; i += length) {
        const int32_t g = GlyphOfCID(cid);
        if (g < 0) {
          ReportUnknownChar(code);
          // An unknown glyph adds no width; TextWidth leaves it out as well, so the two agree.
          continue;
        }
        ch.Composite = true;
        ch.CompositeID = g;
        ch.Name = std::to_string(g);
        render(CompositeWidth(cid, s.Tc));
      }
    } else {
      for (unsigned char c : bytes) {
        float width = FWidths[c];
        // Word spacing applies to the single-byte code 32 of simple fonts only; the composite
        // branch does not add it.
        if (c == 32 && GC.WordSpacing != 0) width += s.Tw;
        width += s.Tc;
        if (FEncoding[c].empty()) {
          ReportUnknownChar(c);
          continue;
        }
        ch.Name = FEncoding[c];
        ch.HasCID = FCIDFont;
        ch.CID = c;  // also the last resort of a renderer that finds no glyph by name
        render(width);
      }
    }
  }
  MoveTextMatrix(GC, a);
}

void TPDFFont::CaptureText(TGraphicsConfiguration& GC, const TPDFMatrix& CanvasMat, const TAnsiStringStack& Stack,
                           const TCaptureEvent& CaptureEvent) {
  const TWalkSetup s = Setup(GC, CanvasMat);
  // The factor 1000 undoes the 0.001 scaling in Setup, and the length of (c, d) stays the same
  // under rotation. With c = 0, d = 0.012 and FEmScale 1 the size is 12.
  const float textSize = 1000.0f * std::hypot(s.M.c, s.M.d) * FEmScale;
  // A font without ascent and descent whose em is not a thousandth of text space: the same
  // proportions as the builder's substitute for one em.
  float descent = FDescent, height = FAscent - FDescent;
  if (height == 0 && FEmScale != 1) {
    descent = -200 * FEmScale;
    height = 1000 * FEmScale;
  }
  float a = 0, start = 0;
  std::u16string run, text;
  AnsiString bytes;
  // Reports the text gathered from start up to the current a, so it has to run before a moves past
  // a separating space.
  auto emit = [&](bool endsWord = false) {
    CaptureEvent(
        TCaptureRun{s.M, run, GC.FillColor, FFontName, textSize, start, s.Rise + descent, a - start, height, endsWord});
  };
  auto add = [&](float width) {
    // A space closes the run and belongs to neither side: the next run starts after its width. Two
    // spaces in a row therefore emit an empty run.
    if (text == u" ") {
      emit();
      run.clear();
      start = a + width;
    } else {
      run += text;
    }
    a += width;
  };
  for (int32_t k = 0; k < Stack.Count; ++k) {
    float n = 0;
    const TItemKind kind = DecodeItem(Stack.Entries[size_t(k)], bytes, n);
    if (kind == TItemKind::ikNumber) a -= n;
    if (kind != TItemKind::ikString) continue;
    start = a;
    run.clear();
    if (FIsComposite && FUnicode) {
      uint32_t code = 0, cid = 0;
      for (size_t i = 0, length; i < bytes.size() && (length = NextCode(bytes, i, code, cid)) > 0; i += length) {
        // The code's length picks the one-byte or two-byte ranges; if they do not cover it, the
        // low byte's display text stands in.
        if (!CMapText(code, text, length == 1)) text = DisplayText(uint8_t(code & 0xFF));
        add(CompositeWidth(cid, s.Tc));
      }
    } else {
      for (unsigned char c : bytes) {
        float width = FIsComposite ? CompositeWidth(CIDOfCode(c), s.Tc) : FWidths[c];
        if (!FIsComposite) {
          if (c == 32 && GC.WordSpacing != 0) width += s.Tw;
          width += s.Tc;
        }
        // The ToUnicode ranges, whole, where they cover the code; else the code's display text.
        if (!CMapText(c, text)) text = DisplayText(c);
        // Codes without usable text count as spaces and so break the run in add.
        if (text.empty() || (text.size() == 1 && text[0] == 0)) text = u" ";
        if (FType3) ExpandLigatures(text);
        add(width);
        // Here code 32 stands for visible text, so add has kept it in the run and advanced a. The
        // run is closed after it and flagged as ending a word, because no space will do so.
        if (c == 32 && FType3 && text != u" ") {
          emit(true);
          run.clear();
          start = a;
        }
      }
    }
    // Each string ends its own run, so text never joins across operands, even when no displacement
    // lies between them.
    emit();
  }
  MoveTextMatrix(GC, a);
}

// Measures by the same width rules as DrawText but leaves the graphics state unchanged. The text
// size enters only through the spacings; the sum itself is not multiplied by it.
float TPDFFont::TextWidth(const TGraphicsConfiguration& GC, std::string_view Text) {
  const float tc = GlyphSpace(GC.CharSpacing, GC.TextSize), tw = GlyphSpace(GC.WordSpacing, GC.TextSize);
  float w = 0;
  if (FIsComposite && FUnicode) {
    uint32_t code = 0, cid = 0;
    for (size_t i = 0, length; i < Text.size() && (length = NextCode(Text, i, code, cid)) > 0; i += length) {
      if (GlyphOfCID(cid) < 0) ReportUnknownChar(code);
      else w += CompositeWidth(cid, tc);
    }
  } else if (FIsComposite) {
    for (unsigned char c : Text) w += CompositeWidth(CIDOfCode(c), tc);
  } else {
    for (unsigned char c : Text) {
      if (FEncoding[c].empty()) {
        ReportUnknownChar(c);
        continue;
      }
      w += FWidths[c] + (c == 32 && GC.WordSpacing != 0 ? tw : 0) + tc;
    }
  }
  return w / 72.0f;
}

}  // namespace vx
