/* The library's automation objects: IServer loads documents, IPdfDocument renders and reads
   them. Both are dual interfaces (early-bound through these vtables, late-bound through
   IDispatch with the VXL_DISPID_* numbers). Get Server from DllGetClassObject(CLSID_Server) or,
   after DllRegisterServer, VxlCoCreateInstance; PdfDocument is made only by the server. */
#ifndef VEXLARION_VEXLARION_COM_H
#define VEXLARION_VEXLARION_COM_H

#include <vexlarion/vxl_oleaut.h>

VXL_DEFINE_GUID(LIBID_vexlarion, 0x6B1D2E90, 0x4C7A, 0x4E13, 0x9A, 0x2F, 0xD0, 0x5C, 0x81, 0xE3, 0xB4, 0x47);
VXL_DEFINE_GUID(IID_IServer, 0x2E8F4A61, 0xB3D9, 0x47C2, 0x8E, 0x15, 0x6A, 0x9D, 0x0C, 0x3F, 0x7B, 0x28);
VXL_DEFINE_GUID(CLSID_Server, 0x9C4B7E12, 0x6F0A, 0x4D85, 0xB3, 0xE9, 0x17, 0xA2, 0xC5, 0xD8, 0xE0, 0xF6);
VXL_DEFINE_GUID(IID_IPdfDocument, 0x4A7C9E25, 0x8D1B, 0x4F6E, 0xA0, 0xC3, 0x5B, 0x2E, 0x9D, 0x7F, 0x1A, 0x84);
VXL_DEFINE_GUID(CLSID_PdfDocument, 0xD3E6A1B8, 0x2F95, 0x4C07, 0x8B, 0x4D, 0xE9, 0xF1, 0xA6, 0xC2, 0xB5, 0xD3);

/* Member numbers for IDispatch::Invoke. */
enum {
  VXL_DISPID_PageCount = 201,
  VXL_DISPID_PageIndex = 202,
  VXL_DISPID_PageWidth = 203,
  VXL_DISPID_PageHeight = 204,
  VXL_DISPID_Render = 205,
  VXL_DISPID_ExtractText = 206,
  VXL_DISPID_ZoomFactor = 207,
  VXL_DISPID_Rotation = 208,
  VXL_DISPID_Resolution = 209,
  VXL_DISPID_ExtractTextWithDelimiter = 210,
  VXL_DISPID_GetDescription = 211,
  VXL_DISPID_SetOffsetX = 212,
  VXL_DISPID_SetOffsetY = 213,
  VXL_DISPID_GetDocumentMetadata = 214,
  VXL_DISPID_Load = 202,
  VXL_DISPID_LoadFromFile = 203
};

/* ExtractText options: words; words and positions; words, positions and fonts. */
enum { VXL_TEXT_WORDS = 0, VXL_TEXT_WORDS_POSITIONS = 1, VXL_TEXT_WORDS_POSITIONS_FONTS = 2 };

/* Every member answers S_OK or an error HRESULT with the thread's error information set
   (VxlGetErrorInfo). Out values are cleared first; BSTRs received are the caller's to free.
   PageIndex counts from 1 (0 before a page is selected). Render's ImageType is a MIME type
   ("image/png", any case), a braced image-format GUID, "EmfType/EmfOnly",
   "EmfType/EmfPlusOnly" or "EmfType/EmfPlusDual"; NULL or empty means BMP. The destination is a
   VARIANT holding an IStream (VT_UNKNOWN or VT_DISPATCH). Load's source is such a stream or a
   byte array (VT_ARRAY | VT_UI1), either possibly by reference. */
#ifdef __cplusplus

struct IPdfDocument : IDispatch {
  virtual HRESULT get_PageCount(LONG* Value) = 0;
  virtual HRESULT get_PageIndex(LONG* Value) = 0;
  virtual HRESULT put_PageIndex(LONG Value) = 0;
  virtual HRESULT get_PageWidth(LONG* Value) = 0;
  virtual HRESULT get_PageHeight(LONG* Value) = 0;
  virtual HRESULT Render(VARIANT Destination, BSTR ImageType) = 0;
  virtual HRESULT ExtractText(LONG Option, BSTR* Text) = 0;
  virtual HRESULT ExtractTextWithDelimiter(LONG Option, BSTR Delimiter, BSTR* Text) = 0;
  virtual HRESULT GetDescription(LONG Index, BSTR* Text) = 0;
  virtual HRESULT get_Resolution(ULONG* Value) = 0;
  virtual HRESULT put_Resolution(ULONG Value) = 0;
  virtual HRESULT get_ZoomFactor(double* Value) = 0;
  virtual HRESULT put_ZoomFactor(double Value) = 0;
  virtual HRESULT get_Rotation(LONG* Value) = 0;
  virtual HRESULT put_Rotation(LONG Value) = 0;
  virtual HRESULT SetOffsetX(LONG Value) = 0;
  virtual HRESULT SetOffsetY(LONG Value) = 0;
  virtual HRESULT GetDocumentMetadata(BSTR* Text) = 0;
};

