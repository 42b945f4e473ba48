// The member table of IPdfDocument: late binding runs off it and the type library is written
// from it. Slots count from QueryInterface (IDispatch's members take 3 to 6).
#include "api/intfPdfDocument.h"

namespace vx {
namespace {

using com::TDispArg;
using com::TDispKind;
using com::TDispMember;
using com::TDispParam;
using com::TDispResult;
using com::TDispType;

IPdfDocument* Doc(void* Object) { return static_cast<IPdfDocument*>(Object); }

constexpr TDispParam kValueInt[] = {{u"Value", TDispType::Int32}};
constexpr TDispParam kValueUInt[] = {{u"Value", TDispType::UInt32}};
constexpr TDispParam kValueDouble[] = {{u"Value", TDispType::Double}};
constexpr TDispParam kRender[] = {{u"Destination", TDispType::Variant},
                                  {u"ImageType", TDispType::String, true, 0, u"Image/Bmp"}};
constexpr TDispParam kExtractText[] = {{u"Option", TDispType::Int32, true, 0}};
constexpr TDispParam kExtractTextWithDelimiter[] = {{u"Option", TDispType::Int32},
                                                    {u"Delimiter", TDispType::String}};
constexpr TDispParam kIndex[] = {{u"Index", TDispType::Int32}};

const TDispMember kMembers[] = {
    {u"PageCount", VXL_DISPID_PageCount, TDispKind::PropGet, 7, {}, TDispType::Int32, false,
     [](void* o, const TDispArg*, TDispResult& r) { return Doc(o)->get_PageCount(&r.Int); }},
    {u"PageIndex", VXL_DISPID_PageIndex, TDispKind::PropGet, 8, {}, TDispType::Int32, false,
     [](void* o, const TDispArg*, TDispResult& r) { return Doc(o)->get_PageIndex(&r.Int); }},
    {u"PageIndex", VXL_DISPID_PageIndex, TDispKind::PropPut, 9, kValueInt, TDispType::None, false,
     [](void* o, const TDispArg* a, TDispResult&) { return Doc(o)->put_PageIndex(a[0].Int); }},
    {u"PageWidth", VXL_DISPID_PageWidth, TDispKind::PropGet, 10, {}, TDispType::Int32, false,
     [](void* o, const TDispArg*, TDispResult& r) { return Doc(o)->get_PageWidth(&r.Int); }},
    {u"PageHeight", VXL_DISPID_PageHeight, TDispKind::PropGet, 11, {}, TDispType::Int32, false,
     [](void* o, const TDispArg*, TDispResult& r) { return Doc(o)->get_PageHeight(&r.Int); }},
    {u"Render", VXL_DISPID_Render, TDispKind::Method, 12, kRender, TDispType::None, false,
     [](void* o, const TDispArg* a, TDispResult&) { return Doc(o)->Render(*a[0].Variant, a[1].String); }},
    {u"ExtractText", VXL_DISPID_ExtractText, TDispKind::Method, 13, kExtractText, TDispType::String, false,
     [](void* o, const TDispArg* a, TDispResult& r) { return Doc(o)->ExtractText(a[0].Int, &r.String); }},
    {u"ExtractTextWithDelimiter", VXL_DISPID_ExtractTextWithDelimiter, TDispKind::Method, 14,
     kExtractTextWithDelimiter, TDispType::String, true,
     [](void* o, const TDispArg* a, TDispResult& r) {
       return Doc(o)->ExtractTextWithDelimiter(a[0].Int, a[1].String, &r.String);
     }},
    {u"GetDescription", VXL_DISPID_GetDescription, TDispKind::Method, 15, kIndex, TDispType::String, true,
     [](void* o, const TDispArg* a, TDispResult& r) { return Doc(o)->GetDescription(a[0].Int, &r.String); }},
    {u"Resolution", VXL_DISPID_Resolution, TDispKind::PropGet, 16, {}, TDispType::UInt32, false,
     [](void* o, const TDispArg*, TDispResult& r) { return Doc(o)->get_Resolution(&r.UInt); }},
    {u"Resolution", VXL_DISPID_Resolution, TDispKind::PropPut, 17, kValueUInt, TDispType::None, false,
     [](void* o, const TDispArg* a, TDispResult&) { return Doc(o)->put_Resolution(a[0].UInt); }},
    {u"ZoomFactor", VXL_DISPID_ZoomFactor, TDispKind::PropGet, 18, {}, TDispType::Double, false,
     [](void* o, const TDispArg*, TDispResult& r) { return Doc(o)->get_ZoomFactor(&r.Double); }},
    {u"ZoomFactor", VXL_DISPID_ZoomFactor, TDispKind::PropPut, 19, kValueDouble, TDispType::None, false,
     [](void* o, const TDispArg* a, TDispResult&) { return Doc(o)->put_ZoomFactor(a[0].Double); }},
    {u"Rotation", VXL_DISPID_Rotation, TDispKind::PropGet, 20, {}, TDispType::Int32, false,
     [](void* o, const TDispArg*, TDispResult& r) { return Doc(o)->get_Rotation(&r.Int); }},
    {u"Rotation", VXL_DISPID_Rotation, TDispKind::PropPut, 21, kValueInt, TDispType::None, false,
     [](void* o, const TDispArg* a, TDispResult&) { return Doc(o)->put_Rotation(a[0].Int); }},
    {u"SetOffsetX", VXL_DISPID_SetOffsetX, TDispKind::Method, 22, kValueInt, TDispType::None, true,
     [](void* o, const TDispArg* a, TDispResult&) { return Doc(o)->SetOffsetX(a[0].Int); }},
    {u"SetOffsetY", VXL_DISPID_SetOffsetY, TDispKind::Method, 23, kValueInt, TDispType::None, true,
     [](void* o, const TDispArg* a, TDispResult&) { return Doc(o)->SetOffsetY(a[0].Int); }},
    {u"GetDocumentMetadata", VXL_DISPID_GetDocumentMetadata, TDispKind::Method, 24, {}, TDispType::String, true,
     [](void* o, const TDispArg*, TDispResult& r) { return Doc(o)->GetDocumentMetadata(&r.String); }},
};

}  // namespace

std::span<const com::TDispMember> PdfDocumentMembers() { return kMembers; }

}  // namespace vx
