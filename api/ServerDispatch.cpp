// The member table of IServer (slots count from QueryInterface).
#include "api/intfServer.h"

namespace vx {
namespace {

using com::TDispArg;
using com::TDispKind;
using com::TDispMember;
using com::TDispParam;
using com::TDispResult;
using com::TDispType;

IServer* Srv(void* Object) { return static_cast<IServer*>(Object); }

constexpr TDispParam kLoad[] = {{u"Source", TDispType::Variant}, {u"Password", TDispType::String, true, 0, u""}};
constexpr TDispParam kLoadFromFile[] = {{u"Filename", TDispType::String},
                                        {u"Password", TDispType::String, true, 0, u""}};

IPdfDocument** AsDocument(IDispatch** Out) { return reinterpret_cast<IPdfDocument**>(Out); }

const TDispMember kMembers[] = {
    {u"Load", VXL_DISPID_Load, TDispKind::Method, 7, kLoad, TDispType::Dispatch, false,
     [](void* o, const TDispArg* a, TDispResult& r) {
       return Srv(o)->Load(*a[0].Variant, a[1].String, AsDocument(&r.Dispatch));
     }},
    {u"LoadFromFile", VXL_DISPID_LoadFromFile, TDispKind::Method, 8, kLoadFromFile, TDispType::Dispatch, false,
     [](void* o, const TDispArg* a, TDispResult& r) {
       return Srv(o)->LoadFromFile(a[0].String, a[1].String, AsDocument(&r.Dispatch));
     }},
};

}  // namespace

std::span<const com::TDispMember> ServerMembers() { return kMembers; }

}  // namespace vx
