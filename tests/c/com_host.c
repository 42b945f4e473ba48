/* A C11 host of the automation server through the installed headers only: the class factory,
   loads from a file (with passwords), a byte array and a stream, page geometry, rendering into
   streams, text, metadata, late binding through IDispatch, the GDI+ lifetime held by servers
   and registration with creation by ProgID. Usage: com_host <sample.pdf> <encrypted.pdf> */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vexlarion/vexlarion_com.h>
#include <vexlarion/vxl_bitmap.h>

#include "host_check.h"
#include "host_stream.h"

static BSTR Ascii(const char* s) {
  char16_t buf[512];
  size_t i = 0;
  for (; s[i] != 0 && i + 1 < sizeof buf / sizeof buf[0]; ++i) buf[i] = (char16_t)(unsigned char)s[i];
  buf[i] = 0;
  return VxlSysAllocString(buf);
}

/* The thread's error description equals `expected`. */
static int ErrorIs(const char* expected) {
  IErrorInfo* info = NULL;
  BSTR desc = NULL, want = Ascii(expected);
  int same = 0;
  if (VxlGetErrorInfo(0, &info) == VXL_S_OK && info != NULL) {
    info->lpVtbl->GetDescription(info, &desc);
    same = Equal16(desc, want);
    if (!same) fprintf(stderr, "error info differs from \"%s\"\n", expected);
    VxlSysFreeString(desc);
    info->lpVtbl->Release(info);
  } else {
    fprintf(stderr, "no error info for \"%s\"\n", expected);
  }
  VxlSysFreeString(want);
  return same;
}

static VARIANT UnknownVariant(IStream* s) {
  VARIANT v;
  VxlVariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = (IUnknown*)s;
  return v;
}

/* Renders into a new memory stream; the first `n` bytes of the output go to `head`. */
static HRESULT RenderHead(IPdfDocument* doc, const char* type, unsigned char* head, ULONG n, uint64_t* size) {
  IStream* s = NULL;
  BSTR t = type ? Ascii(type) : NULL;
  HRESULT hr;
  ULONG got = 0;
  memset(head, 0, n);
  VxlCreateStreamOnMemory(NULL, 0, &s);
  hr = doc->lpVtbl->Render(doc, UnknownVariant(s), t);
  if (size) s->lpVtbl->Seek(s, 0, VXL_STREAM_SEEK_CUR, size);
  s->lpVtbl->Seek(s, 0, VXL_STREAM_SEEK_SET, NULL);
  s->lpVtbl->Read(s, head, n, &got);
  s->lpVtbl->Release(s);
  VxlSysFreeString(t);
  return hr;
}

static IServer* NewServer(void) {
  IClassFactory* cf = NULL;
  IServer* srv = NULL;
  CHECK(DllGetClassObject(&CLSID_Server, &IID_IClassFactory, (void**)&cf) == VXL_S_OK);
  if (cf == NULL) return NULL;
  CHECK(cf->lpVtbl->CreateInstance(cf, NULL, &IID_IServer, (void**)&srv) == VXL_S_OK);
  cf->lpVtbl->Release(cf);
  return srv;
}

static IPdfDocument* LoadFile(IServer* srv, const char* path, const char* password, HRESULT* hr) {
  BSTR fn = Ascii(path), pw = password ? Ascii(password) : NULL;
  IPdfDocument* doc = (IPdfDocument*)1;
  *hr = srv->lpVtbl->LoadFromFile(srv, fn, pw, &doc);
  VxlSysFreeString(fn);
  VxlSysFreeString(pw);
  return doc;
}

static void TestLoads(IServer* srv, const char* sample, const char* encrypted) {
  HRESULT hr;
  LONG n = 0;
  IPdfDocument* doc = LoadFile(srv, sample, NULL, &hr);
  CHECK(hr == VXL_S_OK && doc != NULL);
  if (doc) {
    CHECK(doc->lpVtbl->get_PageCount(doc, &n) == VXL_S_OK && n == 3);
    doc->lpVtbl->Release(doc);
  }
  {
    static const char* const passwords[] = {"user", "owner"};
    int i;
    for (i = 0; i < 2; ++i) {
      doc = LoadFile(srv, encrypted, passwords[i], &hr);
      CHECK(hr == VXL_S_OK && doc != NULL);
      if (doc) {
        n = 0;
        CHECK(doc->lpVtbl->get_PageCount(doc, &n) == VXL_S_OK && n == 3);
        doc->lpVtbl->Release(doc);
      }
    }
  }
  doc = LoadFile(srv, encrypted, "wrong", &hr);
  CHECK(hr == VXL_E_FAIL && doc == NULL && ErrorIs("Unable to decrypt PDF document"));
  doc = LoadFile(srv, encrypted, NULL, &hr);
  CHECK(hr == VXL_E_FAIL && doc == NULL);
  doc = LoadFile(srv, "tests/data/no-such-file.pdf", NULL, &hr);
  CHECK(hr == VXL_E_FAIL && doc == NULL);
}

