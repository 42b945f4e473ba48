#!/usr/bin/env python3
"""Checks the built type library (MSFT format) against the library's member tables.

Usage: check_typelib.py <vexlarion.tlb> <members.txt>

members.txt is what vx_com_members prints: lines "<interface> <member> <kind> <dispid> <slot>
<hidden>", with kind one of method, propget, propput, and slot counted from QueryInterface.
The script checks the library header, the import of stdole2, each interface's flags and
members (name, DISPID, invoke kind, vtable offset, hidden flag) and the two coclasses.
"""
import struct
import sys

LIBID = "{6B1D2E90-4C7A-4E13-9A2F-D05C81E3B447}"
STDOLE = "{00020430-0000-0000-C000-000000000046}"
EXPECTED_TYPES = {
    "IServer": ("{2E8F4A61-B3D9-47C2-8E15-6A9D0C3F7B28}", 4, "Dispatch interface for Server Object"),
    "IPdfDocument": ("{4A7C9E25-8D1B-4F6E-A0C3-5B2E9D7F1A84}", 4, "Dispatch interface for PdfDocument Object"),
    "Server": ("{9C4B7E12-6F0A-4D85-B3E9-17A2C5D8E0F6}", 5, "Server Object"),
    "PdfDocument": ("{D3E6A1B8-2F95-4C07-8B4D-E9F1A6C2B5D3}", 5, "PdfDocument Object"),
}
TYPEFLAG_FCANCREATE = 0x2
TYPEFLAG_FHIDDEN = 0x10
TYPEFLAG_FDUAL = 0x40
TYPEFLAG_FOLEAUTOMATION = 0x100
TYPEFLAG_FDISPATCHABLE = 0x1000
FUNCFLAG_FHIDDEN = 0x40
INVOKE_KINDS = {"method": 1, "propget": 2, "propput": 4}
POINTER_SIZE = 8  # the library is built with --win64

errors = []


def check(cond, message):
    if not cond:
        errors.append(message)


class TypeLib:
    def __init__(self, data):
        self.d = data
        magic1, magic2 = struct.unpack_from("<II", data, 0)
        if magic1 != 0x5446534D or magic2 != 0x00010002:
            raise ValueError("not an MSFT type library")
        (self.posguid, self.lcid, self.lcid2, self.varflags, self.version, self.flags, self.ntypes,
         self.helpstring, self.helpstringctx, self.helpctx, self.nnames, self.nchars, self.nameoffset,
         self.helpfile, self.custdata, _, _, self.dispatchpos, self.nimpinfos) = struct.unpack_from(
            "<iiiiiiiiiiiiiiiiiii", data, 8)
        pos = 0x54
        if self.varflags & 0x100:
            pos += 4
        self.typeoffsets = struct.unpack_from("<%di" % self.ntypes, data, pos)
        pos += 4 * self.ntypes
        self.segments = [struct.unpack_from("<iiii", data, pos + 16 * i)[:2] for i in range(15)]

    def seg(self, i):
        return self.segments[i][0]

    def guid(self, offset):
        base = self.seg(5) + offset
        d1, d2, d3 = struct.unpack_from("<IHH", self.d, base)
        d4 = self.d[base + 8:base + 16]
        return "{%08X-%04X-%04X-%s-%s}" % (d1, d2, d3, d4[:2].hex().upper(), d4[2:].hex().upper())

    def name(self, offset):
        base = self.seg(7) + offset
        length = struct.unpack_from("<i", self.d, base + 8)[0] & 0xFF
        return self.d[base + 12:base + 12 + length].decode("latin-1")

    def string(self, offset):
        if offset < 0:
            return ""
        base = self.seg(8) + offset
        length = struct.unpack_from("<h", self.d, base)[0]
        return self.d[base + 2:base + 2 + length].decode("latin-1")

    def types(self):
        for off in self.typeoffsets:
            base = self.seg(0) + off
            f = struct.unpack_from("<25i", self.d, base)
            yield {
                "kind": f[0] & 0xF, "memoffset": f[1], "cfuncs": f[6] & 0xFFFF, "posguid": f[11],
                "flags": f[12], "name": self.name(f[13]), "version": f[14], "doc": self.string(f[15]),
                "cimpl": f[20] & 0xFFFF, "vft": f[21] & 0xFFFF,
            }

    def functions(self, t):
        base = t["memoffset"]
        infolen = struct.unpack_from("<i", self.d, base)[0]
        rec = base + 4
        n = t["cfuncs"]
        for i in range(n):
            info, _, flags, vtoff, _, fkccic = struct.unpack_from("<iiihhi", self.d, rec)
            memid = struct.unpack_from("<i", self.d, base + infolen + 4 * (i + 1))[0]
            nameoff = struct.unpack_from("<i", self.d, base + infolen + 4 * (n + i + 1))[0]
            yield {"name": self.name(nameoff), "memid": memid, "invkind": (fkccic >> 3) & 0xF,
                   "vtoff": vtoff, "flags": flags & 0xFFFF}
            rec += info & 0xFFFF

    def imports(self):
        pos, end = self.seg(2), self.seg(2) + self.segments[2][1]
        while 0 <= pos < end:
            guid, _, version = struct.unpack_from("<iii", self.d, pos)
            size = struct.unpack_from("<H", self.d, pos + 12)[0] >> 2
            yield self.guid(guid), version & 0xFFFF, version >> 16, self.d[pos + 14:pos + 14 + size].decode()
            pos += (14 + size + 3) & ~3


