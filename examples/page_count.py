#!/usr/bin/env python3
"""Loads a PDF file through libvexlarion.so with ctypes and prints its page count and title.

    python3 examples/page_count.py [--library PATH] FILE [PASSWORD]

The library is PATH, else $VEXLARION_LIBRARY, else build/libvexlarion.so, else whatever the
system's loader finds. Points to mind with ctypes on Linux:
- c_wchar_p is UTF-32 here: pass strings as UTF-16-LE bytes with a NUL (two zero bytes).
- Declare restype c_void_p for handles and returned strings; the default int cuts pointers.
- Returned strings belong to the handle and change with its next string call: copy them.
"""
import argparse
import ctypes
import ctypes.util
import os
import sys


def utf16z(text):
    return text.encode("utf-16-le") + b"\0\0"


def read_utf16(pointer):
    """The NUL-terminated UTF-16 string at pointer, copied."""
    if not pointer:
        return ""
    units = ctypes.cast(pointer, ctypes.POINTER(ctypes.c_uint16))
    n = 0
    while units[n] != 0:
        n += 1
    return ctypes.string_at(pointer, 2 * n).decode("utf-16-le", errors="replace")


def library_path(given):
    if given:
        return given
    if os.environ.get("VEXLARION_LIBRARY"):
        return os.environ["VEXLARION_LIBRARY"]
    built = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "build", "libvexlarion.so")
    return built if os.path.exists(built) else ctypes.util.find_library("vexlarion")


def open_library(given):
    path = library_path(given)
    if not path:
        sys.exit("libvexlarion.so not found: pass --library PATH")
    lib = ctypes.CDLL(path)
    handle = ctypes.c_void_p
    lib.VEXLARION_LoadFromFileW2.argtypes = [ctypes.c_char_p]
    lib.VEXLARION_LoadFromFileW2.restype = handle
    lib.VEXLARION_Close.argtypes = [handle]
    lib.VEXLARION_Close.restype = ctypes.c_int32
    lib.VEXLARION_HasEncryption2.argtypes = [handle]
    lib.VEXLARION_HasEncryption2.restype = ctypes.c_int32
    lib.VEXLARION_SetPasswordW2.argtypes = [handle, ctypes.c_char_p]
    lib.VEXLARION_SetPasswordW2.restype = ctypes.c_int32
    lib.VEXLARION_PageCount2.argtypes = [handle]
    lib.VEXLARION_PageCount2.restype = ctypes.c_int32
    lib.VEXLARION_GetDescriptionW2.argtypes = [handle, ctypes.c_int32]
    lib.VEXLARION_GetDescriptionW2.restype = ctypes.c_void_p
    lib.VEXLARION_PageWidth2.argtypes = [handle]
    lib.VEXLARION_PageWidth2.restype = ctypes.c_double
    lib.VEXLARION_PageHeight2.argtypes = [handle]
    lib.VEXLARION_PageHeight2.restype = ctypes.c_double
    return lib


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--library", help="path of libvexlarion.so")
    parser.add_argument("--expect-pages", type=int, help="exit 1 unless the file has this many pages")
    parser.add_argument("file")
    parser.add_argument("password", nargs="?", default="")
    args = parser.parse_args()

    lib = open_library(args.library)
    h = lib.VEXLARION_LoadFromFileW2(utf16z(args.file))
    if not h:
        print(f"{args.file}: cannot be loaded", file=sys.stderr)
        return 1
    try:
        if lib.VEXLARION_HasEncryption2(h) and not lib.VEXLARION_SetPasswordW2(h, utf16z(args.password)):
            print(f"{args.file}: the password is needed or wrong", file=sys.stderr)
            return 3
        pages = lib.VEXLARION_PageCount2(h)
        title = read_utf16(lib.VEXLARION_GetDescriptionW2(h, 2))
        width, height = lib.VEXLARION_PageWidth2(h), lib.VEXLARION_PageHeight2(h)
        print(f"{args.file}: {pages} pages, title {title!r}, page 1 {width:g} x {height:g} pt")
        if args.expect_pages is not None and pages != args.expect_pages:
            return 1
    finally:
        lib.VEXLARION_Close(h)
    return 0


if __name__ == "__main__":
    sys.exit(main())
