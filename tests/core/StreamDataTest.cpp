#include <gtest/gtest.h>

#include <string>

#include "core/AnsiStr.h"
#include "core/uPDFParser.h"
#include "support/MessageCapture.h"

using namespace vx;

namespace {

const char kAlert[] = "CheckStreamData alert: Invalid stream/endstream Offset detected for object: ";

struct Found {
  bool ok = false;
  std::string bytes;
  int64_t start = 0, len = 0;
  std::vector<std::string> messages;
};

// Parses the dictionary at the start of Data, as the object decoder does, and locates the stream.
Found Locate(const std::string& data, TPDFDocument* doc = nullptr) {
  TPDFDocument own;
  if (!doc) doc = &own;
  vxtest::MessageCapture cap;
  Found f;
  auto* dict = AsDictionary(doc->ParseObject(data));
  EXPECT_NE(dict, nullptr) << data;
  f.ok = CheckStreamData(dict, data, f.start, f.len);
  if (f.ok) f.bytes = Copy(data, f.start, f.len);
  f.messages = cap.Utf8();
  return f;
}

}  // namespace

TEST(ObjectHeader, RecognisesNumberGenerationAndObj) {
  struct Case {
    std::string text;
    int32_t result, num, gen;
  };
  const Case cases[] = {
      {"12 0 obj<</Type/Page>>", 8, 12, 0},
      {"12 0 obj\n<<", 9, 12, 0},  // the white space after obj counts
      {"3 1 obj[1]", 7, 3, 1},
      {"7 0 obj/Name", 7, 7, 0},
      {"  45 2 obj", 10, 45, 2},
      {"x 7 1 obj\r\n", 10, 7, 1},  // leading bytes are passed over; the last byte stays
      {"% 12 0 obj", 0, -1, -1},
      {"12 0 R", 0, -1, -1},
      {"12 0 objx", 0, -1, -1},
      {"12 0 obj(", 0, -1, -1},
      {"12.5 0 obj", 0, -1, -1},
      {"12 obj", 0, -1, -1},
      {"99999999999 0 obj", 0, -1, -1},  // beyond the integer range: no header
      {"7 4294967296 obj", 16, 7, 2147483647},  // a generation saturates, as in references
      {"7 123456789012345678901 obj", 0, -1, -1},
      {"endobj", 0, -1, -1},
      {"", 0, -1, -1},
  };
  for (const Case& c : cases) {
    int32_t num = -1, gen = -1;
    EXPECT_EQ(ParseObjectHeader(c.text, num, gen), c.result) << c.text;
    EXPECT_EQ(num, c.num) << c.text;
    EXPECT_EQ(gen, c.gen) << c.text;
  }
}

TEST(StreamData, ExactLengthIsFoundWithoutAlert) {
  struct Case {
    std::string data, bytes;
  };
  const Case cases[] = {
      {" <</Length 3>>\nstream\nabc\nendstream\nendobj\n", "abc"},
      {"<</Length 5>>stream\r\nhello\r\nendstream", "hello"},
      {"<</Length 5>>\nstream\rhello\rendstream", "hello"},
      {"<</Length 4 /Filter /X>>\nstream\n\n\r\n\n\nendstream", "\n\r\n\n"},  // data that is all EOLs
      {"<</Length 0>>\nstream\n\nendstream", ""},
      // The data holds "endstream" itself; the length and the last keyword decide.
      {"<</Length 12>>\nstream\nxxendstreamx\nendstream\nendobj", "xxendstreamx"},
  };
  for (const Case& c : cases) {
    Found f = Locate(c.data);
    EXPECT_TRUE(f.ok) << c.data;
    EXPECT_EQ(f.bytes, c.bytes) << c.data;
    EXPECT_EQ(f.len, static_cast<int64_t>(c.bytes.size())) << c.data;
    EXPECT_TRUE(f.messages.empty()) << c.data;
  }
  // A short dictionary: the keyword lies close to the start of the text.
  Found tiny = Locate("<</Length 2>>stream\nab\nendstream");
  EXPECT_TRUE(tiny.ok);
  EXPECT_EQ(tiny.bytes, "ab");
  EXPECT_TRUE(tiny.messages.empty());
}

TEST(StreamData, LengthCountsFromTheFirstStreamWhenMoreFollows) {
  // The object's text runs on to the next object, whose stream ends with the last "endstream".
  Found f = Locate("<</Length 3>>\nstream\nabc\nendstream\nendobj\n4 0 obj\n<<>>\nstream\nxyz\nendstream");
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.bytes, "abc");
  EXPECT_TRUE(f.messages.empty());
}

