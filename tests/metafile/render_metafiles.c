/* Renders one page through the automation object at 72 dpi into OUTDIR/page.png, emf.emf,
   emfplus.emf and dual.emf. Usage: render_metafiles FILE PAGE OUTDIR */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vexlarion/vexlarion_com.h>

static BSTR Utf16(const char* s) {
  size_t n = strlen(s), i;
  char16_t* buf = malloc((n + 1) * sizeof(char16_t));
  BSTR b;
  for (i = 0; i < n; ++i) buf[i] = (char16_t)(unsigned char)s[i];
  buf[n] = 0;
  b = VxlSysAllocString(buf);
  free(buf);
  return b;
}

static int Save(IStream* s, const char* dir, const char* name) {
  char path[4096];
  uint64_t size = 0;
  ULONG got = 0;
  char* data;
  FILE* f;
  int ok;
  s->lpVtbl->Seek(s, 0, VXL_STREAM_SEEK_END, &size);
  s->lpVtbl->Seek(s, 0, VXL_STREAM_SEEK_SET, NULL);
  data = malloc(size ? (size_t)size : 1);
  if (data == NULL) return 0;
  s->lpVtbl->Read(s, data, (ULONG)size, &got);
  snprintf(path, sizeof path, "%s/%s", dir, name);
  f = fopen(path, "wb");
  ok = f != NULL && fwrite(data, 1, got, f) == got;
  if (f) fclose(f);
  free(data);
  return ok && got == size;
}

int main(int argc, char** argv) {
  static const char* const types[] = {"image/png", "EmfType/EmfOnly", "EmfType/EmfPlusOnly", "EmfType/EmfPlusDual"};
  static const char* const names[] = {"page.png", "emf.emf", "emfplus.emf", "dual.emf"};
  IClassFactory* cf = NULL;
  IServer* server = NULL;
  IPdfDocument* doc = NULL;
  BSTR file;
  int i, status = 0;
  if (argc != 4) {
    fprintf(stderr, "usage: %s FILE PAGE OUTDIR\n", argv[0]);
    return 2;
  }
  if (DllGetClassObject(&CLSID_Server, &IID_IClassFactory, (void**)&cf) != VXL_S_OK ||
      cf->lpVtbl->CreateInstance(cf, NULL, &IID_IServer, (void**)&server) != VXL_S_OK)
    return 1;
  cf->lpVtbl->Release(cf);
  file = Utf16(argv[1]);
  if (server->lpVtbl->LoadFromFile(server, file, NULL, &doc) != VXL_S_OK ||
      doc->lpVtbl->put_PageIndex(doc, atoi(argv[2])) != VXL_S_OK) {
    fprintf(stderr, "%s: cannot load page %s\n", argv[1], argv[2]);
    return 1;
  }
  for (i = 0; i < 4; ++i) {
    IStream* s = NULL;
    VARIANT dest;
    BSTR type = Utf16(types[i]);
    HRESULT hr;
    VxlCreateStreamOnMemory(NULL, 0, &s);
    VxlVariantInit(&dest);
    dest.vt = VT_UNKNOWN;
    dest.punkVal = (IUnknown*)s;
    hr = doc->lpVtbl->Render(doc, dest, type);
    if (hr != VXL_S_OK || !Save(s, argv[3], names[i])) {
      fprintf(stderr, "%s: %s failed (0x%08x)\n", argv[1], types[i], (unsigned)hr);
      status = 1;
    }
    s->lpVtbl->Release(s);
    VxlSysFreeString(type);
  }
  VxlSysFreeString(file);
  doc->lpVtbl->Release(doc);
  server->lpVtbl->Release(server);
  return status;
}
