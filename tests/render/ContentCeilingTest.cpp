// One rendering pass decodes a bounded amount of content: streams past the budget are skipped
// and the pass is marked cut.
#include <gtest/gtest.h>

#include "core/DecodeLimits.h"
#include "render/RasterizerFixture.h"
#include "support/BombStreams.h"
#include "support/MessageCapture.h"

namespace vxtest {
namespace {

using namespace vx;

TEST(ContentCeiling, APassDecodesABoundedAmountOfContent) {
  PageSetup setup;
  setup.contents = {"0 0 m"};
  // Four streams of 48 MiB: the third passes the budget of a pass, the fourth is not decoded.
  // One comment to the end: cheap to walk.
  const std::string bomb = PdfWriter::Deflate(DeflateRun("0 0 m\n%", ' ', 48 << 20));
  for (int n = 50; n < 54; ++n) setup.streams[n] = {"/Filter [/FlateDecode /FlateDecode]", bomb};
  auto doc = MakePageDocument(setup);
  static_assert(3 * (size_t(48) << 20) >= kMaxContentDecodedPerPass);
  TPostScriptRasterizer r(doc.get(), TRasterizerMode::rmTextExtraction);
  MessageCapture messages;
  auto stream = [&](int n) { return AsStream(doc->LookupIndirectObject(n, 0)->GetObject()); };
  for (int n = 50; n < 53; ++n) {
    r.ProcessPDFObject(stream(n), IdentityMatrix, false, false);
    EXPECT_TRUE(stream(n)->FUnfiltred) << n;
    EXPECT_FALSE(r.FContentCut) << n;
  }
  r.ProcessPDFObject(stream(53), IdentityMatrix, false, false);
  EXPECT_FALSE(stream(53)->FUnfiltred);
  EXPECT_TRUE(r.FContentCut);
  EXPECT_TRUE(messages.Contains("Content beyond the decoding limit of a page: drawing skipped"));
  // Streams decoded already cost nothing more and are walked again.
  messages.Clear();
  r.ProcessPDFObject(stream(50), IdentityMatrix, false, false);
  EXPECT_FALSE(messages.Contains("drawing skipped"));
}

}  // namespace
}  // namespace vxtest