static IPdfDocument* LoadArray(IServer* srv, const char* data, size_t size) {
  SAFEARRAY* a = VxlSafeArrayCreateVector(VT_UI1, 1, (ULONG)size);
  VARIANT v, ref1, ref2;
  void* p = NULL;
  LONG lo = 0, hi = 0;
  IPdfDocument* doc = NULL;
  VxlSafeArrayAccessData(a, &p);
  memcpy(p, data, size);
  VxlSafeArrayUnaccessData(a);
  CHECK(VxlSafeArrayGetLBound(a, 1, &lo) == VXL_S_OK && lo == 1);
  CHECK(VxlSafeArrayGetUBound(a, 1, &hi) == VXL_S_OK && hi == (LONG)size);
  VxlVariantInit(&v);
  v.vt = VT_ARRAY | VT_UI1;
  v.parray = a;
  /* Given by reference, twice. */
  VxlVariantInit(&ref1);
  ref1.vt = VT_BYREF | VT_VARIANT;
  ref1.pvarVal = &v;
  VxlVariantInit(&ref2);
  ref2.vt = VT_BYREF | VT_VARIANT;
  ref2.pvarVal = &ref1;
  CHECK(srv->lpVtbl->Load(srv, ref2, NULL, &doc) == VXL_S_OK && doc != NULL);
  VxlVariantClear(&v);
  return doc;
}

static void TestSources(IServer* srv, const char* data, size_t size) {
  IPdfDocument* doc = LoadArray(srv, data, size);
  IStream* s = NULL;
  VARIANT bad;
  LONG n = 0;
  if (doc) {
    CHECK(doc->lpVtbl->get_PageCount(doc, &n) == VXL_S_OK && n == 3);
    doc->lpVtbl->Release(doc);
    doc = NULL;
  }
  CHECK(VxlCreateStreamOnMemory(data, size, &s) == VXL_S_OK);
  CHECK(srv->lpVtbl->Load(srv, UnknownVariant(s), NULL, &doc) == VXL_S_OK && doc != NULL);
  s->lpVtbl->Release(s); /* the document keeps its own reference */
  if (doc) {
    n = 0;
    CHECK(doc->lpVtbl->get_PageCount(doc, &n) == VXL_S_OK && n == 3);
    doc->lpVtbl->Release(doc);
  }
  VxlVariantInit(&bad);
  bad.vt = VT_BSTR;
  bad.bstrVal = Ascii("tests/data/sample.pdf");
  doc = (IPdfDocument*)1;
  CHECK(srv->lpVtbl->Load(srv, bad, NULL, &doc) == VXL_E_INVALIDARG);
  CHECK(doc == NULL && ErrorIs("Invalide stream object"));
  VxlVariantClear(&bad);
}

/* Streams the host implements in C: a source, a destination, and one that fills up. */
static void TestHostStreams(IServer* srv, char* data, size_t size) {
  static char out[1 << 20];
  HostStream source, dest, small;
  VARIANT v;
  IPdfDocument* doc = NULL;
  BSTR png = Ascii("image/png");
  HostStreamInit(&source, data, size, 0);
  VxlVariantInit(&v);
  v.vt = VT_UNKNOWN;
  v.punkVal = (IUnknown*)&source.base;
  CHECK(srv->lpVtbl->Load(srv, v, NULL, &doc) == VXL_S_OK && doc != NULL);
  CHECK(source.refs == 2); /* the document reads its source on demand */
  if (doc) {
    CHECK(doc->lpVtbl->put_PageIndex(doc, 1) == VXL_S_OK);
    doc->lpVtbl->put_ZoomFactor(doc, 0.5);
    HostStreamInit(&dest, out, 0, sizeof out);
    CHECK(doc->lpVtbl->Render(doc, UnknownVariant(&dest.base), png) == VXL_S_OK);
    CHECK(dest.size > 8 && memcmp(out, "\x89PNG", 4) == 0 && dest.refs == 1);
    HostStreamInit(&small, out, 0, 100);
    CHECK(doc->lpVtbl->Render(doc, UnknownVariant(&small.base), png) == (HRESULT)0x80030070);
    CHECK(small.refs == 1);
    doc->lpVtbl->Release(doc);
  }
  CHECK(source.refs == 1);
  VxlSysFreeString(png);
}