def main():
    tlb = TypeLib(open(sys.argv[1], "rb").read())
    members = {}
    for line in open(sys.argv[2]):
        if line.strip():
            intf, name, kind, dispid, slot, hidden = line.split()
            members.setdefault(intf, []).append((name, INVOKE_KINDS[kind], int(dispid), int(slot), hidden == "1"))

    check(tlb.guid(tlb.posguid) == LIBID, "library GUID")
    check(tlb.version == 1, "library version 1.0")
    check(tlb.string(tlb.helpstring) == "vexlarion Library", "library help string")
    check(tlb.name(tlb.nameoffset) == "vexlarion", "library name")
    check(any(g == STDOLE and (major, minor) == (2, 0) and f == "stdole2.tlb" for g, major, minor, f in tlb.imports()),
          "import of stdole2.tlb 2.0")

    seen = set()
    for t in tlb.types():
        name = t["name"]
        if name not in EXPECTED_TYPES:
            continue
        seen.add(name)
        guid, kind, doc = EXPECTED_TYPES[name]
        check(tlb.guid(t["posguid"]) == guid, name + ": GUID")
        check(t["kind"] == kind, name + ": kind %d" % t["kind"])
        check(t["doc"] == doc, name + ": help string")
        check(t["version"] == 1, name + ": version 1.0")
        if kind == 5:
            creatable = bool(t["flags"] & TYPEFLAG_FCANCREATE)
            check(creatable == (name == "Server"), name + ": creatable flag")
            continue
        want = TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE
        check(t["flags"] & want == want, name + ": flags 0x%x lack dual, oleautomation, dispatchable" % t["flags"])
        funcs = list(tlb.functions(t))
        expected = members.get(name, [])
        check(len(funcs) == len(expected), name + ": %d members, the library has %d" % (len(funcs), len(expected)))
        for f, (mname, invkind, dispid, slot, hidden) in zip(funcs, expected):
            where = "%s.%s" % (name, mname)
            check(f["name"] == mname, where + ": named %s in the type library" % f["name"])
            check(f["memid"] == dispid, where + ": DISPID %d, the library uses %d" % (f["memid"], dispid))
            check(f["invkind"] == invkind, where + ": invoke kind")
            check(f["vtoff"] == slot * POINTER_SIZE,
                  where + ": vtable offset %d, the library's slot is %d" % (f["vtoff"], slot))
            check(bool(f["flags"] & FUNCFLAG_FHIDDEN) == hidden, where + ": hidden flag")
    check(seen == set(EXPECTED_TYPES), "type descriptions: found " + ", ".join(sorted(seen)))

    for e in errors:
        print("type library:", e)
    if not errors:
        print("type library agrees with the member tables")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
