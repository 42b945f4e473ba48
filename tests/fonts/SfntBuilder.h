// Builds small sfnt font programs for the TrueType tests: big-endian writers and a table directory.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace vxtest {

struct Be {
  std::string s;
  Be& u8(int v) { s += char(v & 0xFF); return *this; }
  Be& u16(int v) { return u8(v >> 8).u8(v); }
  Be& u32(uint32_t v) { return u16(int(v >> 16)).u16(int(v & 0xFFFF)); }
  Be& tag(const char* t) { s.append(t, 4); return *this; }
  Be& raw(const std::string& d) { s += d; return *this; }
};

// Tables by tag, written in tag order after the directory; Version is the sfnt version tag.
inline std::string BuildSfnt(const std::map<std::string, std::string>& Tables, uint32_t Version = 0x00010000) {
  Be out;
  out.u32(Version).u16(int(Tables.size())).u16(0).u16(0).u16(0);
  uint32_t offset = 12 + 16 * uint32_t(Tables.size());
  std::string body;
  for (const auto& [tag, data] : Tables) {
    out.tag(tag.c_str()).u32(0).u32(offset).u32(uint32_t(data.size()));
    body += data;
    while (body.size() % 4) body += '\0';
    offset = 12 + 16 * uint32_t(Tables.size()) + uint32_t(body.size());
  }
  return out.s + body;
}

inline std::string HeadTable(int UnitsPerEm, int IndexToLocFormat) {
  Be b;
  b.u32(0x00010000).u32(0x00010000).u32(0).u32(0x5F0F3CF5).u16(0).u16(UnitsPerEm);
  b.u32(0).u32(0).u32(0).u32(0);              // created, modified
  b.u16(0).u16(0).u16(1000).u16(1000);        // bbox
  b.u16(0).u16(8).u16(2).u16(IndexToLocFormat).u16(0);
  return b.s;
}

inline std::string MaxpTable(int NumGlyphs) {
  Be b;
  b.u32(0x00005000).u16(NumGlyphs);
  return b.s;
}

// loca in the short form from byte offsets.
inline std::string ShortLoca(const std::vector<int>& Offsets) {
  Be b;
  for (int o : Offsets) b.u16(o / 2);
  return b.s;
}

// A simple glyph from contours of (x, y, on-curve) points, coordinates as 16-bit deltas.
struct Pt {
  int x, y;
  bool on;
};
inline std::string SimpleGlyph(const std::vector<std::vector<Pt>>& Contours) {
  Be b;
  b.u16(int(Contours.size())).u16(0).u16(0).u16(0).u16(0);
  int end = -1;
  for (const auto& c : Contours) b.u16(end += int(c.size()));
  b.u16(0);  // no instructions
  std::vector<Pt> all;
  for (const auto& c : Contours) all.insert(all.end(), c.begin(), c.end());
  for (const Pt& p : all) b.u8(p.on ? 1 : 0);
  int last = 0;
  for (const Pt& p : all) b.u16(p.x - last), last = p.x;
  last = 0;
  for (const Pt& p : all) b.u16(p.y - last), last = p.y;
  if (b.s.size() % 2) b.u8(0);
  return b.s;
}

// A cmap table holding one (3,1) subtable.
inline std::string Cmap31(const std::string& Subtable) {
  Be b;
  b.u16(0).u16(1).u16(3).u16(1).u32(12).raw(Subtable);
  return b.s;
}

// A font of the given glyph records (glyf data per glyph), head with UnitsPerEm, short loca.
inline std::map<std::string, std::string> GlyphFontTables(const std::vector<std::string>& Glyphs, int UnitsPerEm = 1000) {
  std::string glyf;
  std::vector<int> offsets{0};
  for (const std::string& g : Glyphs) {
    glyf += g;
    if (glyf.size() % 2) glyf += '\0';
    offsets.push_back(int(glyf.size()));
  }
  return {{"head", HeadTable(UnitsPerEm, 0)},
          {"maxp", MaxpTable(int(Glyphs.size()))},
          {"loca", ShortLoca(offsets)},
          {"glyf", glyf}};
}

}  // namespace vxtest