static void TestGeometry(IPdfDocument* doc) {
  LONG v = -1, w = 0, h = 0;
  ULONG dpi = 0;
  double zoom = 0;
  unsigned char head[8];
  CHECK(doc->lpVtbl->get_PageIndex(doc, &v) == VXL_S_OK && v == 0);
  CHECK(RenderHead(doc, "image/png", head, sizeof head, NULL) == VXL_E_FAIL && ErrorIs("No PDF page was selected."));
  CHECK(doc->lpVtbl->put_PageIndex(doc, 99) == VXL_E_FAIL && ErrorIs("Cannot select page: 99"));
  CHECK(doc->lpVtbl->put_PageIndex(doc, 1) == VXL_S_OK);
  CHECK(doc->lpVtbl->get_PageIndex(doc, &v) == VXL_S_OK && v == 1);
  CHECK(doc->lpVtbl->get_Resolution(doc, &dpi) == VXL_S_OK && dpi == 72);
  CHECK(doc->lpVtbl->get_ZoomFactor(doc, &zoom) == VXL_S_OK && zoom == 1.0);
  CHECK(doc->lpVtbl->put_Resolution(doc, 0) == VXL_E_INVALIDARG && ErrorIs("Invalid resolution value: null"));
  CHECK(doc->lpVtbl->put_Resolution(doc, 150) == VXL_S_OK);
  CHECK(doc->lpVtbl->put_ZoomFactor(doc, 2.0) == VXL_S_OK);
  CHECK(doc->lpVtbl->get_PageWidth(doc, &w) == VXL_S_OK && w == 2550);
  CHECK(doc->lpVtbl->get_PageHeight(doc, &h) == VXL_S_OK && h == 3300);
  CHECK(doc->lpVtbl->put_Rotation(doc, 90) == VXL_S_OK);
  CHECK(doc->lpVtbl->get_PageWidth(doc, &w) == VXL_S_OK && w == 3300);
  CHECK(doc->lpVtbl->get_PageHeight(doc, &h) == VXL_S_OK && h == 2550);
  CHECK(doc->lpVtbl->put_Rotation(doc, 450) == VXL_S_OK);
  CHECK(doc->lpVtbl->get_Rotation(doc, &v) == VXL_S_OK && v == 90);
  CHECK(doc->lpVtbl->put_Rotation(doc, -90) == VXL_S_OK);
  CHECK(doc->lpVtbl->get_Rotation(doc, &v) == VXL_S_OK && v == 270);
  /* A zoom whose bitmap is beyond the cap is refused at render, not by a failed allocation. */
  CHECK(doc->lpVtbl->put_ZoomFactor(doc, 1e6) == VXL_S_OK);
  CHECK(RenderHead(doc, "image/png", head, sizeof head, NULL) == VXL_E_INVALIDARG);
  doc->lpVtbl->put_Rotation(doc, 0);
  doc->lpVtbl->put_Resolution(doc, 72);
  doc->lpVtbl->put_ZoomFactor(doc, 0.5);
}

