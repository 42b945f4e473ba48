#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "render/uColorSpaceManager.h"
#include "render/uTokenizer.h"
#include "support/MessageCapture.h"
#include "support/ObjectFixture.h"

using namespace vx;

namespace {

using CS = TPdfColorSpace;

struct Operands : vxtest::ObjectFixture {
  TColorSpaceManager manager{&doc};
  TTokenizer tokens{std::string_view()};
  TGenericColorSpace Space(std::string_view array) { return manager.ParseColorSpaceArray(Array(array), ""); }
  void Push(const std::vector<const char*>& items) {
    for (const char* item : items) tokens.PushAnsiString(item);
  }
};

struct Argb {
  int a, r, g, b;
  bool operator==(const Argb&) const = default;
};
std::ostream& operator<<(std::ostream& os, const Argb& c) {
  return os << "(" << c.a << ";" << c.r << "," << c.g << "," << c.b << ")";
}
Argb ToArgb(const TARGBColorByte& c) { return {c.Alpha, c.Red, c.Green, c.Blue}; }

TEST(ColorOperands, OneColourPerFamilyKeepingTheCurrentAlpha) {
  struct Case {
    const char* space;  // an array, or a family name
    std::vector<const char*> operands;
    Argb color;
    int left;  // operands left on the stack
  };
  const Case cases[] = {
      {"/DeviceGray", {"0.5"}, {77, 128, 128, 128}, 0},
      {"/DeviceRGB", {"9", "1", "0", "0"}, {77, 255, 0, 0}, 1},
      {"/DeviceCMYK", {"1", "0", "0", "0"}, {77, 0, 255, 255}, 0},
      {"[/CalRGB << >>]", {"0", "0", "1"}, {77, 0, 0, 255}, 0},
      {"[/Separation /S /DeviceCMYK << /FunctionType 2 /Domain [0 1] /C0 [0 0 0 0] /C1 [0 0 0 1] >>]", {"1"},
       {77, 0, 0, 0}, 0},
      {"[/Lab << >>]", {"100", "0", "0"}, {77, 255, 255, 255}, 0},
      // The first operand is the first colorant.
      {"[/DeviceN [/Cyan /Magenta] /DeviceCMYK << /FunctionType 2 /Domain [0 1] >>]", {"0.2", "0.7"},
       {77, 204, 77, 255}, 0},
      {"[/Indexed /DeviceRGB 1 <000000 102030>]", {"1"}, {77, 0x10, 0x20, 0x30}, 0},
      // Missing operands read as 0.
      {"/DeviceRGB", {"1"}, {77, 0, 0, 255}, 0},
  };
  for (const auto& c : cases) {
    Operands o;
    const TGenericColorSpace space = c.space[0] == '/' ? TColorSpaceManager::NameToGenericColorSpace(c.space) : o.Space(c.space);
    o.Push(c.operands);
    AnsiString pattern = "kept";
    vxtest::MessageCapture messages;
    const TARGBColorByte current{77, 1, 2, 3};
    EXPECT_EQ(ToArgb(LoadColorFromOperands(o.tokens, space, current, pattern)), c.color) << c.space;
    EXPECT_EQ(o.tokens.FStack.Count, c.left) << c.space;
    EXPECT_EQ(pattern, "kept");
    EXPECT_TRUE(messages.Texts().empty()) << c.space;
  }
}

TEST(ColorOperands, PatternBaseColoursUseTheUnderlyingSpace) {
  struct Case {
    const char* space;
    std::vector<const char*> operands;  // the name last
    Argb color;
    int left;
  };
  const Case cases[] = {
      {"/Pattern", {"/P1"}, {77, 0, 0, 0}, 0},
      {"/Pattern", {"0.5", "/P1"}, {77, 0, 0, 0}, 1},
      {"/Pattern", {"1", "0", "0", "/P1"}, {77, 255, 0, 0}, 0},
      {"[/Pattern]", {"0", "1", "0", "/P1"}, {77, 0, 255, 0}, 0},
      {"[/Pattern /DeviceRGB]", {"0", "0", "1", "/P1"}, {77, 0, 0, 255}, 0},
      {"[/Pattern /DeviceGray]", {"0.5", "/P1"}, {77, 128, 128, 128}, 0},
      {"[/Pattern /DeviceGray]", {"1", "1", "0.5", "/P1"}, {77, 128, 128, 128}, 2},
      {"[/Pattern /DeviceCMYK]", {"1", "0", "0", "0", "/P1"}, {77, 0, 255, 255}, 0},
      {"[/Pattern /DeviceCMYK]", {"1", "0", "0", "/P1"}, {77, 0, 0, 0}, 3},  // too few: no base colour
      {"[/Pattern [/Indexed /DeviceRGB 0 <0A0B0C>]]", {"0", "/P1"}, {77, 10, 11, 12}, 0},
  };
  for (const auto& c : cases) {
    Operands o;
    const TGenericColorSpace space = c.space[0] == '/' ? TColorSpaceManager::NameToGenericColorSpace(c.space) : o.Space(c.space);
    ASSERT_EQ(space.ColorSpace, CS::csPattern) << c.space;
    o.Push(c.operands);
    AnsiString pattern;
    EXPECT_EQ(ToArgb(LoadColorFromOperands(o.tokens, space, TARGBColorByte{77, 1, 2, 3}, pattern)), c.color) << c.space;
    EXPECT_EQ(pattern, "/P1") << c.space;
    EXPECT_EQ(o.tokens.FStack.Count, c.left) << c.space;
  }
}

TEST(ColorOperands, SpacesWithoutValuesPopNothingAndKeepTheColour) {
  struct Case {
    TGenericColorSpace space;
    const char* message;
  };
  const Case cases[] = {
      {{CS::csUnknown, nullptr}, "Cannot load Color source. Color space: "},
      {{CS::csCalRGB, nullptr}, "Cannot load Color source. Color space: CalRGB"},
      {{CS::csICCBased, nullptr}, "Cannot load Color source. Color space: ICCBased"},
      {{CS::csSeparation, nullptr}, "Cannot load Color source. Color space: Separation"},
  };
  for (const auto& c : cases) {
    Operands o;
    o.Push({"1", "0.5"});
    AnsiString pattern;
    vxtest::MessageCapture messages;
    const TARGBColorByte current{9, 1, 2, 3};
    EXPECT_EQ(ToArgb(LoadColorFromOperands(o.tokens, c.space, current, pattern)), ToArgb(current));
    EXPECT_EQ(o.tokens.FStack.Count, 2);
    EXPECT_EQ(messages.Utf8(), std::vector<std::string>{c.message});
  }
  // A DeviceN space without colorants takes no values either.
  Operands o;
  vxtest::MessageCapture quiet;
  const TGenericColorSpace none = o.Space("[/DeviceN /Cyan /DeviceCMYK << /FunctionType 2 /Domain [0 1] >>]");
  quiet.Clear();
  o.Push({"1"});
  AnsiString pattern;
  vxtest::MessageCapture messages;
  EXPECT_EQ(ToArgb(LoadColorFromOperands(o.tokens, none, TARGBColorByte{9, 1, 2, 3}, pattern)), (Argb{9, 1, 2, 3}));
  EXPECT_EQ(o.tokens.FStack.Count, 1);
  EXPECT_EQ(messages.Utf8(), std::vector<std::string>{"Cannot load Color source. Color space: DeviceN"});
}

TEST(ColorOperands, ManyColorantsCostOnlyTheOperandsGiven) {
  // A DeviceN space with 500000 colorants, set 200000 times with two operands each: the operands
  // fill the last two colorants, the missing ones read as 0. Visiting every colorant on each call
  // would take a hundred billion steps.
  Operands o;
  std::string names;
  for (int i = 0; i < 500000; ++i) names += " /S" + std::to_string(i);
  vxtest::MessageCapture quiet;
  const TGenericColorSpace space = o.Space(
      "[/DeviceN [" + names + "] /DeviceRGB << /FunctionType 2 /Domain [0 1] /C0 [1 1 1] /C1 [1 0 0] >>]");
  ASSERT_EQ(ColorComponentsCount(space), 500000);
  AnsiString pattern;
  for (int call = 0; call < 200000; ++call) {
    o.Push({"1", "1"});
    const TARGBColorByte c = LoadColorFromOperands(o.tokens, space, TARGBColorByte{77, 1, 2, 3}, pattern);
    ASSERT_EQ(ToArgb(c), (Argb{77, 255, 255, 255})) << call;
    ASSERT_EQ(o.tokens.FStack.Count, 0) << call;
  }
  // With the colorants given, the first operand is the first colorant.
  o.Push({"1"});
  for (int i = 1; i < 500000; ++i) o.tokens.PushAnsiString("0");
  EXPECT_EQ(ToArgb(LoadColorFromOperands(o.tokens, space, TARGBColorByte{77, 1, 2, 3}, pattern)),
            (Argb{77, 255, 0, 0}));
  EXPECT_EQ(o.tokens.FStack.Count, 0);
}

TEST(ColorOperands, ValuesFromArraysInEverySpace) {
  Operands o;
  EXPECT_EQ(ColorComponentsCount({CS::csDeviceGray, nullptr}), 1);
  EXPECT_EQ(ColorComponentsCount({CS::csDeviceRGB, nullptr}), 3);
  EXPECT_EQ(ColorComponentsCount({CS::csDeviceCMYK, nullptr}), 4);
  EXPECT_EQ(ColorComponentsCount({CS::csPattern, nullptr}), 0);
  EXPECT_EQ(ColorComponentsCount(o.Space("[/Lab << >>]")), 3);
  EXPECT_EQ(ColorComponentsCount(o.Space("[/DeviceN [/A /B /C] /DeviceGray << /FunctionType 2 /Domain [0 1] >>]")), 3);
  EXPECT_EQ(ToArgb(ColorFromComponents({CS::csDeviceRGB, nullptr}, std::vector<float>{2, -1, 0.5f})),
            (Argb{255, 255, 0, 128}));
  EXPECT_EQ(ToArgb(ColorFromComponents({CS::csDeviceGray, nullptr}, std::vector<float>{})), (Argb{255, 0, 0, 0}));
  EXPECT_EQ(ToArgb(ColorFromComponents({CS::csPattern, nullptr}, std::vector<float>{1, 1, 1})), (Argb{255, 0, 0, 0}));
}

}  // namespace
