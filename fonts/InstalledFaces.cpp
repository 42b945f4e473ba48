/*
 * Finds an installed face for a PDF font name and builds a renderer over its bytes.
 * SelectSystemFont settles family and style, ExpectedFamily may replace the family, the cache
 * supplies the bytes, and their first four bytes decide between the CFF and the TrueType renderer.
 * A candidate that is absent or does not load yields nullptr, and the next one is tried. The bytes
 * are shared, so each renderer is handed the shared pointer along with the view.
 */
#include "fonts/InstalledFaces.h"

#include "fonts/InstalledCFFRasterizer.h"
#include "platform/InstalledFonts.h"

namespace vx {

namespace {

enum class TOutlines { oNone, oTrueType, oCFF };

TOutlines OutlinesOf(std::string_view Data) {
  if (Data.size() < 4) return TOutlines::oNone;
  const std::string_view tag = Data.substr(0, 4);
  if (tag == "OTTO") return TOutlines::oCFF;
  // The length is given because the tag starts with a zero byte; built from the bare literal, the
  // view would be empty.
  if (tag == std::string_view("\0\1\0\0", 4) || tag == "true" || tag == "ttcf") return TOutlines::oTrueType;
  // A bare CFF program: major version 1 and a header of at least 4 bytes.
  if (Data[0] == 1 && uint8_t(Data[2]) >= 4) return TOutlines::oCFF;
  return TOutlines::oNone;
}

// A renderer over Data, nullptr when it does not load.
std::unique_ptr<TFontRasterizer> RendererOf(const AnsiString& FontName, const std::shared_ptr<const TFontFileBytes>& Data) {
  if (!Data) return nullptr;
  switch (OutlinesOf(Data->View())) {
    case TOutlines::oCFF: {
      auto r = std::make_unique<TInstalledCFFRasterizer>(FontName);
      if (r->Load(Data->View(), Data)) return r;
      break;
    }
    case TOutlines::oTrueType: {
      auto r = std::make_unique<TFontTrueTypeRasterizer>(FontName);
      if (r->LoadFromView(Data->View(), Data)) return r;
      break;
    }
    case TOutlines::oNone:
      break;
  }
  return nullptr;
}

}  // namespace

std::string_view ExpectedFamily(const TSystemFont& Font) {
  // Indexed by the same numbers as StandardFontPatterns, so the two must stay in step:
  // "Helvetica-Bold" is 6 there and "Nimbus Sans" here. The weight and slant travel separately in
  // the TSystemFont.
  static constexpr std::string_view kByStandard[15] = {
      "",           "Nimbus Mono PS", "Nimbus Mono PS", "Nimbus Mono PS", "Nimbus Mono PS",
      "Nimbus Sans", "Nimbus Sans",   "Nimbus Sans",    "Nimbus Sans",    "Nimbus Roman",
      "Nimbus Roman", "Nimbus Roman", "Nimbus Roman",   "Standard Symbols PS", "D050000L"};
  if (Font.Standard >= 1 && Font.Standard <= 14) return kByStandard[Font.Standard];
  // Reached by names that are not standard, often after the fallback on the descriptor flags: an
  // unknown serif font becomes "Times New Roman" and so "Nimbus Roman".
  static constexpr std::pair<std::string_view, std::string_view> kByFamily[] = {
      {"Arial", "Nimbus Sans"},
      {"Times New Roman", "Nimbus Roman"},
      {"Courier New", "Nimbus Mono PS"},
      {"Courier", "Nimbus Mono PS"}};
  for (const auto& [family, urw] : kByFamily)
    if (Font.Name == family) return urw;
  return {};
}

std::shared_ptr<const TFontFileBytes> TInstalledFaceCache::FontData(TInstalledFontProvider& Provider,
                                                                    const std::string& Family, bool Bold,
                                                                    bool Italic, bool Own) {
  // Own is part of the key because the same family and style can give different bytes when a
  // substitute is allowed. The provider counts by address.
  const auto key = std::make_tuple(&Provider, Family, Bold, Italic, Own);
  {
    std::lock_guard<std::mutex> lock(FLock);
    if (auto it = FFaces.find(key); it != FFaces.end()) return it->second;
  }
  // Read outside the lock; a racing reader of the same face keeps the first copy stored.
  std::shared_ptr<const TFontFileBytes> face = Provider.FaceBytes(Family, Bold, Italic, Own);
  std::lock_guard<std::mutex> lock(FLock);
  // A null result is stored as well, so a missing face is asked for once and stays missing for the
  // life of the cache.
  return FFaces.emplace(key, std::move(face)).first->second;
}

// Counts requests that found nothing too, since they hold entries of their own.
size_t TInstalledFaceCache::Size() const {
  std::lock_guard<std::mutex> lock(FLock);
  return FFaces.size();
}

TInstalledFaceCache& InstalledFaceCache() {
  static TInstalledFaceCache cache;
  return cache;
}

std::unique_ptr<TFontRasterizer> CreateInstalledRasterizer(const AnsiString& FontName, int32_t Flags,
                                                           bool ExpectedOnly, const TInstalledFontList& List,
                                                           TInstalledFontProvider& Provider,
                                                           TInstalledFaceCache& Cache) {
  const TSystemFont font = SelectSystemFont(FontName, Flags, List);
  const std::string expected(ExpectedFamily(font));
  if (!expected.empty())
    if (auto r = RendererOf(FontName, Cache.FontData(Provider, expected, font.Bold, font.Italic, true))) return r;
  if (ExpectedOnly) return nullptr;
  // Tried only when there is no expected family; a missing expected face goes straight on to the
  // substitutes below.
  if (expected.empty())
    if (auto r = RendererOf(FontName, Cache.FontData(Provider, font.Name, font.Bold, font.Italic, true))) return r;
  // Here the provider may substitute another family, and just TrueType data is accepted. When
  // font.Name is already "Arial", the second round repeats the same cached request.
  for (const std::string& family : {font.Name, std::string("Arial")}) {
    auto data = Cache.FontData(Provider, family, font.Bold, font.Italic, false);
    if (data && OutlinesOf(data->View()) == TOutlines::oTrueType)
      if (auto r = RendererOf(FontName, data)) return r;
  }
  return std::make_unique<TFontTrueTypeRasterizer>(FontName);
}

std::unique_ptr<TFontRasterizer> CreateInstalledRasterizer(const AnsiString& FontName, int32_t Flags,
                                                           bool ExpectedOnly) {
  TInstalledFontProvider& provider = InstalledFontProvider();
  return CreateInstalledRasterizer(FontName, Flags, ExpectedOnly, InstalledFontList(), provider,
                                   InstalledFaceCache());
}

}  // namespace vx
