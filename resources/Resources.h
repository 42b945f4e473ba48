// The resources built into the library: read-only bytes that live as long as the process.
#pragma once

#include <string_view>

namespace vx {

// The glyph-name table: 58 three-byte bucket offsets for the initials 'A'..'z', then the entries
// (length byte, name, 2-byte little-endian Unicode value) sorted by name. 62,992 bytes.
std::string_view GlyphNameTableResource();
// The Dingbats font: a TrueType program whose (3,0) cmap maps 0xF000 + each ZapfDingbats code.
std::string_view DingbatsFontResource();

}  // namespace vx