static void TestRender(IPdfDocument* doc) {
  static const unsigned char png[] = {0x89, 'P', 'N', 'G'};
  unsigned char head[48];
  uint64_t size = 0;
  CHECK(RenderHead(doc, "image/png", head, sizeof head, NULL) == VXL_S_OK && memcmp(head, png, 4) == 0);
  CHECK(RenderHead(doc, "IMAGE/PNG", head, sizeof head, NULL) == VXL_S_OK && memcmp(head, png, 4) == 0);
  CHECK(RenderHead(doc, NULL, head, sizeof head, NULL) == VXL_S_OK && head[0] == 'B' && head[1] == 'M');
  CHECK(RenderHead(doc, "Image/Bmp", head, sizeof head, NULL) == VXL_S_OK && head[0] == 'B' && head[1] == 'M');
  CHECK(RenderHead(doc, "image/tiff", head, sizeof head, NULL) == VXL_S_OK && head[0] == 'I' && head[1] == 'I');
  CHECK(RenderHead(doc, "{B96B3CAE-0728-11D3-9D7B-0000F81EF32E}", head, sizeof head, NULL) == VXL_S_OK &&
        head[0] == 0xFF && head[1] == 0xD8);
  CHECK(RenderHead(doc, "EMFTYPE/EMFPLUSDUAL", head, sizeof head, &size) == VXL_S_OK && head[0] == 1 &&
        memcmp(head + 40, " EMF", 4) == 0 && size > 100);
  CHECK(RenderHead(doc, "image/x-none", head, sizeof head, NULL) == VXL_E_FAIL &&
        ErrorIs("Encoder type not available: image/x-none"));
  CHECK(RenderHead(doc, "{00000000-0000-0000-0000-000000000001}", head, sizeof head, NULL) == VXL_E_FAIL &&
        ErrorIs("Failed to identify Gdip encoder class"));
  {
    VARIANT none;
    VxlVariantInit(&none);
    CHECK(doc->lpVtbl->Render(doc, none, NULL) == VXL_E_INVALIDARG && ErrorIs("Invalide stream object"));
  }
}

static void TestText(IPdfDocument* doc) {
  static const LONG options[] = {0, 1, 2, 7};
  size_t i;
  BSTR text = NULL;
  for (i = 0; i < sizeof options / sizeof options[0]; ++i) {
    text = NULL;
    CHECK(doc->lpVtbl->ExtractText(doc, options[i], &text) == VXL_S_OK);
    VxlSysFreeString(text);
  }
  CHECK(doc->lpVtbl->ExtractText(doc, 0, NULL) == VXL_E_POINTER);
  text = NULL;
  CHECK(doc->lpVtbl->GetDocumentMetadata(doc, &text) == VXL_S_OK);
  VxlSysFreeString(text);
  text = NULL;
  CHECK(doc->lpVtbl->GetDescription(doc, 0, &text) == VXL_S_OK && VxlSysStringLen(text) == 3 && text[0] == '1');
  VxlSysFreeString(text);
  text = NULL;
  CHECK(doc->lpVtbl->GetDescription(doc, 9, &text) == VXL_S_OK && VxlSysStringLen(text) == 0);
  VxlSysFreeString(text);
}

static HRESULT Invoke(IDispatch* d, DISPID id, WORD flags, VARIANT* args, UINT n, VARIANT* result) {
  DISPID put = DISPID_PROPERTYPUT;
  DISPPARAMS dp;
  dp.rgvarg = args;
  dp.cArgs = n;
  dp.rgdispidNamedArgs = flags == DISPATCH_PROPERTYPUT ? &put : NULL;
  dp.cNamedArgs = flags == DISPATCH_PROPERTYPUT ? 1 : 0;
  if (result) VxlVariantInit(result);
  return d->lpVtbl->Invoke(d, id, &IID_NULL, 0, flags, &dp, result, NULL, NULL);
}

