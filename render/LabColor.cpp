#include <cmath>

#include "core/uPDFParser.h"
#include "render/ColorBytes.h"
#include "render/LabColor.h"

namespace vx {

namespace {

// XYZ to linear RGB, rows R, G, B.
constexpr float kXYZToRGB[3][3] = {
    {3.240449f, -1.537136f, -0.498531f},
    {-0.969265f, 1.876011f, 0.041556f},
    {0.055643f, -0.204026f, 1.057229f},
};

// The inverse of the CIE lightness function.
float InverseLab(float t) {
  constexpr double kEdge = 6.0 / 29.0, kOffset = 4.0 / 29.0, kSlope = 108.0 / 841.0;
  return t >= kEdge ? t * t * t : float((t - kOffset) * kSlope);
}

// The numbers of an array of exactly Count items into Values (items that are no numbers give 0).
bool ReadPoint(TPDFArray* Array, int32_t Count, float* const* Values) {
  if (Array->ItemCount() != Count) return false;
  for (int32_t i = 0; i < Count; ++i) {
    TPDFObject* item = Dereference(Array->GetArrayItem(i));
    *Values[i] = IsNumeric(item) ? item->NumValue() : 0.0f;
  }
  return true;
}

}  // namespace

TLABColor::TLABColor() { ComputeFactors(); }

TLABColor::TLABColor(TPDFDocument* PDF, TPDFArray* Source, const AnsiString& AResName)
    : FPDFDocument(PDF), FResName(AResName) {
  const int32_t count = Source ? Source->ItemCount() : 0;
  if (count != 2) ShowError("Unsupported items count in Lab color array. Name: " + AResName);
  if (count >= 2) {
    // An indirect dictionary is as good as a direct one.
    TPDFDictionary* dict = AsDictionary(Dereference(Source->GetArrayItem(1)));
    if (!dict) {
      ShowError("Invalid object type in Lab Color object. Name: " + AResName);
    } else {
      for (const TPDFEntry& entry : dict->Entries) {
        const AnsiString key = entry.Key ? entry.Key->StrValue() : AnsiString();
        TPDFArray* array = AsArray(Dereference(entry.Value));
        struct TPointEntry {
          const char* Key;
          int32_t Count;
          float* Values[4];
        };
        const TPointEntry points[] = {
            {"WhitePoint", 3, {&FWhitePointX, &FWhitePointY, &FWhitePointZ, nullptr}},
            {"BlackPoint", 3, {&FBlackPointX, &FBlackPointY, &FBlackPointZ, nullptr}},
            {"Range", 4, {&FRangeAMin, &FRangeAMax, &FRangeBMin, &FRangeBMax}},
        };
        bool known = false;
        for (const auto& p : points) {
          if (key != p.Key) continue;
          known = true;
          if (!array)
            ShowError(AnsiString(p.Key) + " entry is not an array in LAB Color object. Name: " + AResName);
          else if (!ReadPoint(array, p.Count, p.Values))
            ShowError("Invalid entries count in " + AnsiString(p.Key) + " array in Lab Color object. Name: " + AResName);
        }
        if (!known) ShowError("Invalid KEY entry in LAB Color object. Key: " + key + "\r Name: " + AResName);
      }
    }
  }
  ComputeFactors();
}

void TLABColor::ComputeFactors() {
  const float w[3] = {FWhitePointX, FWhitePointY, FWhitePointZ};
  float* factors[3] = {&FKR, &FKG, &FKB};
  for (int r = 0; r < 3; ++r)
    *factors[r] = 1.0f / (kXYZToRGB[r][0] * w[0] + kXYZToRGB[r][1] * w[1] + kXYZToRGB[r][2] * w[2]);
}

void TLABColor::GetColor(float A, float B, float C, uint8_t& Red, uint8_t& Green, uint8_t& Blue) const {
  if (B > FRangeAMax) B = FRangeAMax;
  else if (B < FRangeAMin) B = FRangeAMin;
  if (C > FRangeBMax) C = FRangeBMax;
  else if (C < FRangeBMin) C = FRangeBMin;
  const float m0 = (A + 16) / 116;
  const float l = m0 + B / 500;
  const float n = m0 - C / 200;
  const float xyz[3] = {InverseLab(l) * FWhitePointX, InverseLab(m0) * FWhitePointY, InverseLab(n) * FWhitePointZ};
  const float k[3] = {FKR, FKG, FKB};
  uint8_t* out[3] = {&Red, &Green, &Blue};
  for (int r = 0; r < 3; ++r) {
    const float linear = kXYZToRGB[r][0] * xyz[0] + kXYZToRGB[r][1] * xyz[1] + kXYZToRGB[r][2] * xyz[2];
    *out[r] = FloatToByte(std::sqrt(ClampUnit(linear * k[r])));
  }
}

TARGBColorByte TLABColor::GetColor(float A, float B, float C) const {
  TARGBColorByte c{255, 0, 0, 0};
  GetColor(A, B, C, c.Red, c.Green, c.Blue);
  return c;
}

}  // namespace vx
