// The document object: sources, loads, geometry limits, rendering outputs and failures, the
// text hook's arguments, and the GDI+ lifetime a document holds.
#include <cmath>
#include <cstring>
#include <limits>

#include "api/intfPdfDocument.h"
#include "api/uvexlarion.h"
#include "com/ComFixture.h"
#include "core/uGlobals.h"
#include "platform/MessageBox.h"

namespace {

using vx::com::TBstr;
using vx::com::TComPtr;
using vxtest::ComTest;
using vxtest::StreamVariant;
using vxtest::TakeErrorText;

// A stream that takes no bytes: every write fails with kWriteFailure.
constexpr HRESULT kWriteFailure = static_cast<HRESULT>(0x8003001D);  // STG_E_WRITEFAULT
class RefusingStream final : public IStream {
 public:
  HRESULT QueryInterface(const VxlGUID& riid, void** ppv) override {
    if (riid == IID_IUnknown || riid == IID_IStream) {
      *ppv = this;
      AddRef();
      return VXL_S_OK;
    }
    *ppv = nullptr;
    return VXL_E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }  // lives on the test's stack
  HRESULT Read(void*, ULONG, ULONG* n) override {
    if (n) *n = 0;
    return VXL_S_FALSE;
  }
  HRESULT Write(const void*, ULONG, ULONG* n) override {
    if (n) *n = 0;
    return kWriteFailure;
  }
  HRESULT Seek(int64_t, DWORD, uint64_t* p) override {
    if (p) *p = 0;
    return VXL_S_OK;
  }
  HRESULT SetSize(uint64_t) override { return VXL_E_NOTIMPL; }
  HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return VXL_E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return VXL_S_OK; }
  HRESULT Revert() override { return VXL_E_NOTIMPL; }
  HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return VXL_E_NOTIMPL; }
  HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return VXL_E_NOTIMPL; }
  HRESULT Stat(VxlSTATSTG*, DWORD) override { return VXL_E_NOTIMPL; }
  HRESULT Clone(IStream** p) override {
    *p = nullptr;
    return VXL_E_NOTIMPL;
  }
  ULONG refs = 1;
};

// Renders into a new memory stream; the bytes written.
HRESULT RenderToBytes(IPdfDocument* doc, const char16_t* type, std::string& out) {
  TComPtr<IStream> s;
  VxlCreateStreamOnMemory(nullptr, 0, s.Out());
  TBstr t(type ? type : u"");
  const HRESULT hr = doc->Render(StreamVariant(s.Get()), type ? t.Get() : nullptr);
  uint64_t size = 0;
  s->Seek(0, VXL_STREAM_SEEK_CUR, &size);
  s->Seek(0, VXL_STREAM_SEEK_SET, nullptr);
  out.assign(size, '\0');
  ULONG got = 0;
  if (size) s->Read(out.data(), ULONG(size), &got);
  return hr;
}

TEST_F(ComTest, MalformedSourcesAreRefusedAsInvalidStreams) {
  VARIANT self;
  VxlVariantInit(&self);
  self.vt = VT_BYREF | VT_VARIANT;
  self.pvarVal = &self;
  VARIANT nilUnknown;
  VxlVariantInit(&nilUnknown);
  nilUnknown.vt = VT_UNKNOWN;
  SAFEARRAY twoDims{};
  twoDims.cDims = 2;
  twoDims.cbElements = 1;
  VARIANT matrix;
  VxlVariantInit(&matrix);
  matrix.vt = VT_ARRAY | VT_UI1;
  matrix.parray = &twoDims;
  VARIANT number;
  VxlVariantInit(&number);
  number.vt = VT_I4;
  for (const VARIANT& source : {self, nilUnknown, matrix, number}) {
    IPdfDocument* doc = reinterpret_cast<IPdfDocument*>(1);
    EXPECT_EQ(server_->Load(source, nullptr, &doc), VXL_E_INVALIDARG);
    EXPECT_EQ(doc, nullptr);
    EXPECT_EQ(TakeErrorText(), u"Invalide stream object");
  }
}

TEST_F(ComTest, AnObjectWithoutAStreamFailsWithTheInterfaceError) {
  IPdfDocument* doc = nullptr;
  VARIANT v;
  VxlVariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = server_.Get();  // a server is no stream
  EXPECT_EQ(server_->Load(v, nullptr, &doc), VXL_E_NOINTERFACE);
  EXPECT_EQ(doc, nullptr);
}

