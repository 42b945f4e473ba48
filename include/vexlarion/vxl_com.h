/* The COM subset a host needs to hand the library a stream: HRESULT, GUID, IUnknown and
   IStream with the Windows vtable layout (C: a struct with lpVtbl; C++: abstract classes). */
#ifndef VEXLARION_VXL_COM_H
#define VEXLARION_VXL_COM_H

#include <stddef.h>
#include <stdint.h>

#include <vexlarion/vxl_export.h>

#ifndef __cplusplus
#include <uchar.h> /* char16_t */
#endif

typedef int32_t HRESULT;
typedef uint32_t ULONG;
typedef uint32_t DWORD;

#define VXL_S_OK ((HRESULT)0)
#define VXL_S_FALSE ((HRESULT)1)
#define VXL_E_NOTIMPL ((HRESULT)0x80004001)
#define VXL_E_NOINTERFACE ((HRESULT)0x80004002)
#define VXL_E_POINTER ((HRESULT)0x80004003)
#define VXL_E_FAIL ((HRESULT)0x80004005)
#define VXL_E_UNEXPECTED ((HRESULT)0x8000FFFF)
#define VXL_E_OUTOFMEMORY ((HRESULT)0x8007000E)
#define VXL_E_INVALIDARG ((HRESULT)0x80070057)
#define VXL_STG_E_INVALIDFUNCTION ((HRESULT)0x80030001)
#define VXL_STG_E_FILENOTFOUND ((HRESULT)0x80030002)
#define VXL_STG_E_ACCESSDENIED ((HRESULT)0x80030005)
#define VXL_STG_E_READFAULT ((HRESULT)0x8003001E)

typedef struct VxlGUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];
} VxlGUID;

/* Seek origins and the part of STATSTG that the library reads. */
enum { VXL_STREAM_SEEK_SET = 0, VXL_STREAM_SEEK_CUR = 1, VXL_STREAM_SEEK_END = 2 };
enum { VXL_STATFLAG_DEFAULT = 0, VXL_STATFLAG_NONAME = 1 };

typedef struct VxlFILETIME {
  DWORD dwLowDateTime;
  DWORD dwHighDateTime;
} VxlFILETIME;

typedef struct VxlSTATSTG {
  char16_t* pwcsName;
  DWORD type;
  uint64_t cbSize;
  VxlFILETIME mtime;
  VxlFILETIME ctime;
  VxlFILETIME atime;
  DWORD grfMode;
  DWORD grfLocksSupported;
  VxlGUID clsid;
  DWORD grfStateBits;
  DWORD reserved;
} VxlSTATSTG;

#ifdef __cplusplus

struct IUnknown {
  virtual HRESULT QueryInterface(const VxlGUID& riid, void** ppv) = 0;
  virtual ULONG AddRef() = 0;
  virtual ULONG Release() = 0;
};

struct ISequentialStream : IUnknown {
  virtual HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) = 0;
  virtual HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) = 0;
};

struct IStream : ISequentialStream {
  virtual HRESULT Seek(int64_t dlibMove, DWORD dwOrigin, uint64_t* plibNewPosition) = 0;
  virtual HRESULT SetSize(uint64_t libNewSize) = 0;
  virtual HRESULT CopyTo(IStream* pstm, uint64_t cb, uint64_t* pcbRead, uint64_t* pcbWritten) = 0;
  virtual HRESULT Commit(DWORD grfCommitFlags) = 0;
  virtual HRESULT Revert() = 0;
  virtual HRESULT LockRegion(uint64_t libOffset, uint64_t cb, DWORD dwLockType) = 0;
  virtual HRESULT UnlockRegion(uint64_t libOffset, uint64_t cb, DWORD dwLockType) = 0;
  virtual HRESULT Stat(VxlSTATSTG* pstatstg, DWORD grfStatFlag) = 0;
  virtual HRESULT Clone(IStream** ppstm) = 0;
};

#else

typedef struct IStream IStream;
typedef struct IStreamVtbl {
  HRESULT (*QueryInterface)(IStream* This, const VxlGUID* riid, void** ppv);
  ULONG (*AddRef)(IStream* This);
  ULONG (*Release)(IStream* This);
  HRESULT (*Read)(IStream* This, void* pv, ULONG cb, ULONG* pcbRead);
  HRESULT (*Write)(IStream* This, const void* pv, ULONG cb, ULONG* pcbWritten);
  HRESULT (*Seek)(IStream* This, int64_t dlibMove, DWORD dwOrigin, uint64_t* plibNewPosition);
  HRESULT (*SetSize)(IStream* This, uint64_t libNewSize);
  HRESULT (*CopyTo)(IStream* This, IStream* pstm, uint64_t cb, uint64_t* pcbRead, uint64_t* pcbWritten);
  HRESULT (*Commit)(IStream* This, DWORD grfCommitFlags);
  HRESULT (*Revert)(IStream* This);
  HRESULT (*LockRegion)(IStream* This, uint64_t libOffset, uint64_t cb, DWORD dwLockType);
  HRESULT (*UnlockRegion)(IStream* This, uint64_t libOffset, uint64_t cb, DWORD dwLockType);
  HRESULT (*Stat)(IStream* This, VxlSTATSTG* pstatstg, DWORD grfStatFlag);
  HRESULT (*Clone)(IStream* This, IStream** ppstm);
} IStreamVtbl;
struct IStream {
  const IStreamVtbl* lpVtbl;
};

#endif

#ifdef __cplusplus
extern "C" {
#endif

/* A new read-write stream holding a copy of `size` bytes (NULL data with size 0 is empty).
   The caller owns one reference. */
VXL_API HRESULT VXL_CALL VxlCreateStreamOnMemory(const void* data, size_t size, IStream** out);
/* A read-only stream over a file (UTF-8 path). The caller owns one reference. */
VXL_API HRESULT VXL_CALL VxlCreateStreamOnFile(const char* path, IStream** out);
/* Releases one reference of a stream (the C++ form is stream->Release()). */
VXL_API ULONG VXL_CALL VxlStreamRelease(IStream* stream);

#ifdef __cplusplus
}
#endif

#endif
