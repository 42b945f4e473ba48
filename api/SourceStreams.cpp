// The client's source and destination arguments as streams.
#include <cstring>

#include "api/intfPdfDocument.h"
#include "platform/com/ComStreams.h"
#include "platform/com/ForeignCall.h"
#include "platform/com/SafeArray.h"
#include "platform/com/Variant.h"

namespace vx {
namespace {

[[noreturn]] void InvalidStream() { com::OleError("Invalide stream object", VXL_E_INVALIDARG); }

// The bytes of the array, or "Invalide stream object".
std::unique_ptr<std::string> CopyArray(const SAFEARRAY* Array) {
  auto data = std::make_unique<std::string>();
  if (!com::ByteVectorBytes(Array, *data)) InvalidStream();
  return data;
}

// Holds the stream of an interface for the time of the adapter's construction.
VX_FOREIGN_COM_CALL IStream* QueryStream(IUnknown* Unknown) {
  IStream* stream = nullptr;
  if (Unknown->QueryInterface(IID_IStream, reinterpret_cast<void**>(&stream)) < 0 || !stream)
    throw com::EOleSysError("Interface not supported", VXL_E_NOINTERFACE);
  return stream;
}

VX_FOREIGN_COM_CALL void ReleaseStream(IStream* Stream) { Stream->Release(); }

}  // namespace

TVarArrayReadStream::TVarArrayReadStream(const SAFEARRAY* Array) : TVarArrayReadStream(CopyArray(Array)) {}

TVarArrayReadStream::TVarArrayReadStream(std::unique_ptr<std::string> Data)
    : TReadOnlyMemoryStream(std::string_view(*Data)), FData(std::move(Data)) {}

int64_t TVarArrayReadStream::Write(const void*, int64_t) { throw Exception("Write operation disabled"); }

const VARIANT* DerefVariant(const VARIANT& Source) { return com::FollowReferences(Source); }

IStream* VariantToStream(const VARIANT& Source) {
  const VARIANT* v = DerefVariant(Source);
  if (!v || (v->vt != VT_UNKNOWN && v->vt != VT_DISPATCH) || !v->punkVal) InvalidStream();
  return QueryStream(v->punkVal);
}

std::unique_ptr<TStream> SourceToStream(const VARIANT& Source) {
  const VARIANT* v = DerefVariant(Source);
  if (!v) InvalidStream();
  if (v->vt == (VT_ARRAY | VT_UI1)) return std::make_unique<TVarArrayReadStream>(v->parray);
  // A byte array by reference, as script clients pass it.
  if (v->vt == (VT_BYREF | VT_ARRAY | VT_UI1)) {
    if (!v->pparray) InvalidStream();
    return std::make_unique<TVarArrayReadStream>(*v->pparray);
  }
  IStream* stream = VariantToStream(*v);
  try {
    auto adapter = std::make_unique<com::TOleStream>(stream);  // holds its own reference
    ReleaseStream(stream);
    return adapter;
  } catch (...) {
    ReleaseStream(stream);
    throw;
  }
}

int32_t NormalizeRotationAngle(int32_t Angle) { return NormalizeRotation(Angle); }

}  // namespace vx
