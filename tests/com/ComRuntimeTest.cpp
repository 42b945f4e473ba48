// The COM runtime subset: byte arrays, variants, strings, GUID text, the registry and the
// thread's error information.
#include <gtest/gtest.h>

#include <vexlarion/vxl_oleaut.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/Guid.h"
#include "platform/com/Bstr.h"
#include "platform/com/ErrorInfo.h"
#include "platform/com/GuidText.h"
#include "platform/com/Registry.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace {

using namespace vx::com;

// Rows depart from a plain vector of four bytes with lower bound 0, so a failing row points at the
// rule concerned. Wide elements are refused although 2 x 2 bytes would fit the buffer. The upper
// bound is lower + count - 1, so INT32_MAX - 1 with four elements ends at INT32_MAX + 2. The huge
// count exceeds the limit by one while the buffer holds four bytes, so it must be refused before
// any data is copied.
TEST(SafeArrayTest, OnlyWellFormedByteVectorsGiveTheirBytes) {
  char bytes[4] = {'a', 'b', 'c', 'd'};
  struct Case {
    const char* what;
    USHORT dims;
    ULONG elementSize;
    ULONG count;
    LONG lower;
    void* data;
    bool accepted;
  } cases[] = {
      {"bounds 1..4", 1, 1, 4, 1, bytes, true},
      {"empty", 1, 1, 0, 0, nullptr, true},
      {"no dimension", 0, 1, 4, 0, bytes, false},
      {"two dimensions", 2, 1, 4, 0, bytes, false},
      {"wide elements", 1, 2, 2, 0, bytes, false},
      {"no data", 1, 1, 4, 0, nullptr, false},
      {"upper bound beyond LONG", 1, 1, 4, INT32_MAX - 1, bytes, false},
      {"huge size", 1, 1, ULONG(kMaxSafeArrayBytes + 1), 0, bytes, false},
  };
  for (const Case& c : cases) {
    SAFEARRAY a{};
    a.cDims = c.dims;
    a.cbElements = c.elementSize;
    a.pvData = c.data;
    a.rgsabound[0] = {c.count, c.lower};
    std::string out;
    EXPECT_EQ(ByteVectorBytes(&a, out), c.accepted) << c.what;
    if (c.accepted) {
      EXPECT_EQ(out.size(), c.count) << c.what;
    }
  }
}

// The upper bound is derived from the lower bound and the count: 1 + 1000 - 1 = 1000.
TEST(SafeArrayTest, VectorsKeepTheirBoundsAndRefuseOverflowingOnes) {
  SAFEARRAY* a = VxlSafeArrayCreateVector(VT_UI1, 1, 1000);
  ASSERT_NE(a, nullptr);
  LONG lo = 0, hi = 0;
  EXPECT_EQ(VxlSafeArrayGetLBound(a, 1, &lo), VXL_S_OK);
  EXPECT_EQ(VxlSafeArrayGetUBound(a, 1, &hi), VXL_S_OK);
  EXPECT_EQ(lo, 1);
  EXPECT_EQ(hi, 1000);
  void* p = nullptr;
  ASSERT_EQ(VxlSafeArrayAccessData(a, &p), VXL_S_OK);
  // Access holds a lock, and a locked array must survive the refused destroy intact, because the
  // two calls after it still use the array.
  EXPECT_EQ(VxlSafeArrayDestroy(a), VXL_DISP_E_ARRAYISLOCKED);
  EXPECT_EQ(VxlSafeArrayUnaccessData(a), VXL_S_OK);
  EXPECT_EQ(VxlSafeArrayDestroy(a), VXL_S_OK);

  // The last index would be INT32_MAX + 1. The next call fails the same way from lower bound 0,
  // and the third is refused for its element type.
  EXPECT_EQ(VxlSafeArrayCreateVector(VT_UI1, INT32_MAX, 2), nullptr);
  EXPECT_EQ(VxlSafeArrayCreateVector(VT_UI1, 0, UINT32_MAX), nullptr);
  EXPECT_EQ(VxlSafeArrayCreateVector(VT_I4, 0, 4), nullptr);
}

