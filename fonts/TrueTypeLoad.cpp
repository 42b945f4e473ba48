// TrueType programs: the offset table, the table directory and the metric and name tables.
#include <algorithm>

#include "fonts/FontTables.h"
#include "fonts/uFontType2.h"

namespace vx {

namespace {

// S must have at least four characters; further ones are ignored.
constexpr TFontTag Tag(const char* S) {
  return {uint8_t(S[0]), uint8_t(S[1]), uint8_t(S[2]), uint8_t(S[3])};
}

// Accepts version 1.0, "true" and "typ1"; other signatures, such as "OTTO" for CFF outlines, make
// the load fail.
bool Accepted(const TFontTag& T) { return T == TFontTag{0, 1, 0, 0} || T == Tag("true") || T == Tag("typ1"); }

// unitsPerEm outside this range is taken as damage.
constexpr uint16_t kMinUnitsPerEm = 16, kMaxUnitsPerEm = 16384, kDefaultUnitsPerEm = 2048;

}  // namespace

// Runs before each load and after a failed one, so no view outlives the bytes FKeep holds.
// FPostIndex has to go as well, because HasPostName rebuilds it only when it is empty.
void TFontTrueTypeParser::Clear() {
  FKeep.reset();
  FData = {};
  FglyfData = {};
  FOffsetTable = {};
  FheadTable = {};
  FmaxpTable = {};
  FGlyphOffsets.clear();
  FGlyphEnds.clear();
  FpostTable = {};
  FcmapTable = {};
  FhheaTable = {};
  FhmtxTable = {};
  FPostIndex.clear();
}

// Reads the offset table and the directory entries. Returns false for an unaccepted version, an
// empty collection or a first font that starts past the data.
bool TFontTrueTypeParser::ReadDirectory(TFontReader& R) {
  R.Read(FOffsetTable.snftVersion);
  if (FOffsetTable.snftVersion == Tag("ttcf")) {
    // A collection: only its first font is read.
    R.Skip(4);  // version
    const uint32_t count = R.ReadULong();
    const uint32_t first = R.ReadULong();
    if (count == 0 || first >= static_cast<uint64_t>(R.Size())) return false;
    // Only the reader moves. Table offsets in a collection count from the start of the file, so
    // TableData can apply them to FData unchanged.
    R.SetPosition(first);
    R.Read(FOffsetTable.snftVersion);
  }
  if (!Accepted(FOffsetTable.snftVersion)) return false;
  FOffsetTable.numTables = R.ReadUShort();
  FOffsetTable.searchRange = R.ReadUShort();
  FOffsetTable.entrySelector = R.ReadUShort();
  FOffsetTable.rangeShift = R.ReadUShort();
  // An entry takes 16 bytes, and a declared count beyond the data is cut: with 40 bytes left, two
  // entries are read. FOffsetTable.numTables keeps the declared number.
  const int64_t n = std::min<int64_t>(FOffsetTable.numTables, R.Remaining() / 16);
  FOffsetTable.directoryTable.resize(static_cast<size_t>(n));
  for (TFontTrueTypeDirectoryEntry& e : FOffsetTable.directoryTable) {
    R.Read(e.tag);
    e.checkSum = R.ReadULong();
    e.offset = R.ReadULong();
    e.length = R.ReadULong();
  }
  return true;
}

// Finds a table by its tag; the first entry wins if a tag occurs twice. A missing table gives a
// view with null data, while a present but empty one points into FData, and LoadFromView tells
// them apart by that.
std::string_view TFontTrueTypeParser::TableData(const char* TagText) const {
  const TFontTag t = Tag(TagText);
  for (const TFontTrueTypeDirectoryEntry& e : FOffsetTable.directoryTable) {
    if (!(e.tag == t)) continue;
    if (e.offset > FData.size()) {
      ShowError("Font table cannot be located: " + t.AsString());
      return {};
    }
    // A table that runs past the data is read up to the end of the data.
    return FData.substr(e.offset, std::min<uint64_t>(e.length, FData.size() - e.offset));
  }
  return {};
}

bool TFontTrueTypeParser::LoadFromString(std::string Source) {
  // The string moves to its final place before the view is taken. A view of Source could dangle,
  // since a short string keeps its characters inside the object.
  auto owned = std::make_shared<const std::string>(std::move(Source));
  const std::string_view view = *owned;
  // Moving the shared pointer leaves the string where it is, so view stays valid.
  return LoadFromView(view, std::move(owned));
}

// Source is not copied: FData and FglyfData point into it, and Keep is held to keep its bytes
// alive. Returns true only when maxp gives at least one glyph; with none, the tables already read
// stay in place.
bool TFontTrueTypeParser::LoadFromView(std::string_view Source, std::shared_ptr<const void> Keep) {
  Clear();
  FKeep = std::move(Keep);
  FData = Source;
  try {
    TFontReader r(FData);
    if (r.Empty() || !ReadDirectory(r)) {
      Clear();
      return false;
    }
    // Runs a reader only for a table that is present, so the fields of a missing one keep their
    // defaults.
    auto run = [&](const char* tag, void (TFontTrueTypeParser::*reader)(TFontReader&)) {
      std::string_view t = TableData(tag);
      if (t.data()) {
        TFontReader tr(t);
        (this->*reader)(tr);
      }
    };
    // The order matters: loca needs the offset format from head and the glyph count from maxp,
    // post needs that count too, hhea and hmtx scale by the unitsPerEm of head, and hmtx needs the
    // metric count from hhea.
    run("head", &TFontTrueTypeParser::Readhead);
    run("maxp", &TFontTrueTypeParser::Readmaxp);
    run("loca", &TFontTrueTypeParser::Readloca);
    // Only the view is kept here; GetGlyphData decodes a glyph when it is asked for.
    FglyfData = TableData("glyf");
    run("post", &TFontTrueTypeParser::Readpost);
    // Readcmap takes the whole table rather than a reader, because its subtable offsets count from
    // the table's start.
    if (std::string_view t = TableData("cmap"); t.data()) Readcmap(t);
    run("hhea", &TFontTrueTypeParser::Readhhea);
    run("hmtx", &TFontTrueTypeParser::Readhmtx);
  } catch (const std::exception& e) {
    ShowError(e.what());
    Clear();
    return false;
  }
  return FmaxpTable.numGlyphs > 0;
}

// Loads from the stream's current position to its end, not from the beginning.
bool TFontTrueTypeParser::LoadFromStream(TStream& Stream) {
  const int64_t left = Stream.Size() - Stream.Position();
  std::string data(static_cast<size_t>(std::max<int64_t>(left, 0)), '\0');
  // Keeps just the bytes that were delivered; a negative result counts as none.
  data.resize(static_cast<size_t>(std::max<int64_t>(Stream.Read(data.data(), int64_t(data.size())), 0)));
  return LoadFromString(std::move(data));
}

void TFontTrueTypeParser::Readhead(TFontReader& R) {
  TFontTrueTypeheadTable& h = FheadTable;
  R.Read(h.version);
  R.Read(h.fontRevision);
  h.checkSumAdjustment = R.ReadULong();
  h.magicNumber = R.ReadULong();
  h.flags = R.ReadUShort();
  h.unitsPerEm = R.ReadUShort();
  // Later code divides by this value, so zero must not get through.
  if (h.unitsPerEm < kMinUnitsPerEm || h.unitsPerEm > kMaxUnitsPerEm) {
    ShowError("TFontTrueTypeParser: invalid unitsPerEm " + std::to_string(h.unitsPerEm) + ", taken as 2048");
    h.unitsPerEm = kDefaultUnitsPerEm;
  }
  if (R.Remaining() >= 16) {
    R.Read(h.created);
    R.Read(h.modified);
  } else {
    // The dates are passed over when fewer than 16 bytes remain.
    R.Skip(16);
  }
  h.xMin = R.ReadShort();
  h.yMin = R.ReadShort();
  h.xMax = R.ReadShort();
  h.yMax = R.ReadShort();
  h.macStyle = R.ReadUShort();
  h.lowestRecPPEM = R.ReadUShort();
  h.fontDirectionHint = R.ReadShort();
  h.indexToLocFormat = R.ReadShort();
  h.glyphDataFormat = R.ReadShort();
}

void TFontTrueTypeParser::Readmaxp(TFontReader& R) {
  TFontTrueTypemaxpTable& m = FmaxpTable;
  R.Read(m.version);
  m.numGlyphs = R.ReadUShort();
  // Version 0.5 ends after numGlyphs; the limits below exist only from 1.0 on.
  if (m.version.Integer != 1) return;
  // The list follows the order of the fields in the table, so it must not be rearranged.
  for (uint16_t* f : {&m.maxPoints, &m.maxContours, &m.maxCompositePoints, &m.maxCompositeContours, &m.maxZones,
                      &m.maxTwilightPoints, &m.maxStorage, &m.maxFunctionDefs, &m.maxInstructionDefs,
                      &m.maxStackElements, &m.maxSizeOfInstructions, &m.maxComponentElements,
                      &m.maxComponentDepth})
    *f = R.ReadUShort();
}

void TFontTrueTypeParser::Readloca(TFontReader& R) {
  // numGlyphs + 1 offsets, as many as the table holds: glyphs past them are empty. A damaged
  // head's format other than 0 reads as the long form.
  const bool shortForm = FheadTable.indexToLocFormat == 0;
  // The short form stores half of each offset in two bytes, hence the doubling below. Three glyphs
  // need four offsets, the last one marking the end of the third glyph.
  FGlyphOffsets.resize(std::min(size_t(FmaxpTable.numGlyphs) + 1, size_t(R.Remaining()) / (shortForm ? 2 : 4)));
  for (uint32_t& offset : FGlyphOffsets) offset = shortForm ? uint32_t(R.ReadUShort()) * 2 : R.ReadULong();
  // Glyphs stored out of order: each one's data runs to the next offset above its start.
  FGlyphEnds.clear();
  // With ascending offsets FGlyphEnds stays empty, which tells GlyphBytes to use the next offset
  // as the end.
  if (std::is_sorted(FGlyphOffsets.begin(), FGlyphOffsets.end())) return;
  // A copy is sorted, because FGlyphOffsets must stay indexed by glyph.
  std::vector<uint32_t> starts = FGlyphOffsets;
  std::sort(starts.begin(), starts.end());
  // Fewer than two offsets always count as sorted, so the size here is at least 2 and the
  // subtraction cannot wrap.
  FGlyphEnds.resize(FGlyphOffsets.size() - 1);
  for (size_t i = 0; i + 1 < FGlyphOffsets.size(); ++i) {
    const uint32_t a = FGlyphOffsets[i];
    const auto next = std::upper_bound(starts.begin(), starts.end(), a);
    // Equal neighbours still mean an empty glyph. Offsets 0, 300, 100, 400 give the ends 100, 400
    // and 300. A start with nothing above it gets UINT32_MAX, which GlyphBytes cuts to the end of
    // glyf.
    FGlyphEnds[i] = a == FGlyphOffsets[i + 1] ? a : next == starts.end() ? UINT32_MAX : *next;
  }
}

// Builds glyphNames in glyph order from table versions 1, 2 and 2.5; other versions leave it
// empty. The glyph count from maxp limits the names, so maxp must be read first.
void TFontTrueTypeParser::Readpost(TFontReader& R) {
  const uint16_t numGlyphs = FmaxpTable.numGlyphs;
  if (numGlyphs == 0) return;
  TFontTrueTypepostTable& p = FpostTable;
  R.Read(p.version);
  R.Read(p.italicAngle);
  p.underlinePosition = R.ReadShort();
  p.underlineThickness = R.ReadShort();
  for (uint32_t* f : {&p.isFixedPitch, &p.minMemType42, &p.maxMemType42, &p.minMemType1, &p.maxMemType1})
    *f = R.ReadULong();
  const FIXED v = p.version;
  if (v.Integer == 1 && v.Fraction == 0) {
    // Version 1 has no names of its own: its glyphs follow the standard Macintosh order.
    for (int i = 0; i < std::min<int>(numGlyphs, 258); ++i) p.glyphNames.emplace_back(MacintoshGlyphNames[i]);
  } else if (v.Integer == 2 && v.Fraction == 0) {
    // Glyphs past the indexes the table holds have no name.
    const int64_t declared = R.ReadUShort();
    // The smallest of the declared count, the font's glyph count and the number of two-byte
    // indexes left in the data.
    p.numberOfGlyphs = static_cast<uint16_t>(std::min<int64_t>({declared, numGlyphs, R.Remaining() / 2}));
    p.glyphNameIndex.resize(p.numberOfGlyphs);
    int m = -1;
    for (uint16_t& index : p.glyphNameIndex) {
      index = R.ReadUShort();
      // Finds the highest index in use, leaving out those from 32768 up, which are given the first
      // standard name below.
      if (index < 32768) m = std::max<int>(m, index);
    }
    // The names after the standard 258; a string that runs past the data ends them.
    std::vector<std::string_view> extra;
    // Index 258 is the first stored name, so a highest index of 259 calls for two. With standard
    // names alone m is at most 257 and nothing is read.
    for (int k = 0; k < m - 257 && R.Remaining() > 0; ++k) {
      const uint8_t n = R.ReadByte();
      if (n > R.Remaining()) break;
      extra.push_back(R.ReadView(n));
    }
    p.glyphNames.reserve(p.numberOfGlyphs);
    // Every index adds one name, even an empty one, so positions in glyphNames stay equal to glyph
    // numbers.
    for (uint16_t index : p.glyphNameIndex) {
      if (index < 258)
        p.glyphNames.emplace_back(MacintoshGlyphNames[index]);
      else if (index >= 32768)
        p.glyphNames.emplace_back(MacintoshGlyphNames[0]);
      else
        p.glyphNames.emplace_back(size_t(index - 258) < extra.size() ? extra[index - 258] : std::string_view());
    }
  } else if (v.Integer == 2 && v.Fraction == 0x5000) {
    const int64_t declared = R.ReadUShort();
    p.numberOfGlyphs = static_cast<uint16_t>(std::min<int64_t>({declared, numGlyphs, R.Remaining()}));
    for (int i = 0; i < p.numberOfGlyphs; ++i) {
      // Version 2.5 stores a signed distance from the glyph's own number: glyph 40 with -3 takes
      // standard name 37. A negative sum wraps to a large value and falls back to name 0.
      const uint16_t index = static_cast<uint16_t>(i + R.ReadChar());
      p.glyphNames.emplace_back(MacintoshGlyphNames[index < 258 ? index : 0]);
    }
  }
}

void TFontTrueTypeParser::Readhhea(TFontReader& R) {
  TFontTrueTypehheaTable& h = FhheaTable;
  const int32_t upem = FheadTable.unitsPerEm;
  // Converts font units to thousandths of an em, rounding toward zero: 1536 at 2048 units per em
  // gives 750.
  auto scaled = [&](int32_t v) { return v * 1000 / upem; };
  R.Read(h.version);
  h.Ascender = scaled(R.ReadShort());
  h.Descender = scaled(R.ReadShort());
  h.LineGap = scaled(R.ReadShort());
  h.advanceWidthMax = static_cast<uint32_t>(scaled(R.ReadUShort()));
  h.minLeftSideBearing = scaled(R.ReadShort());
  h.minRightSideBearing = scaled(R.ReadShort());
  h.xMaxExtent = scaled(R.ReadShort());
  h.caretSlopeRise = R.ReadShort();
  h.caretSlopeRun = R.ReadShort();
  h.caretOffset = R.ReadShort();
  // Four reserved words and the metric data format lie between the caret fields and the metric
  // count.
  R.Skip(10);
  h.numberOfHMetrics = R.ReadUShort();
}

void TFontTrueTypeParser::Readhmtx(TFontReader& R) {
  // The metrics whose advance the table holds: glyphs past them take the last one (GetWidth).
  const size_t n = std::min<size_t>(FhheaTable.numberOfHMetrics, size_t(R.Remaining() + 2) / 4);
  const int32_t upem = FheadTable.unitsPerEm;
  FhmtxTable.Widths.resize(n);
  FhmtxTable.lsb.resize(n);
  for (size_t i = 0; i < n; ++i) {
    // Advances are stored in thousandths of an em, while the side bearing below stays in font
    // units.
    FhmtxTable.Widths[i] = static_cast<uint16_t>(int32_t(R.ReadUShort()) * 1000 / upem);
    FhmtxTable.lsb[i] = R.ReadShort();
  }
}

// Gives the position of the first matching record, for use with Getcmap, or -1 when there is none.
int TFontTrueTypeParser::Findcmap(uint16_t PlatformID, uint16_t EncodingID) const {
  const auto& recs = FcmapTable.encodingRecords;
  for (size_t i = 0; i < recs.size(); ++i)
    if (recs[i].platformID == PlatformID && recs[i].encodingID == EncodingID) return static_cast<int>(i);
  return -1;
}

// An index out of range, the -1 of Findcmap included, gives a shared empty record, so the
// reference is valid either way. A reference into the records holds only until the next load or
// Clear.
const TFontTrueTypeEncodingRecord& TFontTrueTypeParser::Getcmap(int Index) const {
  static const TFontTrueTypeEncodingRecord empty;
  const auto& recs = FcmapTable.encodingRecords;
  return Index >= 0 && size_t(Index) < recs.size() ? recs[size_t(Index)] : empty;
}

// Gives the glyph number for a name, or -1. The index is built on the first call that finds names,
// so this const method can change FPostIndex.
int TFontTrueTypeParser::HasPostName(std::string_view CharName) const {
  if (FPostIndex.empty() && !FpostTable.glyphNames.empty()) {
    FPostIndex.reserve(FpostTable.glyphNames.size());
    for (size_t i = 0; i < FpostTable.glyphNames.size(); ++i)
      FPostIndex.emplace(FpostTable.glyphNames[i], static_cast<int>(i));  // the first name wins
  }
  auto it = FPostIndex.find(CharName);
  return it == FPostIndex.end() ? -1 : it->second;
}

// Widths are in thousandths of an em. Without metrics, or for a negative index, 750 is returned;
// with three widths stored, glyph 10 takes the third, as fonts of equal advances store them only
// once.
int TFontTrueTypeParser::GetWidth(int Index) const {
  const auto& w = FhmtxTable.Widths;
  if (w.empty() || Index < 0) return 750;
  return w[std::min(size_t(Index), w.size() - 1)];
}

}  // namespace vx
