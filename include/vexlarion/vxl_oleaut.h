/* The automation subset of COM that the library's server speaks: BSTR, VARIANT, SAFEARRAY of
   bytes, IDispatch, IClassFactory, error information, GUID and ProgID lookup, the in-memory
   registry and the four Dll* entry points. Layouts follow the Windows x64 ABI; C sees structs
   with lpVtbl, C++ abstract classes. */
#ifndef VEXLARION_VXL_OLEAUT_H
#define VEXLARION_VXL_OLEAUT_H

#include <vexlarion/vxl_com.h>

typedef int32_t LONG;
typedef uint32_t UINT;
typedef uint16_t WORD;
typedef uint16_t USHORT;
typedef uint32_t LCID;
typedef int32_t DISPID;
typedef int32_t SCODE;
typedef int32_t BOOL;
typedef uint16_t VARTYPE;
typedef int16_t VARIANT_BOOL;
typedef char16_t* BSTR;          /* length in bytes stored in the 4 bytes before the text */
typedef char16_t OLECHAR;

#define VXL_DISP_E_UNKNOWNINTERFACE ((HRESULT)0x80020001)
#define VXL_DISP_E_MEMBERNOTFOUND ((HRESULT)0x80020003)
#define VXL_DISP_E_PARAMNOTFOUND ((HRESULT)0x80020004)
#define VXL_DISP_E_TYPEMISMATCH ((HRESULT)0x80020005)
#define VXL_DISP_E_UNKNOWNNAME ((HRESULT)0x80020006)
#define VXL_DISP_E_NONAMEDARGS ((HRESULT)0x80020007)
#define VXL_DISP_E_BADVARTYPE ((HRESULT)0x80020008)
#define VXL_DISP_E_EXCEPTION ((HRESULT)0x80020009)
#define VXL_DISP_E_OVERFLOW ((HRESULT)0x8002000A)
#define VXL_DISP_E_BADPARAMCOUNT ((HRESULT)0x8002000E)
#define VXL_DISP_E_PARAMNOTOPTIONAL ((HRESULT)0x8002000F)
#define VXL_TYPE_E_ELEMENTNOTFOUND ((HRESULT)0x8002802B)
#define VXL_CLASS_E_NOAGGREGATION ((HRESULT)0x80040110)
#define VXL_CLASS_E_CLASSNOTAVAILABLE ((HRESULT)0x80040111)
#define VXL_REGDB_E_CLASSNOTREG ((HRESULT)0x80040154)
#define VXL_CO_E_CLASSSTRING ((HRESULT)0x800401F3)
#define VXL_DISP_E_ARRAYISLOCKED ((HRESULT)0x8002000D)
#define VXL_DISP_E_BADINDEX ((HRESULT)0x8002000B)

enum VARENUM {
  VT_EMPTY = 0, VT_NULL = 1, VT_I2 = 2, VT_I4 = 3, VT_R4 = 4, VT_R8 = 5, VT_BSTR = 8,
  VT_DISPATCH = 9, VT_ERROR = 10, VT_BOOL = 11, VT_VARIANT = 12, VT_UNKNOWN = 13, VT_I1 = 16,
  VT_UI1 = 17, VT_UI2 = 18, VT_UI4 = 19, VT_I8 = 20, VT_UI8 = 21, VT_INT = 22, VT_UINT = 23,
  VT_ARRAY = 0x2000, VT_BYREF = 0x4000
};

/* Invoke flags and the DISPID of a property put's value. */
enum {
  DISPATCH_METHOD = 1, DISPATCH_PROPERTYGET = 2, DISPATCH_PROPERTYPUT = 4, DISPATCH_PROPERTYPUTREF = 8
};
#define DISPID_UNKNOWN ((DISPID)-1)
#define DISPID_PROPERTYPUT ((DISPID)-3)

/* Class contexts VxlCoCreateInstance accepts. */
enum { CLSCTX_INPROC_SERVER = 1, CLSCTX_ALL = 0x17 };

typedef struct SAFEARRAYBOUND {
  ULONG cElements;
  LONG lLbound;
} SAFEARRAYBOUND;