// chain[i] needs i + 1 steps to reach the leaf, because chain[0] already points to it. The entry
// at kMaxVariantReferences - 1 therefore uses the limit exactly and resolves, while the one after
// it needs one step too many and gives null.
TEST(VariantTest, ReferencesAreFollowedToABoundedDepth) {
  VARIANT leaf;
  InitVariant(leaf);
  leaf.vt = VT_I4;
  leaf.lVal = 7;
  VARIANT chain[kMaxVariantReferences + 1];
  for (int i = 0; i <= kMaxVariantReferences; ++i) {
    InitVariant(chain[i]);
    chain[i].vt = VT_BYREF | VT_VARIANT;
    chain[i].pvarVal = i == 0 ? &leaf : &chain[i - 1];
  }
  EXPECT_EQ(FollowReferences(chain[kMaxVariantReferences - 1]), &leaf);
  EXPECT_EQ(FollowReferences(chain[kMaxVariantReferences]), nullptr);

  // A variant that refers to itself would be followed for ever without the depth limit. A null
  // reference also gives null instead of being dereferenced.
  VARIANT self;
  InitVariant(self);
  self.vt = VT_BYREF | VT_VARIANT;
  self.pvarVal = &self;
  EXPECT_EQ(FollowReferences(self), nullptr);
  self.pvarVal = nullptr;
  EXPECT_EQ(FollowReferences(self), nullptr);
}

// 2.5 lies halfway between 2 and 3 and goes to the even 2, where rounding half up would give 3.
// 3e10 exceeds the int32 range and -1 the unsigned one, so both report overflow. Text may have
// spaces around the number, but trailing letters make it a type mismatch, not a partial result of
// 12.
TEST(VariantTest, ConversionsRoundHalfToEvenAndRefuseWhatDoesNotFit) {
  VARIANT v;
  InitVariant(v);
  int32_t i = 0;
  uint32_t u = 0;
  v.vt = VT_R8;
  v.dblVal = 2.5;
  EXPECT_EQ(VariantToInt32(v, i), VXL_S_OK);
  EXPECT_EQ(i, 2);
  v.dblVal = 3e10;
  EXPECT_EQ(VariantToInt32(v, i), VXL_DISP_E_OVERFLOW);
  v.dblVal = -1;
  EXPECT_EQ(VariantToUInt32(v, u), VXL_DISP_E_OVERFLOW);
  v.vt = VT_BSTR;
  v.bstrVal = AllocBstr(u" 300 ");
  EXPECT_EQ(VariantToUInt32(v, u), VXL_S_OK);
  EXPECT_EQ(u, 300u);
  // Frees the string before the variant takes another one; overwriting bstrVal directly would leak
  // it.
  ClearVariant(v);
  v.vt = VT_BSTR;
  v.bstrVal = AllocBstr(u"12x");
  EXPECT_EQ(VariantToInt32(v, i), VXL_DISP_E_TYPEMISMATCH);
  ClearVariant(v);
  v.vt = VT_UNKNOWN;
  EXPECT_EQ(VariantToInt32(v, i), VXL_DISP_E_TYPEMISMATCH);
}

// The copy must have its own array and keep the lower bound 5. Both variants are then cleared,
// which would free one array twice if the copy shared it.
TEST(VariantTest, CopiesOwnTheirStringsAndArrays) {
  VARIANT a, b;
  InitVariant(a);
  InitVariant(b);
  a.vt = VT_ARRAY | VT_UI1;
  a.parray = CreateByteVector(5, 3);
  ASSERT_EQ(CopyVariant(b, a), VXL_S_OK);
  EXPECT_NE(b.parray, a.parray);
  EXPECT_EQ(b.parray->rgsabound[0].lLbound, 5);
  ClearVariant(a);
  ClearVariant(b);
  a.vt = VT_BSTR;
  // The explicit length carries the embedded null through; a view built from the literal alone
  // would stop after the first letter.
  a.bstrVal = AllocBstr(std::u16string_view(u"a\0b", 3));
  ASSERT_EQ(CopyVariant(b, a), VXL_S_OK);
  EXPECT_EQ(BstrView(b.bstrVal), std::u16string_view(u"a\0b", 3));
  EXPECT_EQ(VxlSysStringLen(b.bstrVal), 3u);
  ClearVariant(a);
  ClearVariant(b);
}