static void TestLateBinding(IServer* srv, const char* data, size_t size) {
  IDispatch* sd = NULL;
  IDispatch* d = NULL;
  VARIANT args[2], r;
  OLECHAR* names[1];
  DISPID id = 0;
  SAFEARRAY* a = VxlSafeArrayCreateVector(VT_UI1, 0, (ULONG)size);
  void* p = NULL;
  IStream* s = NULL;
  unsigned char head[4] = {0};
  ULONG got = 0;
  EXCEPINFO ex;
  DISPPARAMS dp;

  CHECK(srv->lpVtbl->QueryInterface(srv, &IID_IDispatch, (void**)&sd) == VXL_S_OK);
  if (!sd) return;
  names[0] = (OLECHAR*)u"load";
  CHECK(sd->lpVtbl->GetIDsOfNames(sd, &IID_NULL, names, 1, 0, &id) == VXL_S_OK && id == VXL_DISPID_Load);
  VxlSafeArrayAccessData(a, &p);
  memcpy(p, data, size);
  VxlSafeArrayUnaccessData(a);
  VxlVariantInit(&args[0]);
  args[0].vt = VT_ARRAY | VT_UI1;
  args[0].parray = a;
  CHECK(Invoke(sd, VXL_DISPID_Load, DISPATCH_METHOD, args, 1, &r) == VXL_S_OK && r.vt == VT_DISPATCH);
  VxlVariantClear(&args[0]);
  d = r.pdispVal;
  if (!d) {
    sd->lpVtbl->Release(sd);
    return;
  }
  /* Settings read back their own values. */
  VxlVariantInit(&args[0]);
  args[0].vt = VT_I4;
  args[0].lVal = 300;
  CHECK(Invoke(d, VXL_DISPID_Resolution, DISPATCH_PROPERTYPUT, args, 1, NULL) == VXL_S_OK);
  CHECK(Invoke(d, VXL_DISPID_Resolution, DISPATCH_PROPERTYGET, NULL, 0, &r) == VXL_S_OK && r.vt == VT_UI4 &&
        r.ulVal == 300);
  CHECK(Invoke(d, VXL_DISPID_ZoomFactor, DISPATCH_PROPERTYGET, NULL, 0, &r) == VXL_S_OK && r.vt == VT_R8 &&
        r.dblVal == 1.0);
  args[0].lVal = 450;
  CHECK(Invoke(d, VXL_DISPID_Rotation, DISPATCH_PROPERTYPUT, args, 1, NULL) == VXL_S_OK);
  CHECK(Invoke(d, VXL_DISPID_Rotation, DISPATCH_PROPERTYGET, NULL, 0, &r) == VXL_S_OK && r.lVal == 90);
  args[0].lVal = 72;
  Invoke(d, VXL_DISPID_Resolution, DISPATCH_PROPERTYPUT, args, 1, NULL);
  args[0].lVal = 0;
  Invoke(d, VXL_DISPID_Rotation, DISPATCH_PROPERTYPUT, args, 1, NULL);

  names[0] = (OLECHAR*)u"PAGECOUNT";
  CHECK(d->lpVtbl->GetIDsOfNames(d, &IID_NULL, names, 1, 0, &id) == VXL_S_OK && id == VXL_DISPID_PageCount);
  CHECK(Invoke(d, id, DISPATCH_PROPERTYGET | DISPATCH_METHOD, NULL, 0, &r) == VXL_S_OK && r.vt == VT_I4 &&
        r.lVal == 3);
  names[0] = (OLECHAR*)u"NoSuchMember";
  CHECK(d->lpVtbl->GetIDsOfNames(d, &IID_NULL, names, 1, 0, &id) == VXL_DISP_E_UNKNOWNNAME);

  args[0].vt = VT_I4;
  args[0].lVal = 2;
  CHECK(Invoke(d, VXL_DISPID_PageIndex, DISPATCH_PROPERTYPUT, args, 1, NULL) == VXL_S_OK);
  CHECK(Invoke(d, VXL_DISPID_PageIndex, DISPATCH_PROPERTYGET, NULL, 0, &r) == VXL_S_OK && r.lVal == 2);
  CHECK(Invoke(d, VXL_DISPID_PageWidth, DISPATCH_PROPERTYGET, NULL, 0, &r) == VXL_S_OK && r.lVal > 0);

  /* Render(Destination, ImageType): arguments last first. */
  VxlCreateStreamOnMemory(NULL, 0, &s);
  args[1] = UnknownVariant(s);
  args[0].vt = VT_BSTR;
  args[0].bstrVal = Ascii("image/png");
  CHECK(Invoke(d, VXL_DISPID_Render, DISPATCH_METHOD, args, 2, NULL) == VXL_S_OK);
  VxlVariantClear(&args[0]);
  s->lpVtbl->Seek(s, 0, VXL_STREAM_SEEK_SET, NULL);
  s->lpVtbl->Read(s, head, 4, &got);
  CHECK(got == 4 && head[0] == 0x89 && head[1] == 'P');
  s->lpVtbl->Release(s);

  /* ExtractText with its optional argument left out, and given. */
  CHECK(Invoke(d, VXL_DISPID_ExtractText, DISPATCH_METHOD, NULL, 0, &r) == VXL_S_OK && r.vt == VT_BSTR);
  VxlVariantClear(&r);
  args[0].vt = VT_I4;
  args[0].lVal = 1;
  CHECK(Invoke(d, VXL_DISPID_ExtractText, DISPATCH_METHOD, args, 1, &r) == VXL_S_OK && r.vt == VT_BSTR);
  VxlVariantClear(&r);
  CHECK(Invoke(d, VXL_DISPID_GetDocumentMetadata, DISPATCH_METHOD, NULL, 0, &r) == VXL_S_OK && r.vt == VT_BSTR);
  VxlVariantClear(&r);

  /* A failure comes back as an exception with the member's message. */
  args[0].vt = VT_I4;
  args[0].lVal = 0;
  memset(&ex, 0, sizeof ex);
  dp.rgvarg = args;
  dp.cArgs = 1;
  {
    DISPID put = DISPID_PROPERTYPUT;
    BSTR want = Ascii("Invalid resolution value: null");
    dp.rgdispidNamedArgs = &put;
    dp.cNamedArgs = 1;
    CHECK(d->lpVtbl->Invoke(d, VXL_DISPID_Resolution, &IID_NULL, 0, DISPATCH_PROPERTYPUT, &dp, NULL, &ex, NULL) ==
          VXL_DISP_E_EXCEPTION);
    CHECK(ex.scode == VXL_E_INVALIDARG && Equal16(ex.bstrDescription, want));
    VxlSysFreeString(want);
    VxlSysFreeString(ex.bstrDescription);
    VxlSysFreeString(ex.bstrSource);
    VxlSysFreeString(ex.bstrHelpFile);
  }
  CHECK(Invoke(d, 999, DISPATCH_METHOD, NULL, 0, &r) == VXL_DISP_E_MEMBERNOTFOUND);
  CHECK(Invoke(d, VXL_DISPID_Render, DISPATCH_METHOD, NULL, 0, NULL) == VXL_DISP_E_BADPARAMCOUNT);
  d->lpVtbl->Release(d);
  sd->lpVtbl->Release(sd);
}

