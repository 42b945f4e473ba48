// Late binding: the member tables against the real vtables, and Invoke's argument handling.
#include <cstring>

#include "api/intfPdfDocument.h"
#include "api/intfServer.h"
#include "com/ComFixture.h"
#include "platform/MessageBox.h"

namespace {

using vx::com::TBstr;
using vx::com::TComPtr;
using vx::com::TDispKind;
using vxtest::ComTest;

// The vtable slot of a virtual member function (Itanium ABI: the pointer holds 1 + the byte
// offset into the vtable).
template <class F>
int Slot(F member) {
  // A pointer to member function is two words here, the function part and the adjustment of this.
  // The size assertion guards the copy into this layout.
  struct {
    uintptr_t ptr;
    ptrdiff_t adj;
  } rep;
  static_assert(sizeof(member) == sizeof(rep));
  std::memcpy(&rep, &member, sizeof rep);
  // The low bit marks a virtual member. Byte offset 48 is stored as 49, and (49 - 1) / 8 gives
  // slot 6; a member that is not virtual gives -1.
  return rep.ptr & 1 ? int((rep.ptr - 1) / sizeof(void*)) : -1;
}

// One expected table row, with the slot taken from the interface itself through Slot and not
// written as a number.
struct Expected {
  const char16_t* name;
  TDispKind kind;
  int slot;
};

// Compares row by row, so order counts as well as content. The size assertion comes first because
// the loop indexes the table by the length of the expected list.
void ExpectTable(std::span<const vx::com::TDispMember> table, std::initializer_list<Expected> vtable) {
  ASSERT_EQ(table.size(), vtable.size());
  size_t i = 0;
  for (const Expected& e : vtable) {
    const vx::com::TDispMember& m = table[i++];
    const std::string name = vx::platform::Utf16ToUtf8(e.name);
    EXPECT_EQ(std::u16string_view(m.Name), std::u16string_view(e.name)) << name;
    EXPECT_EQ(m.Kind, e.kind) << name;
    EXPECT_EQ(m.VtableSlot, e.slot) << name;
  }
}

TEST(MemberTableTest, SlotsAreTheVtablesOwn) {
  using D = IPdfDocument;
  // These two fixed numbers check Slot itself before the tables depend on it: QueryInterface opens
  // the vtable, and Invoke is the last of the three IUnknown and four IDispatch members, at index
  // 6.
  EXPECT_EQ(Slot(&D::QueryInterface), 0);
  EXPECT_EQ(Slot(&D::Invoke), 6);
  // A property that can be written has two rows under one name, told apart by kind, and each has
  // its own slot. A member added to or moved in the interface needs the same change in the table
  // and here.
  ExpectTable(vx::PdfDocumentMembers(),
              {{u"PageCount", TDispKind::PropGet, Slot(&D::get_PageCount)},
               {u"PageIndex", TDispKind::PropGet, Slot(&D::get_PageIndex)},
               {u"PageIndex", TDispKind::PropPut, Slot(&D::put_PageIndex)},
               {u"PageWidth", TDispKind::PropGet, Slot(&D::get_PageWidth)},
               {u"PageHeight", TDispKind::PropGet, Slot(&D::get_PageHeight)},
               {u"Render", TDispKind::Method, Slot(&D::Render)},
               {u"ExtractText", TDispKind::Method, Slot(&D::ExtractText)},
               {u"ExtractTextWithDelimiter", TDispKind::Method, Slot(&D::ExtractTextWithDelimiter)},
               {u"GetDescription", TDispKind::Method, Slot(&D::GetDescription)},
               {u"Resolution", TDispKind::PropGet, Slot(&D::get_Resolution)},
               {u"Resolution", TDispKind::PropPut, Slot(&D::put_Resolution)},
               {u"ZoomFactor", TDispKind::PropGet, Slot(&D::get_ZoomFactor)},
               {u"ZoomFactor", TDispKind::PropPut, Slot(&D::put_ZoomFactor)},
               {u"Rotation", TDispKind::PropGet, Slot(&D::get_Rotation)},
               {u"Rotation", TDispKind::PropPut, Slot(&D::put_Rotation)},
               {u"SetOffsetX", TDispKind::Method, Slot(&D::SetOffsetX)},
               {u"SetOffsetY", TDispKind::Method, Slot(&D::SetOffsetY)},
               {u"GetDocumentMetadata", TDispKind::Method, Slot(&D::GetDocumentMetadata)}});
  ExpectTable(vx::ServerMembers(), {{u"Load", TDispKind::Method, Slot(&IServer::Load)},
                                    {u"LoadFromFile", TDispKind::Method, Slot(&IServer::LoadFromFile)}});
}

class InvokeTest : public ComTest {
 protected:
  // The base set-up creates the server that LoadSample uses, so it has to run first. Both pointers
  // then refer to the same document, one typed and one for late binding.
  void SetUp() override {
    ComTest::SetUp();
    *doc_.Out() = LoadSample();
    ASSERT_TRUE(doc_.Get());
    ASSERT_EQ(doc_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(disp_.Out())), VXL_S_OK);
  }
  // A property put passes its value as one argument named DISPID_PROPERTYPUT, hence one argument
  // and one name. The variant is copied flat, so the caller still owns any string in it.
  HRESULT Put(DISPID id, VARIANT value, UINT* argErr = nullptr) {
    DISPID named = DISPID_PROPERTYPUT;
    DISPPARAMS dp{&value, &named, 1, 1};
    return disp_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, nullptr, nullptr, argErr);
  }
  // The result is initialised, not cleared, so whatever it held before is dropped without being
  // freed; the tests reuse it only for numbers.
  HRESULT Get(DISPID id, VARIANT& result) {
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VxlVariantInit(&result);
    return disp_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr);
  }
  TComPtr<IPdfDocument> doc_;
  TComPtr<IDispatch> disp_;
};

