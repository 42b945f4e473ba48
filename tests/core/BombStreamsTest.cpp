// The bomb fixtures decode to exactly what they promise.
#include <gtest/gtest.h>

#include <string>

#include "core/uCompression.h"
#include "support/BombStreams.h"

using namespace vx;

TEST(BombStreams, DeflateRunAndLzwRunDecodeToTheirRuns) {
  for (uint64_t count : {0ull, 1ull, 258ull, 259ull, 100000ull}) {
    const std::string in = vxtest::DeflateRun("head", '\xE9', count, "tail");
    EXPECT_TRUE(InflateString(in) == "head" + std::string(count, '\xE9') + "tail") << count;
  }
  const std::string lzw = vxtest::LzwRun('q', 100000);
  TLZWDecodeParameters params;
  for (bool early : {true, false}) {
    TLZWDecoder decoder;
    const std::string out = early ? decoder.DecompressEarly(lzw, params) : decoder.DecompressNotEarly(lzw, params);
    EXPECT_GE(out.size(), 100000u) << early;
    EXPECT_TRUE(out == std::string(out.size(), 'q')) << early;
  }
}