TEST_F(ComTest, ABrokenFileIsNoDocument) {
  const std::string junk = "%PDF-1.4\nnothing here";
  SAFEARRAY* a = VxlSafeArrayCreateVector(VT_UI1, 0, ULONG(junk.size()));
  std::memcpy(a->pvData, junk.data(), junk.size());
  VARIANT v;
  VxlVariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = a;
  IPdfDocument* doc = nullptr;
  EXPECT_EQ(server_->Load(v, nullptr, &doc), VXL_E_FAIL);
  EXPECT_EQ(doc, nullptr);
  EXPECT_EQ(TakeErrorText(), u"Invalid PDF document");
  VxlVariantClear(&v);
}

TEST(VarArrayReadStreamTest, BoundsOneToAThousandGiveAThousandReadOnlyBytes) {
  SAFEARRAY* a = VxlSafeArrayCreateVector(VT_UI1, 1, 1000);
  static_cast<char*>(a->pvData)[999] = 'z';
  vx::TVarArrayReadStream s(a);
  VxlSafeArrayDestroy(a);  // the stream holds its own copy
  EXPECT_EQ(s.Size(), 1000);
  char last = 0;
  s.Seek(999, vx::TSeekOrigin::soBeginning);
  EXPECT_EQ(s.Read(&last, 1), 1);
  EXPECT_EQ(last, 'z');
  try {
    s.Write("x", 1);
    ADD_FAILURE() << "write accepted";
  } catch (const std::exception& e) {
    EXPECT_STREQ(e.what(), "Write operation disabled");
  }
}

TEST(ExceptionToOleExceptionTest, EveryKindOfExceptionGetsItsCode) {
  using vx::com::EOleException;
  auto convert = [](auto thrower) {
    try {
      thrower();
    } catch (...) {
      return vx::ExceptionToOleException(std::current_exception());
    }
    return EOleException("none", 0);
  };
  EOleException null = vx::ExceptionToOleException(nullptr);
  EXPECT_STREQ(null.what(), "Exception cannot be null");
  EXPECT_EQ(null.ErrorCode(), VXL_E_UNEXPECTED);
  EOleException ole = convert([] { throw EOleException("ole", VXL_E_INVALIDARG, u"src", u"help", 7); });
  EXPECT_STREQ(ole.what(), "ole");
  EXPECT_EQ(ole.ErrorCode(), VXL_E_INVALIDARG);
  EXPECT_EQ(ole.Source(), u"src");
  EXPECT_EQ(ole.HelpContext(), 7u);
  EOleException sys = convert([] { throw vx::com::EOleSysError("sys", VXL_E_NOINTERFACE, 3); });
  EXPECT_EQ(sys.ErrorCode(), VXL_E_NOINTERFACE);
  EXPECT_EQ(sys.HelpContext(), 3u);
  EOleException plain = convert([] { throw std::runtime_error("plain"); });
  EXPECT_STREQ(plain.what(), "plain");
  EXPECT_EQ(plain.ErrorCode(), VXL_E_FAIL);
  EOleException other = convert([] { throw 42; });
  EXPECT_STREQ(other.what(), "Unknown error.");
  EXPECT_EQ(other.ErrorCode(), VXL_E_UNEXPECTED);
}

TEST_F(ComTest, SizesBeyondTheBitmapCapAreInvalidArguments) {
  TComPtr<IPdfDocument> doc(LoadSample());
  ASSERT_TRUE(doc.Get());
  std::string bytes;
  struct Case {
    const char* what;
    ULONG dpi;
    double zoom;
  } cases[] = {
      {"huge resolution", 4000000000u, 1.0},
      {"huge zoom", 72, 1e7},
      {"infinite zoom", 72, std::numeric_limits<double>::infinity()},
      {"NaN zoom", 72, std::nan("")},
      {"negative zoom", 72, -1.0},
      {"zero zoom", 72, 0.0},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(doc->put_Resolution(c.dpi), VXL_S_OK);
    ASSERT_EQ(doc->put_ZoomFactor(c.zoom), VXL_S_OK) << c.what;  // stored unchecked
    double stored = 0;
    doc->get_ZoomFactor(&stored);
    EXPECT_TRUE(stored == c.zoom || (std::isnan(stored) && std::isnan(c.zoom))) << c.what;
    EXPECT_EQ(RenderToBytes(doc.Get(), u"image/png", bytes), VXL_E_INVALIDARG) << c.what;
    EXPECT_TRUE(bytes.empty()) << c.what;
  }
  doc->put_Resolution(72);
  doc->put_ZoomFactor(std::nan(""));
  LONG w = 1;
  EXPECT_EQ(doc->get_PageWidth(&w), VXL_E_INVALIDARG);
  EXPECT_EQ(w, 0);
}