typedef struct SAFEARRAY {
  USHORT cDims;
  USHORT fFeatures;
  ULONG cbElements;
  ULONG cLocks;
  void* pvData;
  SAFEARRAYBOUND rgsabound[1];
} SAFEARRAY;

/* A GUID constant visible in one translation unit (hosts need no import library for it). */
#if defined(__GNUC__)
#define VXL_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  static const VxlGUID name __attribute__((unused)) = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#else
#define VXL_DEFINE_GUID(name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
  static const VxlGUID name = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}
#endif

VXL_DEFINE_GUID(IID_NULL, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
VXL_DEFINE_GUID(IID_IUnknown, 0x00000000, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
VXL_DEFINE_GUID(IID_IDispatch, 0x00020400, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
VXL_DEFINE_GUID(IID_IClassFactory, 0x00000001, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
VXL_DEFINE_GUID(IID_IStream, 0x0000000C, 0x0000, 0x0000, 0xC0, 0, 0, 0, 0, 0, 0, 0x46);
VXL_DEFINE_GUID(IID_IErrorInfo, 0x1CF2B120, 0x547D, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);
VXL_DEFINE_GUID(IID_ISupportErrorInfo, 0xDF0B3D60, 0x548F, 0x101B, 0x8E, 0x65, 0x08, 0x00, 0x2B, 0x2B, 0xD1, 0x19);

#ifdef __cplusplus
struct IUnknown;
struct IDispatch;
#else
typedef struct IUnknown IUnknown;
typedef struct IDispatch IDispatch;
#endif

typedef struct VARIANT VARIANT;
struct VARIANT {
  VARTYPE vt;
  WORD wReserved1;
  WORD wReserved2;
  WORD wReserved3;
  union {
    int64_t llVal;
    LONG lVal;
    uint8_t bVal;
    int16_t iVal;
    float fltVal;
    double dblVal;
    VARIANT_BOOL boolVal;
    SCODE scode;
    BSTR bstrVal;
    IUnknown* punkVal;
    IDispatch* pdispVal;
    SAFEARRAY* parray;
    uint8_t* pbVal;
    LONG* plVal;
    double* pdblVal;
    BSTR* pbstrVal;
    IUnknown** ppunkVal;
    IDispatch** ppdispVal;
    SAFEARRAY** pparray;
    VARIANT* pvarVal;
    void* byref;
    int8_t cVal;
    uint16_t uiVal;
    ULONG ulVal;
    uint64_t ullVal;
    int32_t intVal;
    uint32_t uintVal;
    struct {
      void* pvRecord;
      void* pRecInfo;
    } brecVal;
  };
};
typedef VARIANT VARIANTARG;

typedef struct DISPPARAMS {
  VARIANTARG* rgvarg; /* arguments in reverse order */
  DISPID* rgdispidNamedArgs;
  UINT cArgs;
  UINT cNamedArgs;
} DISPPARAMS;

typedef struct EXCEPINFO EXCEPINFO;
struct EXCEPINFO {
  WORD wCode;
  WORD wReserved;
  BSTR bstrSource;
  BSTR bstrDescription;
  BSTR bstrHelpFile;
  DWORD dwHelpContext;
  void* pvReserved;
  HRESULT (*pfnDeferredFillIn)(EXCEPINFO*);
  SCODE scode;
};

#ifdef __cplusplus
#define VXL_REFGUID const VxlGUID&
#else
#define VXL_REFGUID const VxlGUID*
#endif

#ifdef __cplusplus

struct ITypeInfo;  // not provided: GetTypeInfo answers E_NOTIMPL

struct IDispatch : IUnknown {
  virtual HRESULT GetTypeInfoCount(UINT* pctinfo) = 0;
  virtual HRESULT GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) = 0;
  virtual HRESULT GetIDsOfNames(const VxlGUID& riid, OLECHAR** rgszNames, UINT cNames, LCID lcid,
                                DISPID* rgDispId) = 0;
  virtual HRESULT Invoke(DISPID dispIdMember, const VxlGUID& riid, LCID lcid, WORD wFlags,
                         DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo,
                         UINT* puArgErr) = 0;
};

struct IClassFactory : IUnknown {
  virtual HRESULT CreateInstance(IUnknown* pUnkOuter, const VxlGUID& riid, void** ppvObject) = 0;
  virtual HRESULT LockServer(BOOL fLock) = 0;
};

struct IErrorInfo : IUnknown {
  virtual HRESULT GetGUID(VxlGUID* pGUID) = 0;
  virtual HRESULT GetSource(BSTR* pBstrSource) = 0;
  virtual HRESULT GetDescription(BSTR* pBstrDescription) = 0;
  virtual HRESULT GetHelpFile(BSTR* pBstrHelpFile) = 0;
  virtual HRESULT GetHelpContext(DWORD* pdwHelpContext) = 0;
};

struct ISupportErrorInfo : IUnknown {
  virtual HRESULT InterfaceSupportsErrorInfo(const VxlGUID& riid) = 0;
};

#else

typedef struct ITypeInfo ITypeInfo;

typedef struct IUnknownVtbl {
  HRESULT (*QueryInterface)(IUnknown* This, const VxlGUID* riid, void** ppv);
  ULONG (*AddRef)(IUnknown* This);
  ULONG (*Release)(IUnknown* This);
} IUnknownVtbl;
struct IUnknown {
  const IUnknownVtbl* lpVtbl;
};

typedef struct IDispatchVtbl {
  HRESULT (*QueryInterface)(IDispatch* This, const VxlGUID* riid, void** ppv);
  ULONG (*AddRef)(IDispatch* This);
  ULONG (*Release)(IDispatch* This);
  HRESULT (*GetTypeInfoCount)(IDispatch* This, UINT* pctinfo);
  HRESULT (*GetTypeInfo)(IDispatch* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
  HRESULT (*GetIDsOfNames)(IDispatch* This, const VxlGUID* riid, OLECHAR** rgszNames, UINT cNames,
                           LCID lcid, DISPID* rgDispId);
  HRESULT (*Invoke)(IDispatch* This, DISPID dispIdMember, const VxlGUID* riid, LCID lcid, WORD wFlags,
                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
} IDispatchVtbl;
struct IDispatch {
  const IDispatchVtbl* lpVtbl;
};

typedef struct IClassFactory IClassFactory;
typedef struct IClassFactoryVtbl {
  HRESULT (*QueryInterface)(IClassFactory* This, const VxlGUID* riid, void** ppv);
  ULONG (*AddRef)(IClassFactory* This);
  ULONG (*Release)(IClassFactory* This);
  HRESULT (*CreateInstance)(IClassFactory* This, IUnknown* pUnkOuter, const VxlGUID* riid, void** ppvObject);
  HRESULT (*LockServer)(IClassFactory* This, BOOL fLock);
} IClassFactoryVtbl;
struct IClassFactory {
  const IClassFactoryVtbl* lpVtbl;
};

typedef struct IErrorInfo IErrorInfo;
typedef struct IErrorInfoVtbl {
  HRESULT (*QueryInterface)(IErrorInfo* This, const VxlGUID* riid, void** ppv);
  ULONG (*AddRef)(IErrorInfo* This);
  ULONG (*Release)(IErrorInfo* This);
  HRESULT (*GetGUID)(IErrorInfo* This, VxlGUID* pGUID);
  HRESULT (*GetSource)(IErrorInfo* This, BSTR* pBstrSource);
  HRESULT (*GetDescription)(IErrorInfo* This, BSTR* pBstrDescription);
  HRESULT (*GetHelpFile)(IErrorInfo* This, BSTR* pBstrHelpFile);
  HRESULT (*GetHelpContext)(IErrorInfo* This, DWORD* pdwHelpContext);
} IErrorInfoVtbl;
struct IErrorInfo {
  const IErrorInfoVtbl* lpVtbl;
};

typedef struct ISupportErrorInfo ISupportErrorInfo;
typedef struct ISupportErrorInfoVtbl {
  HRESULT (*QueryInterface)(ISupportErrorInfo* This, const VxlGUID* riid, void** ppv);
  ULONG (*AddRef)(ISupportErrorInfo* This);
  ULONG (*Release)(ISupportErrorInfo* This);
  HRESULT (*InterfaceSupportsErrorInfo)(ISupportErrorInfo* This, const VxlGUID* riid);
} ISupportErrorInfoVtbl;
struct ISupportErrorInfo {
  const ISupportErrorInfoVtbl* lpVtbl;
};

#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Strings. A NULL BSTR is the empty string. */
VXL_API BSTR VXL_CALL VxlSysAllocString(const OLECHAR* text);
VXL_API BSTR VXL_CALL VxlSysAllocStringLen(const OLECHAR* text, UINT length);
VXL_API void VXL_CALL VxlSysFreeString(BSTR text);
VXL_API UINT VXL_CALL VxlSysStringLen(BSTR text);

/* Variants: Clear frees what the variant owns (strings, arrays, interface references). */
VXL_API void VXL_CALL VxlVariantInit(VARIANT* v);
VXL_API HRESULT VXL_CALL VxlVariantClear(VARIANT* v);
VXL_API HRESULT VXL_CALL VxlVariantCopy(VARIANT* dest, const VARIANT* src);

/* One-dimensional arrays of bytes (VT_UI1 only). */
VXL_API SAFEARRAY* VXL_CALL VxlSafeArrayCreateVector(VARTYPE vt, LONG lowerBound, ULONG elements);
VXL_API HRESULT VXL_CALL VxlSafeArrayAccessData(SAFEARRAY* array, void** data);
VXL_API HRESULT VXL_CALL VxlSafeArrayUnaccessData(SAFEARRAY* array);
VXL_API HRESULT VXL_CALL VxlSafeArrayDestroy(SAFEARRAY* array);
VXL_API HRESULT VXL_CALL VxlSafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound);
VXL_API HRESULT VXL_CALL VxlSafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound);

/* The calling thread's error information: GetErrorInfo hands it over (and clears it);
   S_FALSE with NULL when there is none. */
VXL_API HRESULT VXL_CALL VxlGetErrorInfo(ULONG reserved, IErrorInfo** info);
VXL_API HRESULT VXL_CALL VxlSetErrorInfo(ULONG reserved, IErrorInfo* info);

/* GUID text "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" and registered ProgIDs. */
VXL_API HRESULT VXL_CALL VxlCLSIDFromString(const OLECHAR* text, VxlGUID* clsid);
VXL_API HRESULT VXL_CALL VxlCLSIDFromProgID(const OLECHAR* progId, VxlGUID* clsid);
/* Writes the braced form (39 characters with the NUL); the characters written, 0 when too small. */
VXL_API int VXL_CALL VxlStringFromGUID2(VXL_REFGUID guid, OLECHAR* text, int size);
/* Creates a registered in-process class (CLSCTX_INPROC_SERVER or CLSCTX_ALL). */
VXL_API HRESULT VXL_CALL VxlCoCreateInstance(VXL_REFGUID clsid, IUnknown* outer, DWORD context,
                                             VXL_REFGUID iid, void** object);

/* The process's in-memory registry (HKEY_CLASSES_ROOT only): the value of `key` (a path such as
   "CLSID\\{...}\\InprocServer32"; NULL or empty name for the default value). The characters
   written without the NUL; S_FALSE when absent, E_OUTOFMEMORY when `size` is too small. */
VXL_API HRESULT VXL_CALL VxlRegQueryValue(const OLECHAR* key, const OLECHAR* name, OLECHAR* value,
                                          UINT size, UINT* length);

/* The bytes of a resource built into the library (type "TYPELIB", id 1: the type library). */
VXL_API const void* VXL_CALL VxlFindResource(const char* type, int id, size_t* size);

/* The in-process server's entry points. */
VXL_API HRESULT VXL_CALL DllGetClassObject(VXL_REFGUID clsid, VXL_REFGUID iid, void** object);
VXL_API HRESULT VXL_CALL DllCanUnloadNow(void);
VXL_API HRESULT VXL_CALL DllRegisterServer(void);
VXL_API HRESULT VXL_CALL DllUnregisterServer(void);

#ifdef __cplusplus
}
#endif

#endif
