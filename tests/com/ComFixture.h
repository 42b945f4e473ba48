// Shared pieces of the automation tests: a server from the class factory, documents loaded from
// the sample file, streams and the thread's error text.
#pragma once

#include <gtest/gtest.h>

#include <vexlarion/vexlarion_com.h>

#include <fstream>
#include <iterator>
#include <string>

#include "platform/com/Bstr.h"
#include "platform/com/ComObject.h"
#include "platform/com/Variant.h"

namespace vxtest {

inline std::string ReadSample(const char* path = "tests/data/sample.pdf") {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

// The description of the thread's error information ("" when there is none); it is cleared.
inline std::u16string TakeErrorText() {
  IErrorInfo* info = nullptr;
  if (VxlGetErrorInfo(0, &info) != VXL_S_OK || !info) return u"";
  BSTR d = nullptr;
  info->GetDescription(&d);
  std::u16string text(vx::com::BstrView(d));
  VxlSysFreeString(d);
  info->Release();
  return text;
}

inline VARIANT StreamVariant(IStream* s) {
  VARIANT v;
  VxlVariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = s;
  return v;
}

class ComTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IClassFactory* cf = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_Server, IID_IClassFactory, reinterpret_cast<void**>(&cf)), VXL_S_OK);
    ASSERT_EQ(cf->CreateInstance(nullptr, IID_IServer, reinterpret_cast<void**>(server_.Out())), VXL_S_OK);
    cf->Release();
  }

  // A document loaded from the sample file, page `page` selected (0: none).
  IPdfDocument* LoadSample(int page = 1) {
    vx::com::TBstr name(u"tests/data/sample.pdf");
    IPdfDocument* doc = nullptr;
    EXPECT_EQ(server_->LoadFromFile(name.Get(), nullptr, &doc), VXL_S_OK);
    if (doc && page) {
      EXPECT_EQ(doc->put_PageIndex(page), VXL_S_OK);
    }
    return doc;
  }

  vx::com::TComPtr<IServer> server_;
};

}  // namespace vxtest
