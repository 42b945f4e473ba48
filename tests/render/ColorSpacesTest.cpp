#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/uColorSpaceManager.h"
#include "support/MessageCapture.h"
#include "support/ObjectFixture.h"

using namespace vx;

namespace {

using CS = TPdfColorSpace;

struct Rgb {
  int r, g, b;
  bool operator==(const Rgb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Rgb& c) { return os << "(" << c.r << "," << c.g << "," << c.b << ")"; }

Rgb ToRgb(const TARGBColorByte& c) {
  EXPECT_EQ(c.Alpha, 255);
  return {c.Red, c.Green, c.Blue};
}

struct Spaces : vxtest::ObjectFixture {
  TColorSpaceManager manager{&doc};
  template <class T>
  T* Object(std::string_view text, const AnsiString& name, CS family) {
    const TGenericColorSpace g = manager.ParseColorSpaceArray(Array(text), name);
    EXPECT_EQ(g.ColorSpace, family) << text;
    return static_cast<T*>(g.CSObject);
  }
};

const Rgb kBlack{0, 0, 0}, kWhite{255, 255, 255}, kCyan{0, 255, 255}, kMagenta{255, 0, 255};

TEST(LabColor, WhiteBlackAndNeutralGrays) {
  Spaces s;
  auto* lab = s.Object<TLABColor>("[/Lab << /WhitePoint [0.9505 1 1.089] >>]", "/L", CS::csLab);
  ASSERT_TRUE(lab);
  EXPECT_EQ(lab->FRangeAMin, -100);
  EXPECT_EQ(lab->FRangeBMax, 100);
  EXPECT_EQ(ToRgb(lab->GetColor(100, 0, 0)), kWhite);
  EXPECT_EQ(ToRgb(lab->GetColor(0, 0, 0)), kBlack);
  uint8_t r, g, b;
  lab->GetColor(100, 0, 0, r, g, b);
  EXPECT_EQ(Rgb(r, g, b), kWhite);
  // Without a* and b* the channels agree for any white point; the transfer is a square root.
  for (float l : {10.0f, 50.0f, 75.0f}) {
    const Rgb c = ToRgb(lab->GetColor(l, 0, 0));
    EXPECT_EQ(c.r, c.g) << l;
    EXPECT_EQ(c.g, c.b) << l;
  }
  EXPECT_EQ(ToRgb(lab->GetColor(50, 0, 0)), (Rgb{109, 109, 109}));
  // a* and b* are clamped to their ranges, L* is not.
  EXPECT_EQ(ToRgb(lab->GetColor(50, 150, 0)), ToRgb(lab->GetColor(50, 100, 0)));
  EXPECT_EQ(ToRgb(lab->GetColor(50, 0, -300)), ToRgb(lab->GetColor(50, 0, -100)));
  auto* ranged = s.Object<TLABColor>("[/Lab << /Range [-50 50 -20 20] >>]", "/R", CS::csLab);
  EXPECT_EQ(ToRgb(ranged->GetColor(60, 80, -30)), ToRgb(ranged->GetColor(60, 50, -20)));
  EXPECT_EQ(ToRgb(TLABColor().GetColor(100, 0, 0)), kWhite);
}

TEST(LabColor, ReportsWhatItCannotRead) {
  struct Case {
    const char* array;
    std::string message;
  };
  const Case cases[] = {
      {"[/Lab]", "Unsupported items count in Lab color array. Name: /L"},
      {"[/Lab /Foo]", "Invalid object type in Lab Color object. Name: /L"},
      {"[/Lab << /WhitePoint [1 1] >>]", "Invalid entries count in WhitePoint array in Lab Color object. Name: /L"},
      {"[/Lab << /WhitePoint 1 >>]", "WhitePoint entry is not an array in LAB Color object. Name: /L"},
      {"[/Lab << /BlackPoint [0 0 0 0] >>]", "Invalid entries count in BlackPoint array in Lab Color object. Name: /L"},
      {"[/Lab << /BlackPoint /X >>]", "BlackPoint entry is not an array in LAB Color object. Name: /L"},
      {"[/Lab << /Range [0 1 2] >>]", "Invalid entries count in Range array in Lab Color object. Name: /L"},
      {"[/Lab << /Range (x) >>]", "Range entry is not an array in LAB Color object. Name: /L"},
      {"[/Lab << /Gamma 1 >>]", "Invalid KEY entry in LAB Color object. Key: Gamma\r Name: /L"},
  };
  for (const auto& c : cases) {
    Spaces s;
    vxtest::MessageCapture messages;
    auto* lab = s.Object<TLABColor>(c.array, "/L", CS::csLab);
    ASSERT_TRUE(lab) << c.array;
    EXPECT_EQ(messages.Utf8(), std::vector<std::string>{c.message}) << c.array;
    // The defaults stay, and the factors are computed all the same.
    EXPECT_EQ(lab->FWhitePointX, 1.0f);
    EXPECT_EQ(lab->FRangeAMax, 100.0f);
    EXPECT_EQ(ToRgb(lab->GetColor(100, 0, 0)), kWhite) << c.array;
  }
  // An indirect dictionary and indirect entries are read.
  Spaces s;
  s.Define(5, s.Parse("<< /WhitePoint 6 0 R /BlackPoint [0.1 0.2 0.3] /Range [-10 10 -5 5] >>"));
  s.Define(6, s.Parse("[0.5 1 0.25]"));
  vxtest::MessageCapture messages;
  auto* lab = s.Object<TLABColor>("[/Lab 5 0 R]", "/L", CS::csLab);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(lab->FWhitePointX, 0.5f);
  EXPECT_EQ(lab->FWhitePointZ, 0.25f);
  EXPECT_EQ(lab->FBlackPointY, 0.2f);
  EXPECT_EQ(lab->FRangeBMin, -5.0f);
  EXPECT_EQ(ToRgb(lab->GetColor(100, 0, 0)), kWhite);
}

TEST(SeparationColor, ConvertsThroughTheAlternateSpace) {
  const std::string cmykRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [1 0 0 0] >>";
  const std::string redRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] >>";
  const std::string grayRamp = "<< /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] >>";
  struct Case {
    std::string array;
    float tint;
    Rgb color;
  };
  const Case cases[] = {
      {"[/Separation /Spot /DeviceCMYK " + cmykRamp + "]", 1, kCyan},
      {"[/Separation /Spot /DeviceCMYK " + cmykRamp + "]", 0, kWhite},
      {"[/Separation /Spot /DeviceCMYK " + cmykRamp + "]", 0.5f, {127, 255, 255}},
      {"[/Separation /Spot [/ICCBased 5 0 R] " + cmykRamp + "]", 1, kCyan},  // no /Alternate in the profile
      {"[/Separation /Spot /DeviceRGB " + redRamp + "]", 1, {255, 0, 0}},
      {"[/Separation /Spot /CalRGB " + redRamp + "]", 0.5f, {255, 128, 128}},
      {"[/Separation /Spot [/ICCBased 5 0 R] " + redRamp + "]", 1, {255, 0, 0}},
      {"[/Separation /Spot /DeviceGray " + grayRamp + "]", 0.5f, {128, 128, 128}},
      {"[/Separation /Spot [/CalGray << >>] " + grayRamp + "]", 1, kBlack},
      {"[/Separation /Spot [/ICCBased 6 0 R] " + grayRamp + "]", 0, kWhite},  // /Alternate /DeviceGray
      {"[/Separation /Spot /Lab << /FunctionType 2 /Domain [0 1] /C0 [100 0 0] /C1 [0 0 0] >>]", 0, kWhite},
      {"[/Separation /Spot 7 0 R 8 0 R]", 1, {255, 0, 0}},
      // A stitching transform without /Range: the values its sub-function gives count.
      {"[/Separation /Spot /DeviceRGB << /FunctionType 3 /Domain [0 1] /Bounds [] /Encode [0 1] /Functions [" +
           redRamp + "] >>]",
       1, {255, 0, 0}},
  };
  for (const auto& c : cases) {
    Spaces s;
    s.Define(5, s.Stream("<< /N 4 >>", ""));
    s.Define(6, s.Stream("<< /N 1 /Alternate /DeviceGray >>", ""));
    s.Define(7, s.Parse("/DeviceRGB"));
    s.Define(8, s.Parse(redRamp));
    vxtest::MessageCapture messages;
    auto* sep = s.Object<TSeparationColor>(c.array, "/S", CS::csSeparation);
    ASSERT_TRUE(sep) << c.array;
    EXPECT_EQ(sep->FSeparationName, "Spot");
    EXPECT_EQ(ToRgb(sep->GetColor(c.tint)), c.color) << c.array << " at " << c.tint;
    EXPECT_TRUE(messages.Texts().empty()) << c.array;
  }
}

TEST(SeparationColor, FailuresGiveBlackAndAreReportedOnce) {
  struct Case {
    std::string array;
    std::string alternate;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"[/Separation /Spot [/ICCBased 5 0 R] << /FunctionType 2 /Domain [0 1] >>]", "ICCBased",
       {"Unknown Separation Color mode:\rAlternate: ICCBased"}},
      {"[/Separation /Spot /DeviceRGB << /FunctionType 2 /Domain [0 1] /C1 [1 1 1 1] >>]", "DeviceRGB",
       {"Unknown Separation Color mode:\rAlternate: DeviceRGB"}},
      {"[/Separation /Spot (DeviceRGB) << /FunctionType 2 /Domain [0 1] /C1 [1 1 1] >>]", "",
       {"Unknown Separation Color mode:\rAlternate: "}},
      {"[/Separation /Spot /DeviceGray]", "DeviceGray", {"Tint transform function not assigned in color separation"}},
      {"[/Separation /Spot /DeviceGray << /FunctionType 7 >>]", "DeviceGray",
       {"Unknown function type: 7", "Tint transform function not assigned in color separation"}},
  };
  for (const auto& c : cases) {
    Spaces s;
    s.Define(5, s.Stream("<< /N 1 >>", ""));
    vxtest::MessageCapture messages;
    auto* sep = s.Object<TSeparationColor>(c.array, "/S", CS::csSeparation);
    ASSERT_TRUE(sep);
    EXPECT_EQ(sep->FAlternate, c.alternate);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(ToRgb(sep->GetColor(1)), kBlack) << c.array;
    EXPECT_EQ(messages.Utf8(), c.messages) << c.array;
  }
}

