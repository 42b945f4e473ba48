// PDF objects for the render tests: a document whose indirect objects are a map filled by the
// test, so that colour spaces and functions can refer to each other (and to themselves).
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>

#include "core/uPDFParser.h"

namespace vxtest {

struct ObjectFixture {
  vx::TPDFDocument doc;
  std::map<int32_t, vx::TPDFObject*> indirect;

  ObjectFixture() {
    doc.SetIndirectObjectResolver([this](int32_t n, int32_t) -> vx::TPDFObject* {
      auto it = indirect.find(n);
      return it == indirect.end() ? nullptr : it->second;
    });
  }
  vx::TPDFObject* Parse(std::string_view text) {
    vx::TPDFObject* o = doc.ParseObject(text);
    EXPECT_TRUE(o) << text;
    return o;
  }
  vx::TPDFArray* Array(std::string_view text) {
    vx::TPDFArray* a = vx::AsArray(Parse(text));
    EXPECT_TRUE(a) << text;
    return a;
  }
  // A stream whose dictionary is Dict and whose (unfiltered) data is Data.
  vx::TPDFStream* Stream(std::string_view dict, std::string data) {
    vx::TPDFStream* s = doc.CreateObjectStream(std::move(data));
    vx::TPDFDictionary* d = vx::AsDictionary(doc.ParseObject(dict));
    EXPECT_TRUE(d) << dict;
    s->SetDict(d);
    return s;
  }
  // Makes Obj indirect object Num.
  vx::TPDFObject* Define(int32_t num, vx::TPDFObject* obj) {
    indirect[num] = obj;
    return obj;
  }
};

}  // namespace vxtest
