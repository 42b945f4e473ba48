// The blend routines, their names and the compositor's area operations.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/uBlendModes.h"
#include "support/MessageCapture.h"

using namespace vx;

namespace {

struct Rgb {
  uint8_t r, g, b;
  bool operator==(const Rgb&) const = default;
};

Rgb Blend(TBlendMode Mode, Rgb B, Rgb S) {
  Rgb out{};
  BlendFunctions[Mode](B.r, B.g, B.b, S.r, S.g, S.b, out.r, out.g, out.b);
  return out;
}

uint8_t BlendByte(TBlendMode Mode, uint8_t B, uint8_t S) { return Blend(Mode, {B, B, B}, {S, S, S}).r; }

TEST(BlendModes, NamesGiveTheirNumbersAndOnlyThoseSlotsHoldRoutines) {
  const std::vector<std::string> names = {"Normal",    "Multiply",  "Screen",     "Overlay",   "Darken",
                                          "Lighten",   "ColorDodge", "ColorBurn", "HardLight", "SoftLight",
                                          "Difference", "Exclusion", "",          "",          "",
                                          "Hue",       "Saturation", "Color",     "Luminosity"};
  ASSERT_EQ(names.size(), size_t(kBlendModeCount));
  vxtest::MessageCapture messages;
  for (TBlendMode i = 0; i < kBlendModeCount; ++i) {
    EXPECT_EQ(BlendFunctions[i] == nullptr, names[i].empty()) << i;
    if (!names[i].empty()) {
      EXPECT_EQ(BlendModeFromName(names[i]), i) << names[i];
    }
  }
  EXPECT_TRUE(messages.Texts().empty());
  for (const char* unknown : {"multiply", "Compatible", ""}) {
    messages.Clear();
    EXPECT_EQ(BlendModeFromName(unknown), 0);
    EXPECT_EQ(messages.Utf8(), std::vector<std::string>{std::string("Unknown Blend Mode ") + unknown});
  }
}

TEST(BlendModes, SeparableValues) {
  struct Case {
    TBlendMode mode;
    uint8_t b, s, want;
  };
  const Case cases[] = {
      {0, 10, 200, 200},   {1, 255, 128, 128},  {1, 100, 100, 39},   {2, 0, 0, 0},        {2, 255, 17, 255},
      {3, 64, 200, 100},   {3, 200, 100, 188},  {4, 30, 200, 30},    {5, 30, 200, 200},   {6, 10, 255, 255},
      {6, 100, 155, 255},  {6, 50, 155, 128},   {7, 200, 0, 0},      {7, 200, 100, 115},  {7, 10, 10, 0},
      {8, 64, 200, 173},   {8, 200, 100, 157},  {9, 128, 64, 96},    {10, 30, 200, 170},  {10, 200, 30, 170},
      {11, 255, 255, 0},   {11, 0, 200, 200},   {11, 100, 100, 122},
  };
  for (const Case& c : cases)
    EXPECT_EQ(BlendByte(c.mode, c.b, c.s), c.want) << "mode " << c.mode << " b " << int(c.b) << " s " << int(c.s);
}

TEST(BlendModes, NonSeparableValuesUseTheHueInSixths) {
  float h, s, l;
  RGBToHSL(255, 0, 128, h, s, l);
  EXPECT_LT(h, 0);  // not wrapped into 0..6
  RGBToHSL(128, 128, 128, h, s, l);
  EXPECT_EQ(h, 0);
  EXPECT_EQ(s, 0);
  // A grey source has hue 0: red with the backdrop's saturation and lightness.
  EXPECT_EQ(Blend(15, {0, 0, 255}, {128, 128, 128}), (Rgb{255, 0, 0}));
  EXPECT_EQ(Blend(16, {255, 0, 0}, {128, 128, 128}), (Rgb{128, 128, 128}));
  EXPECT_EQ(Blend(17, {128, 128, 128}, {255, 0, 0}), (Rgb{255, 1, 1}));
  EXPECT_EQ(Blend(18, {255, 0, 0}, {255, 255, 255}), (Rgb{255, 255, 255}));
  // Round trips of saturated colours.
  for (Rgb c : {Rgb{0, 255, 0}, Rgb{0, 0, 255}, Rgb{255, 255, 0}, Rgb{200, 40, 90}}) {
    uint8_t r, g, b;
    RGBToHSL(c.r, c.g, c.b, h, s, l);
    HSLToRGB(r, g, b, h, s, l);
    EXPECT_EQ((Rgb{r, g, b}), c);
  }
}

TEST(BlendModes, MaskedPixelWeighsTheMaskMeanOver256) {
  const uint8_t b[3] = {200, 100, 0}, s[3] = {0, 100, 200}, black[3] = {0, 0, 0}, white[3] = {255, 255, 255};
  uint8_t out[3];
  BlendPixelMasked(0, b, s, black, out);
  EXPECT_EQ((Rgb{out[0], out[1], out[2]}), (Rgb{200, 100, 0}));
  BlendPixelMasked(0, b, s, white, out);
  EXPECT_EQ((Rgb{out[0], out[1], out[2]}), (Rgb{1, 100, 199}));
}

// One-pixel planes, premultiplied B, G, R, A.
struct Pixel {
  uint8_t p[4];
  TPixelPlane Plane() { return TPixelPlane{p, 4, 1, 1}; }
};

TEST(BlendModes, AreaOperationsMakeALayerFromCoverage) {
  Pixel grey{{128, 128, 128, 255}};
  {
    Pixel src{{0, 0, 0, 0}}, dst{{9, 9, 9, 9}};
    BlendBitmaps(1, 255, nullptr, src.Plane(), dst.Plane());
    EXPECT_EQ(dst.p[3], 0);  // nothing painted: the layer leaves the target alone
  }
  {
    // Opaque blue at fill alpha 128, Normal: a half-strength layer, backdrop or not.
    Pixel src{{255, 0, 0, 255}};
    BlendBitmaps(0, 128, nullptr, src.Plane(), src.Plane());
    EXPECT_EQ(src.p[0], 128);
    EXPECT_EQ(src.p[2], 0);
    EXPECT_EQ(src.p[3], 128);
  }
  {
    // Multiply of grey over grey, full strength: the blend itself.
    Pixel src{{128, 128, 128, 255}};
    TPixelPlane b = grey.Plane();
    BlendBitmaps(1, 255, &b, src.Plane(), src.Plane());
    EXPECT_EQ(src.p[0], 64);
    EXPECT_EQ(src.p[3], 255);
  }
  {
    // Difference over a backdrop that is unpainted (white) or cannot be read: the source as it is.
    Pixel src{{0, 0, 200, 255}}, white{{255, 255, 255, 255}};
    TPixelPlane w = white.Plane();
    BlendBitmaps(10, 255, &w, src.Plane(), src.Plane());
    EXPECT_EQ(src.p[2], 200);
    BlendBitmaps(10, 255, nullptr, src.Plane(), src.Plane());
    EXPECT_EQ(src.p[2], 200);
    EXPECT_EQ(src.p[0], 0);
  }
  {
    // Half coverage under a half-grey mask weighs a quarter.
    Pixel src{{0, 0, 128, 128}}, mask{{128, 128, 128, 255}};
    BlendBitmapsMasked(0, nullptr, src.Plane(), mask.Plane(), src.Plane());
    EXPECT_EQ(src.p[3], 64);
    EXPECT_EQ(src.p[2], 64);
  }
  {
    Pixel src{{0, 0, 64, 128}}, mask{};
    BuildPaintMask(src.Plane(), mask.Plane());
    EXPECT_EQ(mask.p[0], 128);
    const uint8_t white[3] = {255, 255, 255}, black[3] = {0, 0, 0}, olive[3] = {100, 200, 0};
    BuildLuminosityMask(src.Plane(), mask.Plane(), white);
    EXPECT_EQ(mask.p[2], 191);  // red 128 at half coverage over white
    EXPECT_EQ(mask.p[0], 127);
    BuildLuminosityMask(src.Plane(), mask.Plane(), black);
    EXPECT_EQ(mask.p[2], 64);
    EXPECT_EQ(mask.p[0], 0);
    BuildLuminosityMask(src.Plane(), mask.Plane(), olive);  // the ground shows where nothing painted
    EXPECT_EQ(mask.p[2], 114);
    EXPECT_EQ(mask.p[1], 100);
    EXPECT_EQ(mask.p[0], 0);
  }
}

}  // namespace
