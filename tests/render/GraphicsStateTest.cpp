#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "render/uGraphics.h"
#include "support/MessageCapture.h"

using namespace vx;

namespace {

bool SameColor(const TARGBColorByte& a, const TARGBColorByte& b) {
  return a.Alpha == b.Alpha && a.Red == b.Red && a.Green == b.Green && a.Blue == b.Blue;
}

class FakeColorObject : public TColorSpaceObject {};

// A snapshot whose release is counted (the drawing layer's types stay opaque here).
template <class T>
std::shared_ptr<T> CountedSnapshot(int& released) {
  static char storage;
  return std::shared_ptr<T>(reinterpret_cast<T*>(&storage), [&released](T*) { ++released; });
}

TEST(GraphicsState, NewStateHasTheInitialValues) {
  TGraphicsConfiguration g;
  EXPECT_EQ(g.LineWidth, 1.0f);
  EXPECT_EQ(g.MiterLimit, 10.0f);
  EXPECT_EQ(g.TextScaling, 100.0f);
  EXPECT_EQ(g.TextSize, 12.0f);
  EXPECT_EQ(g.Flatness, 1.0f);
  EXPECT_EQ(g.Smoothness, 1.0f);
  EXPECT_TRUE(SameColor(g.FillColor, TARGBColorByte{255, 0, 0, 0}));
  EXPECT_TRUE(SameColor(g.StrokeColor, TARGBColorByte{255, 0, 0, 0}));
  EXPECT_EQ(g.FillColorSpace.ColorSpace, TPdfColorSpace::csDeviceGray);
  EXPECT_EQ(g.StrokeColorSpace.ColorSpace, TPdfColorSpace::csDeviceGray);
  EXPECT_EQ(g.FillColorSpace.CSObject, nullptr);
  for (const TPDFMatrix& m : {g.CTM, g.TM, g.TLM, g.PTM}) EXPECT_EQ(m, IdentityMatrix);
  EXPECT_EQ(g.X, -1.0f);
  EXPECT_EQ(g.Y, -1.0f);
  EXPECT_EQ(g.DashEntries, 0);
  EXPECT_TRUE(g.DashArray.empty());
  EXPECT_EQ(g.SMask, nullptr);
  EXPECT_EQ(g.ClipRegion, nullptr);
  EXPECT_EQ(g.LastPath, nullptr);
  EXPECT_TRUE(g.BlendMode.empty() && g.TextFont.empty() && g.FillPattern.FName.empty());
}

TEST(GraphicsState, ResetRestoresInitialValuesAndKeepsTheSnapshots) {
  int released = 0;
  FakeColorObject separation;
  TGraphicsConfiguration g;
  g.LineWidth = 4;
  g.FillColor = TARGBColorByte{128, 10, 20, 30};
  g.FillColorSpace = TGenericColorSpace{TPdfColorSpace::csSeparation, &separation};
  g.DashArray = {3, 3};
  g.DashEntries = 2;
  g.TextFont = "/F1";
  g.TM = MakeMatrix(2, 0, 0, 2, 5, 5);
  g.X = 7;
  g.BlendMode = "Multiply";
  g.FillPattern.FName = "/P1";
  g.FillPattern.FXStep = 10;
  g.RenderingIntent = "/Perceptual";
  g.ClipRegion = CountedSnapshot<gdip::Region>(released);
  g.LastPath = CountedSnapshot<gdip::GraphicsPath>(released);
  ResetGraphicsConfiguration(g);
  EXPECT_EQ(g.LineWidth, 1.0f);
  EXPECT_TRUE(SameColor(g.FillColor, OpaqueBlack));
  EXPECT_EQ(g.FillColorSpace.ColorSpace, TPdfColorSpace::csDeviceGray);
  EXPECT_EQ(g.FillColorSpace.CSObject, nullptr);
  EXPECT_TRUE(g.DashArray.empty());
  EXPECT_EQ(g.DashEntries, 0);
  EXPECT_EQ(g.TextFont, "");
  EXPECT_EQ(g.TM, IdentityMatrix);
  EXPECT_EQ(g.X, -1.0f);
  EXPECT_EQ(g.BlendMode, "");
  EXPECT_EQ(g.FillPattern.FName, "");
  // Left alone:
  EXPECT_EQ(g.FillPattern.FXStep, 10.0f);
  EXPECT_EQ(g.RenderingIntent, "/Perceptual");
  EXPECT_NE(g.ClipRegion, nullptr);
  EXPECT_NE(g.LastPath, nullptr);
  EXPECT_EQ(released, 0);
}

TEST(GraphicsStateStack, RestoreUndoesEveryChangeSinceTheSave) {
  TGraphicsConfigurationStack stack;
  TGraphicsConfiguration g;
  g.DashArray = {2, 1};
  g.DashEntries = 2;
  stack.Push(g);
  g.FillColor = TARGBColorByte{255, 128, 128, 128};  // 0.5 g
  g.LineWidth = 2;
  g.DashArray.push_back(5);  // the saved copy has its own array
  g.TextFont = "/F2";
  g.TM = g.TLM = MakeMatrix(1, 0, 0, 1, 50, 60);
  g.CTM = MakeMatrix(2, 0, 0, 2, 0, 0);
  ASSERT_TRUE(stack.Pop(g));
  EXPECT_TRUE(SameColor(g.FillColor, OpaqueBlack));
  EXPECT_EQ(g.LineWidth, 1.0f);
  EXPECT_EQ(g.DashArray, (TSingleArray{2, 1}));
  EXPECT_EQ(g.TextFont, "");
  EXPECT_EQ(g.TM, IdentityMatrix);
  EXPECT_EQ(g.TLM, IdentityMatrix);
  EXPECT_EQ(g.CTM, IdentityMatrix);
  EXPECT_EQ(stack.Depth(), 0);
}

// The walk keeps its local CTM apart: `q` copies it into the state, `Q` copies it back.
TEST(GraphicsStateStack, LocalCtmComesBackAfterRestore) {
  TGraphicsConfigurationStack stack;
  TGraphicsConfiguration g;
  TPDFMatrix local = MakeMatrix(1, 0, 0, 1, 10, 10);
  g.CTM = local;
  stack.Push(g);
  local = MultiplyMatrix(MakeMatrix(3, 0, 0, 3, 0, 0), local);
  g.CTM = local;
  ASSERT_TRUE(stack.Pop(g));
  local = g.CTM;
  EXPECT_EQ(local, MakeMatrix(1, 0, 0, 1, 10, 10));
}

TEST(GraphicsStateStack, UnbalancedRestoreIsReportedOnceAndChangesNothing) {
  vxtest::MessageCapture messages;
  TGraphicsConfigurationStack stack;
  TGraphicsConfiguration g;
  g.LineWidth = 3;
  EXPECT_FALSE(stack.Pop(g));
  EXPECT_EQ(g.LineWidth, 3.0f);
  ASSERT_EQ(messages.Utf8(), (std::vector<std::string>{"Cannot restore Graphics State"}));
}

TEST(GraphicsStateStack, DeepNestingRestoresEachLevel) {
  TGraphicsConfigurationStack stack;
  TGraphicsConfiguration g;
  EXPECT_EQ(stack.Reserved(), 0);
  for (int level = 0; level < 1000; ++level) {
    g.LineWidth = static_cast<float>(level);
    g.TextFont = "/F" + std::to_string(level);
    stack.Push(g);
    EXPECT_GE(stack.Reserved(), 1);
  }
  EXPECT_EQ(stack.Count(), 1000);
  EXPECT_EQ(stack.Count() + stack.Reserved(), 1100);  // extended 100 at a time
  for (int level = 999; level >= 0; --level) {
    g.LineWidth = -1;
    ASSERT_TRUE(stack.Pop(g));
    ASSERT_EQ(g.LineWidth, static_cast<float>(level));
    ASSERT_EQ(g.TextFont, "/F" + std::to_string(level));
  }
  EXPECT_EQ(stack.Reserved(), 1100);  // never shrinks
}

TEST(GraphicsStateStack, SavesBeyondTheCapKeepNothingButStayPaired) {
  vxtest::MessageCapture messages;
  TGraphicsConfigurationStack stack;
  TGraphicsConfiguration g;
  const int32_t extra = 10;
  for (int32_t level = 0; level < TGraphicsConfigurationStack::MaxDepth + extra; ++level) {
    g.LineWidth = static_cast<float>(level);
    stack.Push(g);
  }
  EXPECT_EQ(stack.Count(), TGraphicsConfigurationStack::MaxDepth);
  EXPECT_EQ(stack.Depth(), TGraphicsConfigurationStack::MaxDepth + extra);
  EXPECT_EQ(stack.Count() + stack.Reserved(), TGraphicsConfigurationStack::MaxDepth);
  EXPECT_EQ(messages.Texts().size(), 1u);
  g.LineWidth = 77;
  for (int32_t i = 0; i < extra; ++i) EXPECT_FALSE(stack.Pop(g));
  EXPECT_EQ(g.LineWidth, 77.0f);
  ASSERT_TRUE(stack.Pop(g));
  EXPECT_EQ(g.LineWidth, static_cast<float>(TGraphicsConfigurationStack::MaxDepth - 1));
  EXPECT_EQ(messages.Texts().size(), 1u);  // neither the restores nor the full stack again
}

// A page saves, draws a form: the form may neither restore the page's save nor leave its own.
TEST(GraphicsStateStack, WalksRestoreOnlyTheirOwnSaves) {
  vxtest::MessageCapture messages;
  TGraphicsConfigurationStack stack;
  TGraphicsConfiguration g;
  TGraphicsWalkScope page(stack);
  g.LineWidth = 1;
  stack.Push(g);  // the Do handler's save
  g.LineWidth = 2;
  {
    TGraphicsWalkScope form(stack);
    EXPECT_FALSE(stack.Pop(g));  // an unbalanced Q inside the form
    EXPECT_EQ(g.LineWidth, 2.0f);
    stack.Push(g);
    stack.Push(g);  // two saves never restored
    g.LineWidth = 3;
    ASSERT_TRUE(stack.Pop(g));
    EXPECT_EQ(g.LineWidth, 2.0f);
    g.LineWidth = 4;
  }
  EXPECT_EQ(stack.Depth(), 1);
  ASSERT_TRUE(stack.Pop(g));  // the Do handler's restore finds its own save
  EXPECT_EQ(g.LineWidth, 1.0f);
  EXPECT_FALSE(stack.Pop(g));
  EXPECT_EQ(messages.Utf8(),
            (std::vector<std::string>{"Cannot restore Graphics State", "Cannot restore Graphics State"}));
}

TEST(GraphicsStateStack, WalkEndedByAnExceptionUnwinds) {
  TGraphicsConfigurationStack stack;
  TGraphicsConfiguration g;
  stack.Push(g);
  try {
    TGraphicsWalkScope walk(stack);
    for (int i = 0; i < 5; ++i) stack.Push(g);
    throw std::runtime_error("handler failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_EQ(stack.Depth(), 1);
  EXPECT_TRUE(stack.Pop(g));  // the outer walk's floor is back
}

TEST(GraphicsStateStack, SnapshotsLiveAsLongAsTheirHolder) {
  int released = 0;
  TGraphicsConfigurationStack stack;
  TGraphicsConfiguration g;
  {
    TGraphicsWalkScope walk(stack);
    g.ClipRegion = CountedSnapshot<gdip::Region>(released);
    g.LastPath = CountedSnapshot<gdip::GraphicsPath>(released);
    stack.Push(g);
    g.ClipRegion.reset();
    g.LastPath.reset();
    ASSERT_TRUE(stack.Pop(g));
    EXPECT_EQ(released, 0);
    EXPECT_EQ(g.LastPath.use_count(), 1);  // the restored state is the only holder
    g.ClipRegion.reset();
    g.LastPath.reset();
    EXPECT_EQ(released, 2);

    g.ClipRegion = CountedSnapshot<gdip::Region>(released);
    stack.Push(g);
    g.ClipRegion.reset();
    EXPECT_EQ(released, 2);
  }  // the save left behind is dropped with its snapshot
  EXPECT_EQ(released, 3);
}

}  // namespace
