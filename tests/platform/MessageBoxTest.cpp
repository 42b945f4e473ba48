#include <gtest/gtest.h>

#include "platform/MessageBox.h"
#include "support/MessageCapture.h"

using vx::platform::ShowMessageBox;

TEST(MessageBox, HookSeesMessagesWhateverTheSilentMode) {
  vxtest::MessageCapture cap;
  ShowMessageBox(u"vexlarion error", u"one", true);
  ShowMessageBox(u"vexlarion error", u"two", false);
  ASSERT_EQ(cap.Texts().size(), 2u);
  EXPECT_EQ(cap.Texts()[0], u"one");
  EXPECT_EQ(cap.Captions()[1], u"vexlarion error");
}

TEST(MessageBox, DefaultWriterIsOneLineOnStderrAndSilentWritesNothing) {
  testing::internal::CaptureStderr();
  ShowMessageBox(u"vexlarion error", u"bad\nthing", false);
  ShowMessageBox(u"vexlarion error", u"hidden", true);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "vexlarion error: bad thing\n");
}

TEST(MessageBox, Utf16ToUtf8HandlesSurrogates) {
  EXPECT_EQ(vx::platform::Utf16ToUtf8(u"a\u00e9\U0001F600"), "a\xc3\xa9\xf0\x9f\x98\x80");
  std::u16string lone(1, char16_t(0xD800));
  EXPECT_EQ(vx::platform::Utf16ToUtf8(lone), "\xef\xbf\xbd");
}