static int GdiplusRunning(void) {
  GpBitmap* b = NULL;
  int32_t status = VxlCreateBitmap(4, 4, VXL_PIXEL_FORMAT_32BPP_ARGB, &b);
  if (b) VxlDisposeImage(b);
  return status == VXL_STATUS_OK;
}

static void TestLifetimeAndRegistration(void) {
  IServer* a = NewServer();
  IServer* b = NewServer();
  VxlGUID clsid;
  IUnknown* unk = NULL;
  CHECK(GdiplusRunning());
  if (a) a->lpVtbl->Release(a);
  CHECK(GdiplusRunning());
  if (b) b->lpVtbl->Release(b);
  CHECK(!GdiplusRunning());

  CHECK(VxlCLSIDFromProgID(u"vexlarion.Server", &clsid) != VXL_S_OK);
  CHECK(DllRegisterServer() == VXL_S_OK);
  CHECK(VxlCLSIDFromProgID(u"vexlarion.Server", &clsid) == VXL_S_OK && memcmp(&clsid, &CLSID_Server, sizeof clsid) == 0);
  CHECK(VxlCoCreateInstance(&clsid, NULL, CLSCTX_INPROC_SERVER, &IID_IServer, (void**)&unk) == VXL_S_OK && unk);
  if (unk) unk->lpVtbl->Release(unk);
  unk = (IUnknown*)1;
  CHECK(VxlCoCreateInstance(&CLSID_PdfDocument, NULL, CLSCTX_INPROC_SERVER, &IID_IPdfDocument, (void**)&unk) < 0);
  CHECK(unk == NULL);
  CHECK(DllGetClassObject(&CLSID_PdfDocument, &IID_IClassFactory, (void**)&unk) < 0);
  CHECK(DllUnregisterServer() == VXL_S_OK);
  CHECK(VxlCLSIDFromProgID(u"vexlarion.Server", &clsid) != VXL_S_OK);
  CHECK(DllCanUnloadNow() == VXL_S_OK);
}

int main(int argc, char** argv) {
  size_t size = 0;
  char* data;
  IServer* srv;
  if (argc != 3) {
    fprintf(stderr, "usage: %s sample.pdf encrypted.pdf\n", argv[0]);
    return 2;
  }
  data = ReadFile(argv[1], &size);
  if (data == NULL) {
    fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  srv = NewServer();
  if (srv != NULL) {
    HRESULT hr;
    IPdfDocument* doc;
    TestLoads(srv, argv[1], argv[2]);
    TestSources(srv, data, size);
    TestHostStreams(srv, data, size);
    doc = LoadFile(srv, argv[1], NULL, &hr);
    if (doc) {
      TestGeometry(doc);
      TestRender(doc);
      TestText(doc);
      doc->lpVtbl->Release(doc);
    }
    TestLateBinding(srv, data, size);
    srv->lpVtbl->Release(srv);
  }
  TestLifetimeAndRegistration();
  free(data);
  if (failures) fprintf(stderr, "%d check(s) failed\n", failures);
  else printf("automation host: all checks passed\n");
  return failures ? 1 : 0;
}