TEST_F(ComTest, AStreamThatRefusesBytesFailsTheRenderWithItsCode) {
  TComPtr<IPdfDocument> doc(LoadSample());
  ASSERT_TRUE(doc.Get());
  doc->put_ZoomFactor(0.25);
  for (const char16_t* type : {u"image/png", u"image/bmp", u"EmfType/EmfOnly"}) {
    RefusingStream s;
    TBstr t(type);
    EXPECT_EQ(doc->Render(StreamVariant(&s), t.Get()), kWriteFailure) << vx::platform::Utf16ToUtf8(type);
    EXPECT_EQ(s.refs, 1u);
  }
}

TEST_F(ComTest, EveryOutputKindWritesItsFormat) {
  TComPtr<IPdfDocument> doc(LoadSample());
  ASSERT_TRUE(doc.Get());
  doc->put_ZoomFactor(0.25);
  struct Case {
    const char16_t* type;
    std::string magic;
  } cases[] = {
      {u"image/png", "\x89PNG"},
      {u"image/jpeg", "\xFF\xD8\xFF"},
      {u"image/tiff", "II*"},
      {u"Image/Gif", "GIF89a"},
      {u"{B96B3CB0-0728-11D3-9D7B-0000F81EF32E}", "GIF89a"},
      {nullptr, "BM"},
      {u"{B96B3CAB-0728-11D3-9D7B-0000F81EF32E}", "BM"},
      {u"{B96B3CAA-0728-11D3-9D7B-0000F81EF32E}", "BM"},  // MemoryBMP is taken as BMP
      {u"emftype/emfonly", std::string("\x01\0\0\0", 4)},
      {u"EmfType/EmfPlusOnly", std::string("\x01\0\0\0", 4)},
  };
  for (const Case& c : cases) {
    std::string bytes;
    ASSERT_EQ(RenderToBytes(doc.Get(), c.type, bytes), VXL_S_OK);
    EXPECT_EQ(bytes.substr(0, c.magic.size()), c.magic);
  }
  std::string bytes;
  EXPECT_EQ(RenderToBytes(doc.Get(), u"EmfType/Wmf", bytes), VXL_E_FAIL);
  EXPECT_EQ(TakeErrorText(), u"Encoder type not available: EmfType/Wmf");
  EXPECT_EQ(RenderToBytes(doc.Get(), u"{B96B3CB5-0728-11D3-9D7B-0000F81EF32E}", bytes), VXL_E_FAIL);  // icon
  EXPECT_EQ(TakeErrorText(), u"Failed to identify Gdip encoder class");
}

// The text hook sees the format an option asks for and the delimiter given.
vx::TTextExtractionOption g_seenOption;
std::u16string g_seenDelimiter;
std::u16string RecordingHook(const vx::TPageTextRequest& r) {
  g_seenOption = r.Option;
  g_seenDelimiter = std::u16string(r.Delimiter);
  return u"words";
}

TEST_F(ComTest, TextCallsHandTheHookTheFormatAndTheDelimiter) {
  TComPtr<IPdfDocument> doc(LoadSample(0));
  ASSERT_TRUE(doc.Get());
  BSTR text = reinterpret_cast<BSTR>(1);
  EXPECT_EQ(doc->ExtractText(0, &text), VXL_E_FAIL);
  EXPECT_EQ(text, nullptr);
  EXPECT_EQ(TakeErrorText(), u"Operation canceled: no page is selected.");
  ASSERT_EQ(doc->put_PageIndex(1), VXL_S_OK);
  EXPECT_EQ(doc->ExtractText(0, nullptr), VXL_E_POINTER);

  vx::SetPageTextHook(&RecordingHook);
  using Opt = vx::TTextExtractionOption;
  const std::pair<LONG, Opt> options[] = {
      {0, Opt::teWords}, {1, Opt::teWordsAndPositions}, {2, Opt::teWordsAndPositionsAndFonts}, {7, Opt::teWords},
      {-1, Opt::teWords}};
  for (auto [option, format] : options) {
    ASSERT_EQ(doc->ExtractText(option, &text), VXL_S_OK);
    EXPECT_EQ(vx::com::BstrView(text), u"words");
    VxlSysFreeString(text);
    EXPECT_EQ(g_seenOption, format) << option;
    EXPECT_EQ(g_seenDelimiter, u";");
  }
  TBstr delimiter(u"|");
  ASSERT_EQ(doc->ExtractTextWithDelimiter(1, delimiter.Get(), &text), VXL_S_OK);
  VxlSysFreeString(text);
  EXPECT_EQ(g_seenDelimiter, u"|");
  ASSERT_EQ(doc->ExtractTextWithDelimiter(1, nullptr, &text), VXL_S_OK);  // a nil BSTR is empty
  VxlSysFreeString(text);
  EXPECT_EQ(g_seenDelimiter, u"");
  vx::SetPageTextHook(nullptr);
  ASSERT_EQ(doc->ExtractText(0, &text), VXL_S_OK);
  EXPECT_EQ(vx::com::BstrView(text), u"Page 1 of the vexlarion sample");
  VxlSysFreeString(text);
  ASSERT_EQ(doc->ExtractText(1, &text), VXL_S_OK);
  EXPECT_NE(vx::com::BstrView(text).find(u";Page\r\n"), std::u16string_view::npos) << vx::com::BstrView(text).size();
  VxlSysFreeString(text);
}

