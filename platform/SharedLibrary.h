// Libraries opened on first use rather than at load time, so that a process that never draws
// (cairo), decodes a JPEG, TIFF, JPEG 2000 or JBIG2 image, writes a PNG or a metafile does not
// map them (nor what they bring in). A library is a table of its functions, typed from its own
// header:
//
//   #define VX_TIFF_FUNCTIONS(X) X(TIFFClose) X(TIFFGetField)
//   struct TTiffFunctions { VX_TIFF_FUNCTIONS(VX_FUNCTION_MEMBER) };
//
//   VX_FUNCTION_TABLE_LOADER(TiffFunctions, TTiffFunctions, VX_TIFF_FUNCTIONS, "libtiff.so.6")
#pragma once

namespace vx::platform {

// The library's handle, opened once for the process and never closed; nullptr when it cannot
// be opened.
void* OpenSharedLibrary(const char* soname);
// The address of `name` in `library`; nullptr when it has none.
void* SharedLibrarySymbol(void* library, const char* name);

template <class F>
bool ResolveFunction(void* library, const char* name, F& out) {
  void* p = SharedLibrarySymbol(library, name);
  out = reinterpret_cast<F>(p);
  return p != nullptr;
}

// A table filled once by `resolve(library, table)`; nullptr when the library cannot be opened
// or lacks one of the functions. Call it from a function-local static: that makes it once.
template <class T, class Resolve>
const T* LoadFunctionTable(const char* soname, Resolve resolve) {
  void* library = OpenSharedLibrary(soname);
  if (!library) return nullptr;
  static T table;
  return resolve(library, table) ? &table : nullptr;
}

}  // namespace vx::platform

// A member typed as the function of that name, named as it.
#define VX_FUNCTION_MEMBER(name) decltype(&::name) name = nullptr;
// Inside a resolve callback with `lib`, `t` and `bool ok` in scope.
#define VX_RESOLVE_FUNCTION(name) ok = ::vx::platform::ResolveFunction(lib, #name, t.name) && ok;
// Defines `const Type* Name()`: the table of the functions of List from Soname, loaded by the
// first call; nullptr when the library cannot be loaded.
#define VX_FUNCTION_TABLE_LOADER(Name, Type, List, Soname)                                          \
  const Type* Name() {                                                                               \
    static const Type* table = ::vx::platform::LoadFunctionTable<Type>(Soname, [](void* lib, Type& t) { \
      bool ok = true;                                                                                \
      List(VX_RESOLVE_FUNCTION) return ok;                                                           \
    });                                                                                              \
    return table;                                                                                    \
  }