// Output is in upper case, but parsing takes either case. The refused texts are an empty one, one
// with a digit missing, one with a letter that is not hexadecimal, one without braces and one with
// a plus in place of a hyphen.
TEST(GuidTextTest, BracedGuidsRoundTripAndMalformedTextIsRefused) {
  const VxlGUID g{0x9C4B7E12, 0x6F0A, 0x4D85, {0xB3, 0xE9, 0x17, 0xA2, 0xC5, 0xD8, 0xE0, 0xF6}};
  EXPECT_EQ(GuidToString(g), u"{9C4B7E12-6F0A-4D85-B3E9-17A2C5D8E0F6}");
  auto parsed = ParseBracedGuid(u"{9c4b7e12-6f0a-4d85-b3e9-17a2c5d8e0f6}");
  ASSERT_TRUE(parsed);
  EXPECT_TRUE(*parsed == g);
  for (const char16_t* bad : {u"", u"{9C4B7E12-6F0A-4D85-B3E9-17A2C5D8E0F}", u"{9C4B7E12-6F0A-4D85-B3E9-17A2C5D8E0FG}",
                              u"9C4B7E12-6F0A-4D85-B3E9-17A2C5D8E0F6", u"{9C4B7E12+6F0A-4D85-B3E9-17A2C5D8E0F6}"}) {
    VxlGUID out{};
    EXPECT_EQ(CLSIDFromString(bad, out), VXL_CO_E_CLASSSTRING);
  }
  OLECHAR text[39];
  // The text has 38 characters and needs a 39th for the terminator. A buffer of 38 gives 0, and
  // success returns the count with the terminator included.
  EXPECT_EQ(VxlStringFromGUID2(g, text, 38), 0);
  EXPECT_EQ(VxlStringFromGUID2(g, text, 39), 39);
}

// Test\Key2 begins with the text of the deleted key but is its sibling, so deletion has to match
// whole path components and not a bare prefix.
TEST(RegistryTest, DeletingATreeLeavesSiblingsAndCaseDoesNotMatter) {
  RegSetValue(u"Test\\Key", u"", u"a");
  RegSetValue(u"Test\\Key\\Sub", u"Name", u"b");
  RegSetValue(u"Test\\Key2", u"", u"c");
  EXPECT_EQ(RegQueryValue(u"TEST\\KEY\\sub", u"name").value_or(u""), u"b");
  RegDeleteTree(u"test\\key");
  EXPECT_FALSE(RegKeyExists(u"Test\\Key"));
  EXPECT_FALSE(RegKeyExists(u"Test\\Key\\Sub"));
  EXPECT_EQ(RegQueryValue(u"Test\\Key2").value_or(u""), u"c");
  RegDeleteTree(u"Test");
  OLECHAR small[1];
  UINT length = 0;
  RegSetValue(u"Test", u"", u"long");
  // One character cannot hold the value, yet length still reports the 4 characters of the text
  // without a terminator, so a caller can size its buffer. An absent key gives VXL_S_FALSE
  // instead.
  EXPECT_EQ(VxlRegQueryValue(u"Test", nullptr, small, 1, &length), VXL_E_OUTOFMEMORY);
  EXPECT_EQ(length, 4u);
  RegDeleteTree(u"Test");
  EXPECT_EQ(VxlRegQueryValue(u"Test", nullptr, small, 1, &length), VXL_S_FALSE);
}

// Fetching the error also clears it for the thread. The second call must overwrite info with null,
// since it still holds the pointer released just before.
TEST(ErrorInfoTest, GetErrorInfoHandsTheInformationOverOnce) {
  TErrorDetails d;
  d.Description = u"broken";
  d.Source = u"vexlarion.Server";
  SetThreadError(d);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(VxlGetErrorInfo(0, &info), VXL_S_OK);
  BSTR s = nullptr;
  info->GetSource(&s);
  EXPECT_EQ(BstrView(s), u"vexlarion.Server");
  FreeBstr(s);
  info->Release();
  EXPECT_EQ(VxlGetErrorInfo(0, &info), VXL_S_FALSE);
  EXPECT_EQ(info, nullptr);
}

}  // namespace

namespace {

// The size is asserted before the signature is compared, so the comparison stays within the data.
// A failed lookup resets size to 0, and a null size pointer is accepted.
TEST(ResourceTest, TheTypeLibraryIsResourceTypelibOne) {
  size_t size = 0;
  const void* data = VxlFindResource("TYPELIB", 1, &size);
  ASSERT_NE(data, nullptr);
  ASSERT_GT(size, 64u);
  EXPECT_EQ(std::memcmp(data, "MSFT", 4), 0);
  EXPECT_EQ(VxlFindResource("TYPELIB", 2, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(VxlFindResource(nullptr, 1, nullptr), nullptr);
}

}  // namespace

// The public records have the Windows x64 layouts, so that hosts written for them agree.
static_assert(sizeof(VARIANT) == 24 && offsetof(VARIANT, lVal) == 8);
// The four leading fields take 12 bytes, and padding puts the pointer at 16; one 8-byte bound
// after it ends the record at 32.
static_assert(sizeof(SAFEARRAY) == 32 && offsetof(SAFEARRAY, pvData) == 16);
static_assert(sizeof(DISPPARAMS) == 24 && sizeof(EXCEPINFO) == 64 && offsetof(EXCEPINFO, scode) == 56);
static_assert(sizeof(VxlGUID) == 16);