TEST_F(ComTest, GeometryWithoutASelectedPageIsSafe) {
  TComPtr<IPdfDocument> doc(LoadSample(0));
  ASSERT_TRUE(doc.Get());
  LONG w = -1, h = -1, index = -1;
  EXPECT_EQ(doc->get_PageWidth(&w), VXL_S_OK);
  EXPECT_EQ(doc->get_PageHeight(&h), VXL_S_OK);
  EXPECT_GE(w, 0);
  EXPECT_GE(h, 0);
  EXPECT_EQ(doc->get_PageIndex(&index), VXL_S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(DllCanUnloadNow(), VXL_S_FALSE);  // objects are alive
}

TEST_F(ComTest, DescriptionsOutsideTheEntriesAreEmpty) {
  TComPtr<IPdfDocument> doc(LoadSample());
  ASSERT_TRUE(doc.Get());
  for (LONG index : {-1, 9, 1000}) {
    BSTR text = nullptr;
    ASSERT_EQ(doc->GetDescription(index, &text), VXL_S_OK);
    EXPECT_EQ(VxlSysStringLen(text), 0u) << index;
    VxlSysFreeString(text);
  }
  BSTR version = nullptr;
  ASSERT_EQ(doc->GetDescription(0, &version), VXL_S_OK);
  EXPECT_EQ(vx::com::BstrView(version).substr(0, 2), u"1.");
  VxlSysFreeString(version);
}

TEST_F(ComTest, ErrorsNameTheSourceAndTheInterface) {
  TComPtr<IPdfDocument> doc(LoadSample(0));
  ASSERT_TRUE(doc.Get());
  ASSERT_EQ(doc->put_PageIndex(0), VXL_S_OK);  // already 0: nothing to select
  EXPECT_EQ(doc->put_PageIndex(-5), VXL_E_FAIL);
  IErrorInfo* info = nullptr;
  ASSERT_EQ(VxlGetErrorInfo(0, &info), VXL_S_OK);
  BSTR s = nullptr;
  info->GetSource(&s);
  EXPECT_EQ(vx::com::BstrView(s), u"vexlarion.PdfDocument");
  VxlSysFreeString(s);
  info->GetDescription(&s);
  EXPECT_EQ(vx::com::BstrView(s), u"Cannot select page: -5");
  VxlSysFreeString(s);
  VxlGUID iid{};
  info->GetGUID(&iid);
  EXPECT_TRUE(iid == IID_IPdfDocument);
  info->Release();
  ISupportErrorInfo* support = nullptr;
  ASSERT_EQ(doc->QueryInterface(IID_ISupportErrorInfo, reinterpret_cast<void**>(&support)), VXL_S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IPdfDocument), VXL_S_OK);
  EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IServer), VXL_S_FALSE);
  support->Release();
}

TEST(ComLifetimeTest, ADocumentKeepsGdiplusStartedAfterItsServerIsGone) {
  ASSERT_EQ(vx::GdiplusStartupCount(), 0);
  IPdfDocument* doc = nullptr;
  {
    IClassFactory* cf = nullptr;
    ASSERT_EQ(DllGetClassObject(CLSID_Server, IID_IClassFactory, reinterpret_cast<void**>(&cf)), VXL_S_OK);
    IServer* server = nullptr;
    ASSERT_EQ(cf->CreateInstance(nullptr, IID_IServer, reinterpret_cast<void**>(&server)), VXL_S_OK);
    cf->Release();
    TBstr name(u"tests/data/sample.pdf");
    ASSERT_EQ(server->LoadFromFile(name.Get(), nullptr, &doc), VXL_S_OK);
    server->Release();
  }
  EXPECT_EQ(vx::GdiplusStartupCount(), 1);
  ASSERT_EQ(doc->put_PageIndex(1), VXL_S_OK);
  doc->put_ZoomFactor(0.25);
  std::string bytes;
  EXPECT_EQ(RenderToBytes(doc, u"image/png", bytes), VXL_S_OK);
  EXPECT_EQ(bytes.substr(0, 4), "\x89PNG");
  doc->Release();
  EXPECT_EQ(vx::GdiplusStartupCount(), 0);
}

}  // namespace