TEST_F(InvokeTest, ArgumentsAreConvertedAndFollowedByReference) {
  VARIANT v;
  VxlVariantInit(&v);
  v.vt = VT_BSTR;
  TBstr text(u"300");
  // The variant borrows the string from text. That is why it is initialised again below and not
  // cleared, which would free the string a second time.
  v.bstrVal = text.Get();
  ASSERT_EQ(Put(VXL_DISPID_Resolution, v), VXL_S_OK);
  VARIANT r;
  ASSERT_EQ(Get(VXL_DISPID_Resolution, r), VXL_S_OK);
  EXPECT_EQ(r.vt, VT_UI4);
  EXPECT_EQ(r.ulVal, 300u);

  // The angle comes back as the same turn in positive degrees: -90 + 360 = 270.
  LONG rotation = -90;
  VxlVariantInit(&v);
  v.vt = VT_BYREF | VT_I4;
  v.plVal = &rotation;
  ASSERT_EQ(Put(VXL_DISPID_Rotation, v), VXL_S_OK);
  ASSERT_EQ(Get(VXL_DISPID_Rotation, r), VXL_S_OK);
  EXPECT_EQ(r.lVal, 270);

  // Here the reference leads to another variant, so Invoke must follow it before it finds the
  // double. 0.5 has an exact binary form, which allows the equality check.
  VARIANT inner;
  VxlVariantInit(&inner);
  inner.vt = VT_R8;
  inner.dblVal = 0.5;
  VxlVariantInit(&v);
  v.vt = VT_BYREF | VT_VARIANT;
  v.pvarVal = &inner;
  ASSERT_EQ(Put(VXL_DISPID_ZoomFactor, v), VXL_S_OK);
  ASSERT_EQ(Get(VXL_DISPID_ZoomFactor, r), VXL_S_OK);
  EXPECT_EQ(r.dblVal, 0.5);
}

TEST_F(InvokeTest, MisuseGivesTheDispatchErrors) {
  VARIANT v;
  VxlVariantInit(&v);
  v.vt = VT_UNKNOWN;
  // Starts at 99 so that the 0 expected afterwards shows that Invoke wrote the index of the bad
  // argument.
  UINT argErr = 99;
  EXPECT_EQ(Put(VXL_DISPID_Resolution, v, &argErr), VXL_DISP_E_TYPEMISMATCH);
  EXPECT_EQ(argErr, 0u);
  v.vt = VT_R8;
  v.dblVal = -1;
  EXPECT_EQ(Put(VXL_DISPID_Resolution, v), VXL_DISP_E_OVERFLOW);
  // A property without a put, a member that does not exist, an interface other than IID_NULL.
  v.vt = VT_I4;
  v.lVal = 1;
  // PageCount has only a get row in the member table, so looking up its id together with the put
  // kind finds nothing.
  EXPECT_EQ(Put(VXL_DISPID_PageCount, v), VXL_DISP_E_MEMBERNOTFOUND);
  VARIANT r;
  EXPECT_EQ(Get(12345, r), VXL_DISP_E_MEMBERNOTFOUND);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  EXPECT_EQ(disp_->Invoke(VXL_DISPID_PageCount, IID_IDispatch, 0, DISPATCH_PROPERTYGET, &none, &r, nullptr, nullptr),
            VXL_DISP_E_UNKNOWNINTERFACE);
  // Too many arguments, named arguments on a method.
  VARIANT two[2];
  VxlVariantInit(&two[0]);
  VxlVariantInit(&two[1]);
  DISPPARAMS many{two, nullptr, 2, 0};
  EXPECT_EQ(disp_->Invoke(VXL_DISPID_ExtractText, IID_NULL, 0, DISPATCH_METHOD, &many, &r, nullptr, nullptr),
            VXL_DISP_E_BADPARAMCOUNT);
  // Only one of the two variants is passed here, so the error comes from the name and not from the
  // number of arguments.
  DISPID named = 0;
  DISPPARAMS withName{two, &named, 1, 1};
  EXPECT_EQ(disp_->Invoke(VXL_DISPID_ExtractText, IID_NULL, 0, DISPATCH_METHOD, &withName, &r, nullptr, nullptr),
            VXL_DISP_E_NONAMEDARGS);
  // Claims one argument but has no array, which has to be noticed before the argument is read.
  DISPPARAMS broken{nullptr, nullptr, 1, 0};
  EXPECT_EQ(disp_->Invoke(VXL_DISPID_ExtractText, IID_NULL, 0, DISPATCH_METHOD, &broken, &r, nullptr, nullptr),
            VXL_E_INVALIDARG);
}

