// Function tables of libraries opened on first use.
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/SharedLibrary.h"

namespace {

#define TEST_ZLIB_FUNCTIONS(X) X(zlibVersion) X(crc32)
struct TZlibFunctions {
  TEST_ZLIB_FUNCTIONS(VX_FUNCTION_MEMBER)
};

TEST(SharedLibrary, FillsTheTableWithTheLibrarysOwnFunctions) {
  const TZlibFunctions* z = vx::platform::LoadFunctionTable<TZlibFunctions>("libz.so.1", [](void* lib, TZlibFunctions& t) {
    bool ok = true;
    TEST_ZLIB_FUNCTIONS(VX_RESOLVE_FUNCTION)
    return ok;
  });
  ASSERT_NE(z, nullptr);
  EXPECT_STREQ(z->zlibVersion(), zlibVersion());
  const unsigned char text[] = "table";
  EXPECT_EQ(z->crc32(0, text, 5), crc32(0, text, 5));
}

TEST(SharedLibrary, AMissingLibraryOrFunctionGivesNoTable) {
  struct TOne {
    decltype(&::crc32) crc32 = nullptr;
  };
  EXPECT_EQ((vx::platform::LoadFunctionTable<TOne>("libvx-no-such-library.so.9", [](void*, TOne&) { return true; })),
            nullptr);
  const TOne* missing = vx::platform::LoadFunctionTable<TOne>("libz.so.1", [](void* lib, TOne& t) {
    return vx::platform::ResolveFunction(lib, "vx_no_such_function", t.crc32);
  });
  EXPECT_EQ(missing, nullptr);
}

}  // namespace