TEST(StreamData, IndirectLengthIsFollowed) {
  TPDFDocument doc;
  TPDFObject* eight = doc.CreateObjectNumeric(8);
  doc.SetIndirectObjectResolver([&](int32_t n, int32_t g) { return n == 8 && g == 0 ? eight : nullptr; });
  Found f = Locate("<</Length 8 0 R>>\nstream\nabcdefgh\nendstream", &doc);
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.bytes, "abcdefgh");
  EXPECT_TRUE(f.messages.empty());
}

TEST(StreamData, WrongOrMissingLengthFallsBackWithAlert) {
  struct Case {
    std::string data, bytes;
  };
  const Case cases[] = {
      {"<</Length 13>>\nstream\nabc\nendstream", "abc\n"},  // 10 too large: up to "endstream"
      {"<</Length 1>>\nstream\r\nabc\r\nendstream", "abc\r\n"},
      {"<<>>\nstream\n  abc\nendstream", "abc\n"},  // no Length: white space after "stream" is skipped
      {"<</Length /Three>>\nstream\nabc\nendstream", "abc\n"},
      {"<</Length -4>>\nstream\nabc\nendstream", "abc\n"},
      {"<</Length 2147483647>>\nstream\nabc\nendstream", "abc\n"},
      {"<</Length 3 0 R>>\nstream\nabc\nendstream", "abc\n"},  // unresolvable reference
      // "endstream." is no keyword: the real one further on ends the data, or else "endobj".
      {"<</Length 5>>\nstream\nab endstream. (endstream ) cd\nendstream", "ab endstream. (endstream ) cd\n"},
      {"<</Length 30>>\nstream\n(endobj )\nendstream.\ncd\nendobj\nxref", "(endobj )\nendstream.\ncd\n"},
  };
  for (const Case& c : cases) {
    Found f = Locate(c.data);
    EXPECT_TRUE(f.ok) << c.data;
    EXPECT_EQ(f.bytes, c.bytes) << c.data;
    ASSERT_EQ(f.messages.size(), 1u) << c.data;
    EXPECT_EQ(f.messages[0], kAlert + c.data);
  }
}

TEST(StreamData, AlertQuotesAtMostTheStartOfTheObject) {
  const std::string data = "<</Length 1>>\nstream\n" + std::string(100000, 'x') + "\nendstream";
  Found f = Locate(data);
  EXPECT_TRUE(f.ok);
  EXPECT_EQ(f.bytes.size(), 100001u);
  ASSERT_EQ(f.messages.size(), 1u);
  EXPECT_EQ(f.messages[0], kAlert + data.substr(0, 200));
}

TEST(StreamData, AlertIsBuiltOnlyWhenSomeoneSeesIt) {
  const int32_t silent = SilentMode.load();
  // No hook: stderr in loud mode only. A hook that sees everything, or one that respects
  // silent mode.
  SilentMode = 1;
  EXPECT_FALSE(ErrorShown());
  SilentMode = 0;
  EXPECT_TRUE(ErrorShown());
  SilentMode = 1;
  {
    vxtest::MessageCapture always;
    EXPECT_TRUE(ErrorShown());
  }
  VxlSetMessageHook([](const char16_t*, const char16_t*, void*) {}, nullptr, 0);
  EXPECT_FALSE(ErrorShown());
  SilentMode = 0;
  EXPECT_TRUE(ErrorShown());
  VxlSetMessageHook(nullptr, nullptr, 0);
  SilentMode = silent;
}

TEST(StreamData, NoStreamGivesFalse) {
  struct Case {
    std::string data;
    bool alert;
  };
  const Case cases[] = {
      {"<</Length 3>>\nendobj", false},
      {"<</Length 3>>\nstream\nabc\n", false},   // no "endstream"
      {"endstream", false},                      // the last "endstream" at index 1
      {"<<>>stream\nendstream", true},           // nothing between the keywords
  };
  for (const Case& c : cases) {
    TPDFDocument doc;
    vxtest::MessageCapture cap;
    int64_t start = -1, len = -1;
    auto* dict = AsDictionary(doc.ParseObject(c.data));
    EXPECT_FALSE(CheckStreamData(dict, c.data, start, len)) << c.data;
    EXPECT_EQ(start, 0);
    EXPECT_EQ(len, 0);
    EXPECT_EQ(cap.Texts().size(), c.alert ? 1u : 0u) << c.data;
  }
}
