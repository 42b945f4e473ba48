// Installed fonts: the family names of the installed outline faces (TrueType or CFF) and the
// bytes of the face chosen for a family and style. Served by fontconfig unless a test installs
// its own provider.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/FontFileBytes.h"

namespace vx {

// Installed font files above this size are not read.
inline constexpr int64_t kMaxInstalledFontSize = 104857600;

class TInstalledFontProvider {
 public:
  virtual ~TInstalledFontProvider() = default;
  // The family names of the installed TrueType (glyf) and CFF faces, in any order, duplicates
  // allowed.
  virtual std::vector<std::string> EnumerateFamilies() = 0;
  // The whole file of the TrueType face that best matches Family and the style ('' when none
  // can be read or the file is not below kMaxInstalledFontSize).
  virtual std::string FontData(const std::string& Family, bool Bold, bool Italic) = 0;
  // The whole file of a face of Family itself (never a substitute family), TrueType or OpenType
  // with CFF outlines, in the style nearest Bold and Italic; '' when Family is not installed.
  virtual std::string FamilyFontData(const std::string& Family, bool Bold, bool Italic) {
    (void)Family, (void)Bold, (void)Italic;
    return {};
  }
  // FamilyFontData when Own, else FontData, as shared bytes; nullptr when there are none.
  // Providers over files map them.
  virtual std::shared_ptr<const TFontFileBytes> FaceBytes(const std::string& Family, bool Bold, bool Italic,
                                                          bool Own) {
    return TFontFileBytes::OfString(Own ? FamilyFontData(Family, Bold, Italic) : FontData(Family, Bold, Italic));
  }
};

// A provider over fontconfig: the default configuration, or the one in ConfigFile.
std::unique_ptr<TInstalledFontProvider> CreateFontconfigProvider(const std::string& ConfigFile = {});

// The process's provider: fontconfig's default configuration unless replaced.
TInstalledFontProvider& InstalledFontProvider();
// Replaces the process's provider (nullptr restores fontconfig); the caller keeps ownership and
// calls it before any font is chosen (the family list is built once per process).
void SetInstalledFontProvider(TInstalledFontProvider* Provider);

// Reads a whole file of at most MaxSize bytes; '' when it cannot be read or is larger.
std::string ReadFontFile(const std::string& Path, int64_t MaxSize = kMaxInstalledFontSize - 1);

}  // namespace vx
