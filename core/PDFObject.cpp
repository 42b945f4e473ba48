// The scalar base of the object family and the free helpers on objects.
#include "core/uPDFParser.h"

#include "core/ArrayNumbers.h"

namespace vx {

TPDFObject::TPDFObject(TPDFDocument* AOwner) : FPDFDocument(AOwner) {}

void TPDFObject::Empty() {
  if (FPDFDocument) FPDFDocument->RemoveObject(this);
}

void TPDFObject::SetStrValue(AnsiString Value) {
  FStrValue = std::move(Value);
  ClearCache();
}

TPDFObject* TPDFObject::GetReferencedObject() {
  if (FDataType != TPDFDataType::dtReference || !FPDFDocument) return nullptr;
  return FPDFDocument->ResolveReference(FRefObjNum, FRefGenNum);
}

TPDFObject* Dereference(TPDFObject* Obj) {
  return IsReference(Obj) ? Obj->GetReferencedObject() : Obj;
}

TPDFDictionary* GetDictionaryOf(TPDFObject* Obj) {
  if (IsDictionary(Obj)) return static_cast<TPDFDictionary*>(Obj);
  if (IsStream(Obj)) return static_cast<TPDFStream*>(Obj)->FDictionary;
  return nullptr;
}

bool ArrayToRect(const TPDFObject* Obj, TRectF& Rect) {
  float v[4];
  if (!detail::NumbersOf(Obj, v)) return false;
  Rect.Left = v[0];
  Rect.Top = v[3];
  Rect.Right = v[2];
  Rect.Bottom = v[1];
  return true;
}

bool ArrayToMatrix(const TPDFObject* Obj, TPDFMatrix& Matrix) {
  float v[6];
  if (!detail::NumbersOf(Obj, v)) return false;
  Matrix = MakeMatrix(v[0], v[1], v[2], v[3], v[4], v[5]);
  return true;
}

}  // namespace vx
