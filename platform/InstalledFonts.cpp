// Installed fonts through fontconfig, restricted to TrueType and CFF outline faces.
#include "platform/InstalledFonts.h"

#include <fontconfig/fontconfig.h>

#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace vx {

namespace {

bool IsTrueTypeOutline(FcPattern* P) {
  FcChar8* format = nullptr;
  FcBool outline = FcFalse;
  return FcPatternGetString(P, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
         std::strcmp(reinterpret_cast<const char*>(format), "TrueType") == 0 &&
         FcPatternGetBool(P, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

// TrueType, or CFF (bare or OpenType) when CFF is true.
bool IsOutlineFace(FcPattern* P, bool CFF) {
  if (IsTrueTypeOutline(P)) return true;
  FcChar8* format = nullptr;
  FcBool outline = FcFalse;
  return CFF && FcPatternGetString(P, FC_FONTFORMAT, 0, &format) == FcResultMatch &&
         std::strcmp(reinterpret_cast<const char*>(format), "CFF") == 0 &&
         FcPatternGetBool(P, FC_OUTLINE, 0, &outline) == FcResultMatch && outline;
}

bool HasFamily(FcPattern* P, const std::string& Family) {
  FcChar8* family = nullptr;
  for (int k = 0; FcPatternGetString(P, FC_FAMILY, k, &family) == FcResultMatch; ++k)
    if (FcStrCmpIgnoreCase(family, reinterpret_cast<const FcChar8*>(Family.c_str())) == 0) return true;
  return false;
}

bool IsMetricCompatible(const std::string& Family) {
  return Family.rfind("Liberation ", 0) == 0 || Family == "Arimo" || Family == "Tinos" || Family == "Cousine";
}

class TFontconfigProvider : public TInstalledFontProvider {
 public:
  explicit TFontconfigProvider(const std::string& ConfigFile) {
    if (ConfigFile.empty()) {
      FConfig = FcInitLoadConfigAndFonts();
    } else {
      // fontconfig reads a relative name against its own configuration directory.
      std::error_code ec;
      const std::string path = std::filesystem::absolute(ConfigFile, ec).string();
      FConfig = FcConfigCreate();
      if (FConfig && (!FcConfigParseAndLoad(FConfig, reinterpret_cast<const FcChar8*>(path.c_str()), FcTrue) ||
                      !FcConfigBuildFonts(FConfig))) {
        FcConfigDestroy(FConfig);
        FConfig = nullptr;
      }
    }
  }
  ~TFontconfigProvider() override {
    if (FConfig) FcConfigDestroy(FConfig);
  }

  std::vector<std::string> EnumerateFamilies() override {
    std::vector<std::string> out;
    std::lock_guard<std::mutex> lock(FLock);
    if (!FConfig) return out;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddBool(pat, FC_OUTLINE, FcTrue);
    FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, FC_FONTFORMAT, FC_OUTLINE, static_cast<char*>(nullptr));
    if (FcFontSet* set = FcFontList(FConfig, pat, os)) {
      for (int i = 0; i < set->nfont; ++i) {
        if (!IsOutlineFace(set->fonts[i], true)) continue;
        FcChar8* family = nullptr;
        for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &family) == FcResultMatch; ++k)
          out.emplace_back(reinterpret_cast<const char*>(family));
      }
      FcFontSetDestroy(set);
    }
    FcObjectSetDestroy(os);
    FcPatternDestroy(pat);
    // The Windows families that a metric-compatible face stands in for count as installed.
    for (const char* alias : {"Arial", "Times New Roman", "Courier New"})
      if (IsMetricCompatible(MatchedFamily(alias))) out.emplace_back(alias);
    return out;
  }

  // The family of the face fontconfig matches to Family, restricted to TrueType (lock held).
  std::string MatchedFamily(const char* Family) {
    std::string name;
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family));
    FcPatternAddString(pat, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(FConfig, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcPattern* match = FcFontMatch(FConfig, pat, &result)) {
      FcChar8* family = nullptr;
      if (IsTrueTypeOutline(match) && FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        name = reinterpret_cast<const char*>(family);
      FcPatternDestroy(match);
    }
    FcPatternDestroy(pat);
    return name;
  }

  std::string FontData(const std::string& Family, bool Bold, bool Italic) override {
    return ReadFontFile(FacePath(Family, Bold, Italic, false));
  }

  std::string FamilyFontData(const std::string& Family, bool Bold, bool Italic) override {
    return ReadFontFile(FacePath(Family, Bold, Italic, true));
  }

  std::shared_ptr<const TFontFileBytes> FaceBytes(const std::string& Family, bool Bold, bool Italic,
                                                  bool Own) override {
    return TFontFileBytes::OfFile(FacePath(Family, Bold, Italic, Own), kMaxInstalledFontSize - 1);
  }

  // The file of the best face for Family and the style: TrueType from any family, or (Own)
  // TrueType or CFF of Family itself; '' when none.
  std::string FacePath(const std::string& Family, bool Bold, bool Italic, bool Own) {
    std::string path;
    std::lock_guard<std::mutex> lock(FLock);
    if (!FConfig) return {};
    FcPattern* pat = FcPatternCreate();
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(Family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, Italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    if (!Own) FcPatternAddString(pat, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
    FcConfigSubstitute(FConfig, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(FConfig, pat, FcFalse, nullptr, &result)) {
      for (int i = 0; i < set->nfont && path.empty(); ++i) {
        FcPattern* face = set->fonts[i];
        FcChar8* file = nullptr;
        if (IsOutlineFace(face, Own) && (!Own || HasFamily(face, Family)) &&
            FcPatternGetString(face, FC_FILE, 0, &file) == FcResultMatch)
          path = reinterpret_cast<const char*>(file);
      }
      FcFontSetDestroy(set);
    }
    FcPatternDestroy(pat);
    return path;
  }

 private:
  FcConfig* FConfig = nullptr;
  std::mutex FLock;
};

std::atomic<TInstalledFontProvider*> GInstalled{nullptr};

}  // namespace

std::unique_ptr<TInstalledFontProvider> CreateFontconfigProvider(const std::string& ConfigFile) {
  return std::make_unique<TFontconfigProvider>(ConfigFile);
}

TInstalledFontProvider& InstalledFontProvider() {
  if (TInstalledFontProvider* p = GInstalled.load()) return *p;
  static const std::unique_ptr<TInstalledFontProvider> fontconfig = CreateFontconfigProvider();
  return *fontconfig;
}

void SetInstalledFontProvider(TInstalledFontProvider* Provider) { GInstalled.store(Provider); }

std::string ReadFontFile(const std::string& Path, int64_t MaxSize) {
  if (Path.empty()) return {};
  std::ifstream f(Path, std::ios::binary | std::ios::ate);
  if (!f) return {};
  const std::streamoff size = f.tellg();
  if (size <= 0 || size > MaxSize) return {};
  std::string data(static_cast<size_t>(size), '\0');
  f.seekg(0);
  if (!f.read(data.data(), size)) return {};
  return data;
}

}  // namespace vx