TEST(DeviceNColor, ProcessColorantsConvertAsCMYK) {
  Spaces s;
  vxtest::MessageCapture messages;
  auto* dn = s.Object<TDeviceNColor>(
      "[/DeviceN [/Cyan /Magenta /Yellow /Black] /DeviceCMYK << /FunctionType 4 /Domain [0 1 0 1 0 1 0 1] "
      "/Range [0 1 0 1 0 1 0 1] >>]",
      "/D", CS::csDeviceN);
  ASSERT_TRUE(dn);
  EXPECT_EQ(dn->FComponentsCount, 4);
  EXPECT_EQ(dn->FComponentsNames, (std::vector<AnsiString>{"Cyan", "Magenta", "Yellow", "Black"}));
  EXPECT_EQ(ToRgb(dn->GetColor(std::vector<float>{1, 0, 0, 0})), kCyan);
  EXPECT_EQ(ToRgb(dn->GetColor(std::vector<float>{0, 1, 0, 0})), kMagenta);
  // 0.7 is 178.5, which rounds to even.
  EXPECT_EQ(ToRgb(dn->GetColor(std::vector<float>{0.2f, 0.7f, 0, 0})), (Rgb{204, 77, 255}));
  EXPECT_EQ(ToRgb(dn->GetColor(std::vector<float>{0, 0, 0, 1})), kBlack);
  EXPECT_EQ(ToRgb(dn->GetColor(1.0f)), kCyan);  // one value: the first colorant
  EXPECT_EQ(ToRgb(dn->GetColor(std::vector<float>{})), kBlack);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(DeviceNColor, SpotColorantsGoThroughTheTintTransform) {
  Spaces s;
  // Cyan stays cyan, the spot becomes black: CMYK (c, 0, 0, spot).
  s.Define(5, s.Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1 0 1] >>", "{ 0 0 3 -1 roll }"));
  vxtest::MessageCapture messages;
  auto* spot = s.Object<TDeviceNColor>("[/DeviceN [/Cyan /Spot] /DeviceCMYK 5 0 R]", "/D", CS::csDeviceN);
  ASSERT_TRUE(spot);
  EXPECT_EQ(ToRgb(spot->GetColor(std::vector<float>{1, 0.5f})), (Rgb{0, 127, 127}));
  EXPECT_EQ(ToRgb(spot->GetColor(std::vector<float>{0, 0})), kWhite);
  EXPECT_EQ(messages.Utf8(), std::vector<std::string>{"Unknown component type for DeviceN color space. Name: /D\r"
                                                      "Component: Spot\rComponentsCount: 2\rAlternateSpace: DeviceCMYK"});

  // Only spots, into an RGB alternate given as an array: (spot 1, spot 2, 0).
  s.Define(6, s.Stream("<< /FunctionType 4 /Domain [0 1 0 1] /Range [0 1 0 1 0 1] >>", "{ 0 }"));
  auto* spots = s.Object<TDeviceNColor>("[/DeviceN [/Spot1 /Spot2] [/CalRGB << >>] 6 0 R]", "/E", CS::csDeviceN);
  ASSERT_TRUE(spots);
  EXPECT_EQ(spots->FAlternateSpace.ColorSpace, CS::csDeviceRGB);
  EXPECT_EQ(ToRgb(spots->GetColor(std::vector<float>{1, 0.5f})), (Rgb{255, 128, 0}));

  // Without a tint transform the process colorants still count, the spots give nothing.
  messages.Clear();
  auto* bare = s.Object<TDeviceNColor>("[/DeviceN [/Cyan /Spot] /DeviceCMYK]", "/G", CS::csDeviceN);
  EXPECT_EQ(ToRgb(bare->GetColor(std::vector<float>{1, 0.5f})), kCyan);
  auto* bareSpots = s.Object<TDeviceNColor>("[/DeviceN [/Spot1 /Spot2] /DeviceCMYK]", "/H", CS::csDeviceN);
  EXPECT_EQ(ToRgb(bareSpots->GetColor(std::vector<float>{1, 1})), kBlack);
  EXPECT_EQ(ToRgb(bareSpots->GetColor(std::vector<float>{1, 1})), kBlack);
  EXPECT_EQ(messages.Utf8().size(), 4u);  // each: the missing function, then its spot once
}

TEST(DeviceNColor, ReportsWhatItCannotRead) {
  const std::string fn = "<< /FunctionType 2 /Domain [0 1] /C1 [1 0 0 0] >>";
  struct Case {
    std::string array;
    std::string message;
  };
  const Case cases[] = {
      {"[/DeviceN [/Cyan]]", "Invalid number of entries in DeviceN color space. Name: /D"},
      {"[/DeviceN /Cyan /DeviceCMYK " + fn + "]", "Cannot found components names in DeviceN color space. Name: /D"},
      {"[/DeviceN [/Cyan] /Foo " + fn + "]", "Cannot found Alternate colorspace in DeviceN color space. Name: /D"},
      {"[/DeviceN [/Cyan] (x) " + fn + "]", "Cannot found Alternate colorspace in DeviceN color space. Name: /D"},
      {"[/DeviceN [/Cyan] /DeviceCMYK]", "Cannot found Tint transformation function in DeviceN color space. Name: /D"},
      {"[/DeviceN [/Cyan] /DeviceCMYK /F]", "Cannot found Tint transformation function in DeviceN color space. Name: /D"},
  };
  for (const auto& c : cases) {
    Spaces s;
    vxtest::MessageCapture messages;
    auto* dn = s.Object<TDeviceNColor>(c.array, "/D", CS::csDeviceN);
    ASSERT_TRUE(dn);
    EXPECT_EQ(messages.Utf8(), std::vector<std::string>{c.message}) << c.array;
  }
}

TEST(IndexedColor, LooksUpItsPalette) {
  Spaces s;
  vxtest::MessageCapture messages;
  auto* rgb = s.Object<TIndexedColor>("[/Indexed /DeviceRGB 1 <102030 405060>]", "/I", CS::csIndexed);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->GetEntriesCount(), 2);
  EXPECT_EQ(ToRgb(rgb->GetColor(0)), (Rgb{0x10, 0x20, 0x30}));
  EXPECT_EQ(ToRgb(rgb->GetColor(1)), (Rgb{0x40, 0x50, 0x60}));
  EXPECT_EQ(ToRgb(rgb->GetColor(1.4f)), (Rgb{0x40, 0x50, 0x60}));
  EXPECT_EQ(ToRgb(rgb->GetColor(-7)), (Rgb{0x10, 0x20, 0x30}));
  EXPECT_EQ(ToRgb(rgb->GetColor(2)), kBlack);
  EXPECT_EQ(ToRgb(rgb->GetColor(1e9f)), kBlack);

  struct Case {
    std::string array;
    int entries;
    std::string palette;  // as built
  };
  const Case cases[] = {
      // A short lookup reads as padded with zero bytes.
      {"[/Indexed /DeviceRGB 2 <FF0000 00FF>]", 3, std::string("\xFF\0\0\0\xFF\0\0\0\0", 9)},
      {"[/Indexed /DeviceGray 2 <0080FF>]", 3, std::string("\0\0\0\x80\x80\x80\xFF\xFF\xFF", 9)},
      {"[/Indexed /DeviceGray 0 <7F>]", 1, "\x7F\x7F\x7F"},
      {"[/Indexed /DeviceCMYK 1 <00000000 FF000000>]", 2, std::string("\xFF\xFF\xFF\0\xFF\xFF", 6)},
      {"[/Indexed /DeviceGray 2 5 0 R]", 3, std::string("\x01\x01\x01\x02\x02\x02\0\0\0", 9)},
      {"[/Indexed [/ICCBased 6 0 R] 0 <AABBCC>]", 1, "\xAA\xBB\xCC"},
      {"[/Indexed [/DeviceN [/Cyan /Magenta] /DeviceCMYK << /FunctionType 2 /Domain [0 1] >>] 1 <FF00 00FF>]", 2,
       std::string("\0\xFF\xFF\xFF\0\xFF", 6)},
      // hival is held to 0..255.
      {"[/Indexed /DeviceGray 300 <01>]", 256, std::string("\x01\x01\x01") + std::string(765, '\0')},
      {"[/Indexed /DeviceGray -5 <09>]", 1, "\x09\x09\x09"},
  };
  for (const auto& c : cases) {
    Spaces t;
    t.Define(5, t.Stream("<< >>", "\x01\x02"));
    t.Define(6, t.Stream("<< /N 3 >>", ""));
    auto* ix = t.Object<TIndexedColor>(c.array, "/I", CS::csIndexed);
    ASSERT_TRUE(ix) << c.array;
    EXPECT_EQ(ix->GetEntriesCount(), c.entries) << c.array;
    EXPECT_EQ(ix->GetRGBColorPalette(false), c.palette) << c.array;
  }
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(IndexedColor, PaletteIsBuiltOnceAndReportsUnsupportedBases) {
  Spaces s;
  auto* cmyk = s.Object<TIndexedColor>("[/Indexed /DeviceCMYK 1 <FFFFFFFF 00FFFFFF>]", "/I", CS::csIndexed);
  // Inverted bytes: white, then cyan; later calls keep the first palette.
  EXPECT_EQ(cmyk->GetRGBColorPalette(true), std::string("\xFF\xFF\xFF\0\xFF\xFF", 6));
  EXPECT_EQ(cmyk->GetRGBColorPalette(false), std::string("\xFF\xFF\xFF\0\xFF\xFF", 6));
  EXPECT_EQ(ToRgb(cmyk->GetColor(1)), kCyan);

  vxtest::MessageCapture messages;
  auto* pattern = s.Object<TIndexedColor>("[/Indexed /Pattern 1 <00 01>]", "/J", CS::csIndexed);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(ToRgb(pattern->GetColor(0)), kBlack);
  EXPECT_TRUE(pattern->GetRGBColorPalette(false).empty());
  EXPECT_EQ(messages.Utf8(),
            std::vector<std::string>{"Cannot generate color palette from indexed color space. base color space: Pattern"});
}

TEST(IndexedColor, LabAndSeparationBasesGivePalettes) {
  Spaces s;
  vxtest::MessageCapture messages;
  // L* = byte * 100 / 255, a* and b* over /Range: 00 80 80 is black, FF 80 80 near white.
  auto* lab = s.Object<TIndexedColor>(
      "[/Indexed [/Lab << /WhitePoint [0.9505 1 1.089] /Range [-128 127 -128 127] >>] 1 <008080 FF8080>]", "/L",
      CS::csIndexed);
  const std::string p = lab->GetRGBColorPalette(false);
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p.substr(0, 3), std::string(3, '\0'));
  for (int k = 3; k < 6; ++k) EXPECT_GE(uint8_t(p[size_t(k)]), 245) << k;
  // A tint of 0 is no ink, FF full black ink.
  auto* sep = s.Object<TIndexedColor>(
      "[/Indexed [/Separation /Black /DeviceGray << /FunctionType 2 /Domain [0 1] /C0 [1] /C1 [0] /N 1 >>] 1 <00FF>]",
      "/S", CS::csIndexed);
  EXPECT_EQ(sep->GetRGBColorPalette(false), std::string("\xFF\xFF\xFF\0\0\0", 6));
  EXPECT_TRUE(messages.Utf8().empty());
}

TEST(IndexedColor, ReportsWhatItCannotRead) {
  struct Case {
    const char* array;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"[/Indexed /DeviceRGB 1]",
       {"Invalid number of entries in Indexed color space. Name: /I",
        "Cannot found Lookup table in Indexed color space. Name: /I"}},
      {"[/Indexed /Foo 1 <00>]", {"Cannot found base colorspace names in Indexed color space. Name: /I"}},
      {"[/Indexed /DeviceRGB /One <00>]", {"Cannot found Hival in Indexed color space. Name: /I"}},
      {"[/Indexed /DeviceRGB 1 7]", {"Cannot found Lookup table in Indexed color space. Name: /I"}},
  };
  for (const auto& c : cases) {
    Spaces s;
    vxtest::MessageCapture messages;
    auto* ix = s.Object<TIndexedColor>(c.array, "/I", CS::csIndexed);
    ASSERT_TRUE(ix);
    EXPECT_EQ(messages.Utf8(), c.messages) << c.array;
  }
}

}  // namespace