// The first name is the member and the others are its parameters, whose ids are their positions.
// ImageType gives 1 and Destination 0, although they are asked for in the opposite order.
TEST_F(InvokeTest, NamesResolveWithoutRegardToCaseWithTheirParameters) {
  OLECHAR* names[3] = {const_cast<OLECHAR*>(u"render"), const_cast<OLECHAR*>(u"IMAGETYPE"),
                       const_cast<OLECHAR*>(u"Destination")};
  DISPID ids[3] = {};
  ASSERT_EQ(disp_->GetIDsOfNames(IID_NULL, names, 3, 0, ids), VXL_S_OK);
  EXPECT_EQ(ids[0], VXL_DISPID_Render);
  EXPECT_EQ(ids[1], 1);
  EXPECT_EQ(ids[2], 0);
  // One unknown parameter fails the whole call, and its own entry is set to DISPID_UNKNOWN to show
  // which name was not found.
  names[1] = const_cast<OLECHAR*>(u"Colour");
  EXPECT_EQ(disp_->GetIDsOfNames(IID_NULL, names, 2, 0, ids), VXL_DISP_E_UNKNOWNNAME);
  EXPECT_EQ(ids[1], DISPID_UNKNOWN);
  names[0] = const_cast<OLECHAR*>(u"GetDocumentMetadata");
  ASSERT_EQ(disp_->GetIDsOfNames(IID_NULL, names, 1, 0, ids), VXL_S_OK);
  EXPECT_EQ(ids[0], VXL_DISPID_GetDocumentMetadata);
  // The starting 9 shows that the call writes the 0, which tells callers that no type information
  // is offered.
  UINT count = 9;
  EXPECT_EQ(disp_->GetTypeInfoCount(&count), VXL_S_OK);
  EXPECT_EQ(count, 0u);
}

TEST_F(ComTest, ServerLoadsLateBoundWithTheOptionalPasswordLeftOut) {
  TComPtr<IDispatch> disp;
  ASSERT_EQ(server_->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(disp.Out())), VXL_S_OK);
  TBstr file(u"tests/data/sample-encrypted.pdf");
  TBstr password(u"owner");
  VARIANT args[2];
  VxlVariantInit(&args[0]);
  VxlVariantInit(&args[1]);
  // Invoke takes arguments in reverse order, so the file name, the first parameter, goes last in
  // the array and the password goes first.
  args[1].vt = VT_BSTR;
  args[1].bstrVal = file.Get();
  args[0].vt = VT_BSTR;
  args[0].bstrVal = password.Get();
  DISPPARAMS dp{args, nullptr, 2, 0};
  VARIANT r;
  VxlVariantInit(&r);
  ASSERT_EQ(disp->Invoke(VXL_DISPID_LoadFromFile, IID_NULL, 0, DISPATCH_METHOD, &dp, &r, nullptr, nullptr), VXL_S_OK);
  ASSERT_EQ(r.vt, VT_DISPATCH);
  // The result owns a reference to the loaded document, and clearing releases it. It also leaves r
  // empty for the failing call below, which must not put anything in it.
  VxlVariantClear(&r);
  // Without the password the encrypted file does not open, and the exception says why.
  DISPPARAMS one{&args[1], nullptr, 1, 0};
  EXCEPINFO ex{};
  EXPECT_EQ(disp->Invoke(VXL_DISPID_LoadFromFile, IID_NULL, 0, DISPATCH_METHOD, &one, &r, &ex, nullptr),
            VXL_DISP_E_EXCEPTION);
  // The method's own failure code travels in scode, while Invoke itself returns only the general
  // exception code.
  EXPECT_EQ(ex.scode, VXL_E_FAIL);
  EXPECT_EQ(vx::com::BstrView(ex.bstrDescription), u"Unable to decrypt PDF document");
  EXPECT_EQ(vx::com::BstrView(ex.bstrSource), u"vexlarion.Server");
  EXPECT_EQ(r.vt, VT_EMPTY);
  // The strings in the exception record belong to the caller. Freeing a null string does nothing,
  // so the help file needs no test.
  VxlSysFreeString(ex.bstrDescription);
  VxlSysFreeString(ex.bstrSource);
  VxlSysFreeString(ex.bstrHelpFile);
}

}  // namespace
