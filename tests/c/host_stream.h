/*
 * Serves memory that the host already owns as an IStream, so the library reads and writes it like
 * any other stream. HostStreamInit must run first; later calls arrive through kHostStreamVtbl, and
 * the functions that need state cast the IStream pointer back to HostStream. Reads, writes and
 * seeks share one position. The reference count is only a number to check, so the host keeps
 * struct and buffer alive until the library lets go.
 */
#ifndef VXL_TESTS_HOST_STREAM_H
#define VXL_TESTS_HOST_STREAM_H

#include <string.h>

#include <vexlarion/vxl_com.h>

/* A stream over a host buffer, written in C against the C view of IStream: read-only with
   capacity 0, else writable up to `capacity` bytes (STG_E_MEDIUMFULL beyond). It lives on the
   host's stack: the last Release frees nothing. */
typedef struct HostStream {
  /* Must stay the first member, because the functions below cast an IStream pointer straight to
     HostStream. */
  IStream base;
  char* data;
  uint64_t size, pos, capacity;
  ULONG refs;
} HostStream;

static inline HRESULT HsQueryInterface(IStream* This, const VxlGUID* riid, void** ppv) {
  (void)riid;
  *ppv = This;
  This->lpVtbl->AddRef(This);
  return VXL_S_OK;
}
static inline ULONG HsAddRef(IStream* This) { return ++((HostStream*)This)->refs; }
static inline ULONG HsRelease(IStream* This) { return --((HostStream*)This)->refs; } /* on main's stack */
static inline HRESULT HsRead(IStream* This, void* pv, ULONG cb, ULONG* got) {
  HostStream* s = (HostStream*)This;
  /* A position at or past the end gives 0 instead of an unsigned wrap. With size 10, pos 8 and cb
     4, two bytes are copied and VXL_S_FALSE reports the short read. */
  uint64_t n = s->pos < s->size ? s->size - s->pos : 0;
  if (n > cb) n = cb;
  memcpy(pv, s->data + s->pos, (size_t)n);
  s->pos += n;
  if (got != NULL) *got = (ULONG)n;
  return n == cb ? VXL_S_OK : VXL_S_FALSE;
}
static inline HRESULT HsWrite(IStream* This, const void* pv, ULONG cb, ULONG* done) {
  HostStream* s = (HostStream*)This;
  if (done != NULL) *done = 0;
  if (s->capacity == 0) return VXL_STG_E_ACCESSDENIED;
  /* Testing pos first keeps the subtraction from wrapping after a seek past capacity. With
     capacity 10 and pos 8, cb 3 exceeds the 2 bytes left and nothing is written. */
  if (s->pos > s->capacity || cb > s->capacity - s->pos) return (HRESULT)0x80030070; /* STG_E_MEDIUMFULL */
  memcpy(s->data + s->pos, pv, cb);
  s->pos += cb;
  if (s->pos > s->size) s->size = s->pos;
  if (done != NULL) *done = cb;
  return VXL_S_OK;
}
static inline HRESULT HsSeek(IStream* This, int64_t move, DWORD origin, uint64_t* newPos) {
  HostStream* s = (HostStream*)This;
  /* An origin other than SET or CUR counts from the end: size 10 and move -4 give 6. */
  int64_t base = origin == VXL_STREAM_SEEK_SET   ? 0
                 : origin == VXL_STREAM_SEEK_CUR ? (int64_t)s->pos
                                                 : (int64_t)s->size;
  if (base + move < 0) return VXL_STG_E_INVALIDFUNCTION;
  s->pos = (uint64_t)(base + move);
  if (newPos != NULL) *newPos = s->pos;
  return VXL_S_OK;
}
static inline HRESULT HsSetSize(IStream* This, uint64_t n) { (void)This, (void)n; return VXL_E_NOTIMPL; }
static inline HRESULT HsCopyTo(IStream* This, IStream* to, uint64_t cb, uint64_t* r, uint64_t* w) {
  (void)This, (void)to, (void)cb, (void)r, (void)w;
  return VXL_E_NOTIMPL;
}
static inline HRESULT HsCommit(IStream* This, DWORD flags) { (void)This, (void)flags; return VXL_S_OK; }
static inline HRESULT HsRevert(IStream* This) { (void)This; return VXL_E_NOTIMPL; }
static inline HRESULT HsLock(IStream* This, uint64_t off, uint64_t cb, DWORD type) {
  (void)This, (void)off, (void)cb, (void)type;
  return VXL_STG_E_INVALIDFUNCTION;
}
static inline HRESULT HsStat(IStream* This, VxlSTATSTG* st, DWORD flags) {
  (void)flags;
  memset(st, 0, sizeof *st);
  st->cbSize = ((HostStream*)This)->size;
  return VXL_S_OK;
}
static inline HRESULT HsClone(IStream* This, IStream** out) { (void)This; *out = NULL; return VXL_E_NOTIMPL; }

/* The entries follow the member order of IStreamVtbl. HsLock fills two slots, locking and
   unlocking, which share a signature. */
static const IStreamVtbl kHostStreamVtbl = {HsQueryInterface, HsAddRef, HsRelease, HsRead,   HsWrite,
                                            HsSeek,           HsSetSize, HsCopyTo, HsCommit, HsRevert,
                                            HsLock,           HsLock,   HsStat,    HsClone};

/* Borrows the buffer without copying it; a writable one must hold capacity bytes. refs starts at 1
   for the host's own reference. */
static inline void HostStreamInit(HostStream* s, char* data, uint64_t size, uint64_t capacity) {
  s->base.lpVtbl = &kHostStreamVtbl;
  s->data = data;
  s->size = size;
  s->pos = 0;
  s->capacity = capacity;
  s->refs = 1;
}

#endif