struct IServer : IDispatch {
  virtual HRESULT Load(VARIANT Source, BSTR Password, IPdfDocument** Document) = 0;
  virtual HRESULT LoadFromFile(BSTR Filename, BSTR Password, IPdfDocument** Document) = 0;
};

#else

typedef struct IPdfDocument IPdfDocument;
typedef struct IPdfDocumentVtbl {
  HRESULT (*QueryInterface)(IPdfDocument* This, const VxlGUID* riid, void** ppv);
  ULONG (*AddRef)(IPdfDocument* This);
  ULONG (*Release)(IPdfDocument* This);
  HRESULT (*GetTypeInfoCount)(IPdfDocument* This, UINT* pctinfo);
  HRESULT (*GetTypeInfo)(IPdfDocument* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
  HRESULT (*GetIDsOfNames)(IPdfDocument* This, const VxlGUID* riid, OLECHAR** rgszNames, UINT cNames,
                           LCID lcid, DISPID* rgDispId);
  HRESULT (*Invoke)(IPdfDocument* This, DISPID dispIdMember, const VxlGUID* riid, LCID lcid, WORD wFlags,
                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
  HRESULT (*get_PageCount)(IPdfDocument* This, LONG* Value);
  HRESULT (*get_PageIndex)(IPdfDocument* This, LONG* Value);
  HRESULT (*put_PageIndex)(IPdfDocument* This, LONG Value);
  HRESULT (*get_PageWidth)(IPdfDocument* This, LONG* Value);
  HRESULT (*get_PageHeight)(IPdfDocument* This, LONG* Value);
  HRESULT (*Render)(IPdfDocument* This, VARIANT Destination, BSTR ImageType);
  HRESULT (*ExtractText)(IPdfDocument* This, LONG Option, BSTR* Text);
  HRESULT (*ExtractTextWithDelimiter)(IPdfDocument* This, LONG Option, BSTR Delimiter, BSTR* Text);
  HRESULT (*GetDescription)(IPdfDocument* This, LONG Index, BSTR* Text);
  HRESULT (*get_Resolution)(IPdfDocument* This, ULONG* Value);
  HRESULT (*put_Resolution)(IPdfDocument* This, ULONG Value);
  HRESULT (*get_ZoomFactor)(IPdfDocument* This, double* Value);
  HRESULT (*put_ZoomFactor)(IPdfDocument* This, double Value);
  HRESULT (*get_Rotation)(IPdfDocument* This, LONG* Value);
  HRESULT (*put_Rotation)(IPdfDocument* This, LONG Value);
  HRESULT (*SetOffsetX)(IPdfDocument* This, LONG Value);
  HRESULT (*SetOffsetY)(IPdfDocument* This, LONG Value);
  HRESULT (*GetDocumentMetadata)(IPdfDocument* This, BSTR* Text);
} IPdfDocumentVtbl;
struct IPdfDocument {
  const IPdfDocumentVtbl* lpVtbl;
};

typedef struct IServer IServer;
typedef struct IServerVtbl {
  HRESULT (*QueryInterface)(IServer* This, const VxlGUID* riid, void** ppv);
  ULONG (*AddRef)(IServer* This);
  ULONG (*Release)(IServer* This);
  HRESULT (*GetTypeInfoCount)(IServer* This, UINT* pctinfo);
  HRESULT (*GetTypeInfo)(IServer* This, UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo);
  HRESULT (*GetIDsOfNames)(IServer* This, const VxlGUID* riid, OLECHAR** rgszNames, UINT cNames,
                           LCID lcid, DISPID* rgDispId);
  HRESULT (*Invoke)(IServer* This, DISPID dispIdMember, const VxlGUID* riid, LCID lcid, WORD wFlags,
                    DISPPARAMS* pDispParams, VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr);
  HRESULT (*Load)(IServer* This, VARIANT Source, BSTR Password, IPdfDocument** Document);
  HRESULT (*LoadFromFile)(IServer* This, BSTR Filename, BSTR Password, IPdfDocument** Document);
} IServerVtbl;
struct IServer {
  const IServerVtbl* lpVtbl;
};

#endif

#endif
