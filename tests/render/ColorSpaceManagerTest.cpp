#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/uColorSpaceManager.h"
#include "support/MessageCapture.h"
#include "support/ObjectFixture.h"

using namespace vx;

namespace {

using CS = TPdfColorSpace;

struct Spaces : vxtest::ObjectFixture {
  TColorSpaceManager manager{&doc};
  TGenericColorSpace ParseArray(std::string_view text, const AnsiString& name = "") {
    return manager.ParseColorSpaceArray(Array(text), name);
  }
};

std::string ParseMessage(const std::string& array, const std::string& cs) {
  return "Unable to parse color space array. Array: " + array + "\rCS: " + cs;
}

TEST(ColorSpaceManager, FamilyNames) {
  struct Case {
    const char* name;
    CS family;
  };
  for (const Case c : {Case{"/DeviceRGB", CS::csDeviceRGB}, {"DeviceRGB", CS::csDeviceRGB}, {"deviceRGB", CS::csUnknown},
                       {"/DeviceGray", CS::csDeviceGray}, {"DeviceCMYK", CS::csDeviceCMYK}, {"/Pattern", CS::csPattern},
                       {"/CalRGB", CS::csUnknown}, {"/Lab", CS::csUnknown}, {"", CS::csUnknown}, {"/", CS::csUnknown},
                       {"//DeviceRGB", CS::csUnknown}}) {
    const TGenericColorSpace g = TColorSpaceManager::NameToGenericColorSpace(c.name);
    EXPECT_EQ(g.ColorSpace, c.family) << c.name;
    EXPECT_EQ(g.CSObject, nullptr) << c.name;
  }
  const std::pair<CS, const char*> names[] = {
      {CS::csUnknown, ""},          {CS::csDeviceGray, "DeviceGray"}, {CS::csDeviceRGB, "DeviceRGB"},
      {CS::csDeviceCMYK, "DeviceCMYK"}, {CS::csCalGray, "CalGray"}, {CS::csCalRGB, "CalRGB"},
      {CS::csLab, "Lab"},           {CS::csICCBased, "ICCBased"},   {CS::csIndexed, "Indexed"},
      {CS::csPattern, "Pattern"},   {CS::csSeparation, "Separation"}, {CS::csDeviceN, "DeviceN"},
      {CS(99), ""},
  };
  for (const auto& [family, name] : names)
    EXPECT_EQ(TColorSpaceManager::GenericColorSpaceToName({family, nullptr}), name);
}

TEST(ColorSpaceManager, ArraysOfTheDeviceAndMappedFamilies) {
  struct Case {
    std::string profileDict;  // the stream of object 5, "" for none
    std::string array;
    CS family;
    bool reported;
  };
  const Case cases[] = {
      {"<< /N 4 >>", "[/ICCBased 5 0 R]", CS::csDeviceCMYK, false},
      {"<< /N 3 /Alternate /DeviceGray >>", "[/ICCBased 5 0 R]", CS::csDeviceRGB, false},
      {"<< /N 1 >>", "[/ICCBased 5 0 R]", CS::csDeviceGray, false},
      {"<< /N 2 >>", "[/ICCBased 5 0 R]", CS::csDeviceGray, true},
      {"<< /N 4.4 >>", "[/ICCBased 5 0 R]", CS::csDeviceCMYK, false},
      // An indirect /N is followed: a CMYK profile stays CMYK.
      {"<< /N 6 0 R >>", "[/ICCBased 5 0 R]", CS::csDeviceCMYK, false},
      {"<< /Alternate /DeviceGray >>", "[/ICCBased 5 0 R]", CS::csDeviceGray, false},
      {"<< /Alternate 7 0 R >>", "[/ICCBased 5 0 R]", CS::csDeviceCMYK, false},
      {"<< >>", "[/ICCBased 5 0 R]", CS::csDeviceRGB, false},
      {"<< /Alternate [/CalGray << >>] >>", "[/ICCBased 5 0 R]", CS::csDeviceRGB, false},
      {"<< /Alternate /Lab >>", "[/ICCBased 5 0 R]", CS::csDeviceGray, true},
      {"", "[/ICCBased 5 0 R]", CS::csDeviceGray, true},  // no stream
      {"", "[/ICCBased]", CS::csDeviceGray, true},
      {"", "[/CalRGB << /WhitePoint [0.95 1 1.09] >>]", CS::csDeviceRGB, false},
      {"", "[/DeviceRGB]", CS::csDeviceRGB, false},
      {"", "[/CalGray << >>]", CS::csDeviceGray, false},
      {"", "[/DeviceGray]", CS::csDeviceGray, false},
      {"", "[/DeviceCMYK]", CS::csDeviceCMYK, false},
      {"", "[/Pattern]", CS::csPattern, false},
      {"", "[/Foo]", CS::csDeviceGray, true},
      {"", "[]", CS::csDeviceGray, true},
      {"", "[(DeviceRGB)]", CS::csDeviceGray, true},
      {"", "[/devicergb]", CS::csDeviceGray, true},
  };
  for (const auto& c : cases) {
    Spaces s;
    s.Define(6, s.Parse("4"));
    s.Define(7, s.Parse("/DeviceCMYK"));
    if (!c.profileDict.empty()) s.Define(5, s.Stream(c.profileDict, "profile"));
    vxtest::MessageCapture messages;
    TPDFArray* array = s.Array(c.array);
    const TGenericColorSpace g = s.manager.ParseColorSpaceArray(array, "/CS0");
    EXPECT_EQ(g.ColorSpace, c.family) << c.profileDict << " " << c.array;
    EXPECT_EQ(g.CSObject, nullptr) << c.array;
    if (c.reported)
      EXPECT_EQ(messages.Utf8(), std::vector<std::string>{ParseMessage(array->AsAnsiString(), "/CS0")}) << c.array;
    else
      EXPECT_TRUE(messages.Texts().empty()) << c.profileDict << " " << c.array;
  }
  Spaces s;
  vxtest::MessageCapture messages;
  EXPECT_EQ(s.ParseArray("[/Foo]", "/Name").ColorSpace, CS::csDeviceGray);
  EXPECT_EQ(messages.Utf8(), std::vector<std::string>{"Unable to parse color space array. Array: [ /Foo ]\rCS: /Name"});
}

TEST(ColorSpaceManager, ColourObjectsAreFoundAgainByResourceName) {
  Spaces s;
  vxtest::MessageCapture messages;
  const char* arrays[] = {
      "[/Lab << /WhitePoint [0.9505 1 1.089] >>]",
      "[/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] >>]",
      "[/Indexed /DeviceRGB 1 <000000FFFFFF>]",
      "[/DeviceN [/Cyan] /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C1 [1 0 0 0] >>]",
      "[/Pattern /DeviceRGB]",
  };
  const CS families[] = {CS::csLab, CS::csSeparation, CS::csIndexed, CS::csDeviceN, CS::csPattern};
  for (size_t i = 0; i < std::size(arrays); ++i) {
    const TGenericColorSpace a = s.ParseArray(arrays[i], "/CS1");
    const TGenericColorSpace b = s.ParseArray(arrays[i], "/CS1");
    const TGenericColorSpace c = s.ParseArray(arrays[i], "");
    const TGenericColorSpace d = s.ParseArray(arrays[i], "");
    EXPECT_EQ(a.ColorSpace, families[i]) << arrays[i];
    ASSERT_NE(a.CSObject, nullptr) << arrays[i];
    EXPECT_EQ(a.CSObject, b.CSObject) << arrays[i];
    EXPECT_NE(c.CSObject, d.CSObject) << arrays[i];
    EXPECT_NE(a.CSObject, c.CSObject) << arrays[i];
  }
  EXPECT_EQ(s.manager.FLABColors.size(), 3u);
  // Another Lab space under a name already used shares the object made first.
  const TGenericColorSpace other = s.ParseArray("[/Lab << /WhitePoint [0.5 1 0.5] >>]", "/CS1");
  EXPECT_EQ(other.CSObject, s.manager.FLABColors[0].get());
  EXPECT_EQ(static_cast<TLABColor*>(other.CSObject)->FWhitePointX, 0.9505f);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST(ColorSpaceManager, PatternSpacesKeepTheirUnderlyingSpace) {
  Spaces s;
  struct Case {
    const char* array;
    CS base;  // csUnknown: no underlying space
  };
  for (const Case c : {Case{"[/Pattern /DeviceRGB]", CS::csDeviceRGB}, {"[/Pattern /DeviceGray]", CS::csDeviceGray},
                       {"[/Pattern [/ICCBased 5 0 R]]", CS::csDeviceCMYK},
                       {"[/Pattern [/Indexed /DeviceRGB 0 <FF0000>]]", CS::csIndexed},
                       {"[/Pattern]", CS::csUnknown}, {"[/Pattern /Pattern]", CS::csUnknown},
                       {"[/Pattern /CS9]", CS::csUnknown}}) {
    s.Define(5, s.Stream("<< /N 4 >>", ""));
    const TGenericColorSpace g = s.ParseArray(c.array);
    EXPECT_EQ(g.ColorSpace, CS::csPattern) << c.array;
    if (c.base == CS::csUnknown) {
      EXPECT_EQ(g.CSObject, nullptr) << c.array;
    } else {
      ASSERT_NE(g.CSObject, nullptr) << c.array;
      EXPECT_EQ(static_cast<TPatternColor*>(g.CSObject)->FBaseColorSpace.ColorSpace, c.base) << c.array;
    }
  }
}

TEST(ColorSpaceManager, SelfReferringSpacesEnd) {
  Spaces s;
  vxtest::MessageCapture messages;
  // An Indexed space whose base is itself, and a DeviceN space whose alternate is itself.
  s.Define(5, s.Parse("[/Indexed 5 0 R 1 <00112233445566>]"));
  s.Define(6, s.Parse("[/DeviceN [/Spot] 6 0 R << /FunctionType 2 /Domain [0 1] >>]"));
  s.Define(7, s.Parse("[/Pattern 7 0 R]"));
  for (int n : {5, 6, 7}) {
    const TGenericColorSpace g = s.manager.ParseColorSpaceArray(AsArray(s.indirect[n]), "/CS0");
    EXPECT_NE(g.ColorSpace, CS::csUnknown);
    ColorFromComponents(g, std::vector<float>{1.0f});  // converts without endless recursion
  }
  EXPECT_FALSE(messages.Texts().empty());
  EXPECT_LT(messages.Texts().size(), 64u);
}

TEST(ColorSpaceManager, SelectsByNameThroughTheResources) {
  Spaces s;
  TPDFDictionary* resources = AsDictionary(s.Parse(
      "<< /ColorSpace << /CS0 [/Separation /Spot /DeviceGray << /FunctionType 2 /Domain [0 1] >>] /Alias /CS0"
      " /Direct /DeviceCMYK /Self /Self /A /B /B /A /Ind 9 0 R /CS#20X [/CalRGB << >>] /Num 3 >> >>"));
  s.Define(9, s.Parse("[/DeviceGray]"));
  struct Case {
    const char* name;
    CS family;
    const char* message;  // "" for none
  };
  const Case cases[] = {
      {"/DeviceRGB", CS::csDeviceRGB, ""},
      {"/Pattern", CS::csPattern, ""},
      {"/CS0", CS::csSeparation, ""},
      {"/Alias", CS::csSeparation, ""},
      {"/Direct", CS::csDeviceCMYK, ""},
      {"/Ind", CS::csDeviceGray, ""},
      {"/CS#20X", CS::csDeviceRGB, ""},
      {"/Self", CS::csUnknown, "ColorSpace Not Found : /Self"},
      {"/A", CS::csUnknown, "ColorSpace Not Found : /A"},
      {"/Num", CS::csUnknown, "ColorSpace Not Found : /Num"},
      {"/Missing", CS::csUnknown, "ColorSpace Not Found : /Missing"},
      {"/deviceRGB", CS::csUnknown, "ColorSpace Not Found : /deviceRGB"},
  };
  for (const auto& c : cases) {
    vxtest::MessageCapture messages;
    EXPECT_EQ(s.manager.SelectColorSpace(c.name, resources).ColorSpace, c.family) << c.name;
    if (*c.message)
      EXPECT_EQ(messages.Utf8(), std::vector<std::string>{c.message}) << c.name;
    else
      EXPECT_TRUE(messages.Texts().empty()) << c.name;
  }
  // The object is made once, under the name through which the array was reached.
  ASSERT_EQ(s.manager.FSeparationColors.size(), 1u);
  EXPECT_EQ(s.manager.FSeparationColors[0]->FResName, "/CS0");
  EXPECT_EQ(s.manager.SelectColorSpace("/CS0", resources).CSObject, s.manager.FSeparationColors[0].get());

  vxtest::MessageCapture messages;
  EXPECT_EQ(s.manager.SelectColorSpace("/CS0", nullptr).ColorSpace, CS::csUnknown);
  EXPECT_EQ(messages.Utf8(), std::vector<std::string>{"ColorSpace Not Found : /CS0"});
}

}  // namespace
