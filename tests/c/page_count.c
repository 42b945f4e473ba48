/* A C11 host of the flat API: loads a PDF from a file and from a stream, prints its page count
   and checks what the library answers. */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <vexlarion/vexlarion.h>

#include "host_check.h"

/* The ASCII file name as UTF-16. */
static void Ascii16(const char* s, char16_t* out, size_t size) {
  size_t i = 0;
  for (; s[i] != 0 && i + 1 < size; ++i) out[i] = (char16_t)(unsigned char)s[i];
  out[i] = 0;
}

/* A read-only stream over a host buffer, written in C against the C view of IStream. */
typedef struct HostStream {
  IStream base;
  const char* data;
  uint64_t size, pos;
  ULONG refs;
} HostStream;

static HRESULT HsQueryInterface(IStream* This, const VxlGUID* riid, void** ppv) {
  (void)riid;
  *ppv = This;
  This->lpVtbl->AddRef(This);
  return VXL_S_OK;
}
static ULONG HsAddRef(IStream* This) { return ++((HostStream*)This)->refs; }
static ULONG HsRelease(IStream* This) { return --((HostStream*)This)->refs; } /* on main's stack */
static HRESULT HsRead(IStream* This, void* pv, ULONG cb, ULONG* got) {
  HostStream* s = (HostStream*)This;
  uint64_t n = s->pos < s->size ? s->size - s->pos : 0;
  if (n > cb) n = cb;
  memcpy(pv, s->data + s->pos, (size_t)n);
  s->pos += n;
  if (got != NULL) *got = (ULONG)n;
  return n == cb ? VXL_S_OK : VXL_S_FALSE;
}
static HRESULT HsWrite(IStream* This, const void* pv, ULONG cb, ULONG* done) {
  (void)This, (void)pv, (void)cb;
  if (done != NULL) *done = 0;
  return VXL_STG_E_ACCESSDENIED;
}
static HRESULT HsSeek(IStream* This, int64_t move, DWORD origin, uint64_t* newPos) {
  HostStream* s = (HostStream*)This;
  int64_t base = origin == VXL_STREAM_SEEK_SET   ? 0
                 : origin == VXL_STREAM_SEEK_CUR ? (int64_t)s->pos
                                                 : (int64_t)s->size;
  if (base + move < 0) return VXL_STG_E_INVALIDFUNCTION;
  s->pos = (uint64_t)(base + move);
  if (newPos != NULL) *newPos = s->pos;
  return VXL_S_OK;
}
static HRESULT HsSetSize(IStream* This, uint64_t n) { (void)This, (void)n; return VXL_E_NOTIMPL; }
static HRESULT HsCopyTo(IStream* This, IStream* to, uint64_t cb, uint64_t* r, uint64_t* w) {
  (void)This, (void)to, (void)cb, (void)r, (void)w;
  return VXL_E_NOTIMPL;
}
static HRESULT HsCommit(IStream* This, DWORD flags) { (void)This, (void)flags; return VXL_S_OK; }
static HRESULT HsRevert(IStream* This) { (void)This; return VXL_E_NOTIMPL; }
static HRESULT HsLock(IStream* This, uint64_t off, uint64_t cb, DWORD type) {
  (void)This, (void)off, (void)cb, (void)type;
  return VXL_STG_E_INVALIDFUNCTION;
}
static HRESULT HsStat(IStream* This, VxlSTATSTG* st, DWORD flags) {
  (void)flags;
  memset(st, 0, sizeof *st);
  st->cbSize = ((HostStream*)This)->size;
  return VXL_S_OK;
}
static HRESULT HsClone(IStream* This, IStream** out) { (void)This; *out = NULL; return VXL_E_NOTIMPL; }

static const IStreamVtbl kHostStreamVtbl = {HsQueryInterface, HsAddRef, HsRelease, HsRead,   HsWrite,
                                            HsSeek,           HsSetSize, HsCopyTo, HsCommit, HsRevert,
                                            HsLock,           HsLock,   HsStat,    HsClone};

int main(int argc, char** argv) {
  const char* path = argc > 1 ? argv[1] : "tests/data/sample.pdf";
  char16_t name[4096];
  VXL_HANDLE h;
  IStream* stream = NULL;
  size_t size = 0;
  char* bytes;

  CHECK(VEXLARION_GetVersion() == 1.150005);
  Ascii16(path, name, sizeof name / sizeof name[0]);
  h = VEXLARION_LoadFromFileW2(name);
  CHECK(h != NULL);
  if (h == NULL) return EXIT_FAILURE;
  printf("%s: %d pages\n", path, (int)VEXLARION_PageCount2(h));
  CHECK(VEXLARION_PageCount2(h) == 3);
  CHECK(Equal16(VEXLARION_GetDescriptionW2(h, 0), u"1.4"));
  CHECK(Equal16(VEXLARION_GetDescriptionW2(h, 2), u"Vexlarion sample document"));
  CHECK(VEXLARION_PageWidth2(h) == 612.0);
  CHECK(VEXLARION_GetCurrentPage(h) == 1);
  CHECK(VEXLARION_SelectPage2(h, 3) == 1);
  CHECK(VEXLARION_PageRotation2(h) == 90);
  CHECK(VEXLARION_SetPasswordW2(h, u"") == 0);
  CHECK(VEXLARION_Close(h) == 1);
  CHECK(VEXLARION_Close(h) == 0);
  CHECK(VEXLARION_PageCount2(h) == 0);

  /* The same document from a stream, released through the C view of its interface. */
  bytes = ReadFile(path, &size);
  CHECK(bytes != NULL);
  if (bytes != NULL) {
    CHECK(VxlCreateStreamOnMemory(bytes, size, &stream) == VXL_S_OK);
    h = VEXLARION_LoadFromStream2(stream);
    CHECK(stream->lpVtbl->Release(stream) == 1);
    CHECK(h != NULL);
    CHECK(VEXLARION_PageCount2(h) == 3);
    CHECK(VEXLARION_Close(h) == 1);

    {
      HostStream host;
      host.base.lpVtbl = &kHostStreamVtbl;
      host.data = bytes;
      host.size = size;
      host.pos = 0;
      host.refs = 1;
      h = VEXLARION_LoadFromStream2(&host.base);
      CHECK(h != NULL);
      CHECK(host.refs == 2); /* the handle keeps one until it closes */
      CHECK(VEXLARION_PageCount2(h) == 3);
      CHECK(Equal16(VEXLARION_GetDescriptionW2(h, 1), u"The vexlarion developers"));
      CHECK(VEXLARION_Close(h) == 1);
      CHECK(host.refs == 1);
    }
    free(bytes);
  }
  return failures == 0 ? EXIT_SUCCESS : EXIT_FAILURE;
}
