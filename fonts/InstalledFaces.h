// Installed faces for fonts without an embedded program: the faces a PDF reader is expected to
// use for the standard names, the installed-font choice for other names; each face's bytes are
// mapped once per process and shared by every font drawn with it.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tuple>

#include "fonts/uFont.h"
#include "fonts/uFontType2.h"
#include "platform/FontFileBytes.h"

namespace vx {

class TInstalledFontProvider;

// The family expected to draw a chosen installed font: the URW face of its standard font, or of
// the family a standard name falls back to ("Arial", "Times New Roman", "Courier New",
// "Courier"); '' for any other font.
std::string_view ExpectedFamily(const TSystemFont& Font);

// The bytes of installed faces by request (provider, family, style, own family only), each read
// once and kept for the process; safe from any thread.
class TInstalledFaceCache {
 public:
  // Provider.FaceBytes; nil when it gives nothing.
  std::shared_ptr<const TFontFileBytes> FontData(TInstalledFontProvider& Provider, const std::string& Family,
                                                 bool Bold, bool Italic, bool Own);
  size_t Size() const;

 private:
  mutable std::mutex FLock;
  std::map<std::tuple<const TInstalledFontProvider*, std::string, bool, bool, bool>,
           std::shared_ptr<const TFontFileBytes>>
      FFaces;
};

// The process's cache, used with the process's provider.
TInstalledFaceCache& InstalledFaceCache();

// The renderer of the installed face for a PDF font name and descriptor flags: the expected
// family when it is installed (CFF outlines drawn by our CFF program, TrueType by the TrueType
// one), else the chosen family's own face, else the TrueType face fontconfig gives for it, else
// the TrueType "Arial" in the same style. ExpectedOnly: nullptr when the expected family is not
// installed. Otherwise never nullptr (a TrueType renderer without glyphs when nothing loads).
std::unique_ptr<TFontRasterizer> CreateInstalledRasterizer(const AnsiString& FontName, int32_t Flags,
                                                           bool ExpectedOnly, const TInstalledFontList& List,
                                                           TInstalledFontProvider& Provider,
                                                           TInstalledFaceCache& Cache);
// The same with the process's list, provider and cache.
std::unique_ptr<TFontRasterizer> CreateInstalledRasterizer(const AnsiString& FontName, int32_t Flags,
                                                           bool ExpectedOnly = false);

}  // namespace vx
