// The JBIG2 driver over jbig2dec: globals, then the page data, out as a binary PBM.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "core/uCompression.h"
#include "platform/SharedLibrary.h"

#include <jbig2.h>

namespace vx {
namespace {

constexpr size_t kPiece = 8192;

// jbig2dec's allocations, counted against the cap. Each block carries its size in front.
struct TCappedAllocator {
  Jbig2Allocator Base;
  size_t Used = 0;
};

constexpr size_t kHeader = alignof(std::max_align_t);

void* CappedAlloc(Jbig2Allocator* a, size_t size) {
  auto* self = reinterpret_cast<TCappedAllocator*>(a);
  if (size > kMaxJBIG2Memory || self->Used + size > kMaxJBIG2Memory) return nullptr;
  auto* p = static_cast<uint8_t*>(std::malloc(size + kHeader));
  if (!p) return nullptr;
  std::memcpy(p, &size, sizeof size);
  self->Used += size;
  return p + kHeader;
}

void CappedFree(Jbig2Allocator* a, void* p) {
  if (!p) return;
  auto* self = reinterpret_cast<TCappedAllocator*>(a);
  uint8_t* base = static_cast<uint8_t*>(p) - kHeader;
  size_t size;
  std::memcpy(&size, base, sizeof size);
  self->Used -= size;
  std::free(base);
}

void* CappedRealloc(Jbig2Allocator* a, void* p, size_t size) {
  if (!p) return CappedAlloc(a, size);
  auto* self = reinterpret_cast<TCappedAllocator*>(a);
  uint8_t* base = static_cast<uint8_t*>(p) - kHeader;
  size_t old;
  std::memcpy(&old, base, sizeof old);
  if (size > kMaxJBIG2Memory || self->Used - old + size > kMaxJBIG2Memory) return nullptr;
  auto* q = static_cast<uint8_t*>(std::realloc(base, size + kHeader));
  if (!q) return nullptr;
  std::memcpy(q, &size, sizeof size);
  self->Used = self->Used - old + size;
  return q + kHeader;
}

#define VX_JBIG2_FUNCTIONS(X)                                                                  \
  X(jbig2_complete_page) X(jbig2_ctx_free) X(jbig2_ctx_new_imp) X(jbig2_data_in) X(jbig2_global_ctx_free) \
  X(jbig2_make_global_ctx) X(jbig2_page_out) X(jbig2_release_page)

struct TJbig2Functions {
  VX_JBIG2_FUNCTIONS(VX_FUNCTION_MEMBER)
};

// jbig2dec, opened on first use; nullptr when it cannot be.
VX_FUNCTION_TABLE_LOADER(Jbig2Functions, TJbig2Functions, VX_JBIG2_FUNCTIONS, VX_JBIG2DEC_SONAME)

void IgnoreMessage(void*, const char*, Jbig2Severity, uint32_t) {}

void Feed(const TJbig2Functions& lib, Jbig2Ctx* ctx, std::string_view Data) {
  for (size_t at = 0; at < Data.size(); at += kPiece) {
    const size_t n = std::min(kPiece, Data.size() - at);
    lib.jbig2_data_in(ctx, reinterpret_cast<const unsigned char*>(Data.data() + at), n);
  }
}

}  // namespace

uint16_t JBig2Decode(std::string_view Data, std::string_view Globals, AnsiString& Output) {
  const TJbig2Functions* functions = Jbig2Functions();
  if (!functions) return 1;
  const TJbig2Functions& lib = *functions;
  auto lock = TThreadLock::Lock(std::string_view("JBig2Decode"));
  TCappedAllocator allocator{{CappedAlloc, CappedFree, CappedRealloc}};
  Jbig2Allocator* alloc = &allocator.Base;
  Jbig2GlobalCtx* global = nullptr;
  if (!Globals.empty()) {
    Jbig2Ctx* g = lib.jbig2_ctx_new_imp(alloc, JBIG2_OPTIONS_EMBEDDED, nullptr, IgnoreMessage, nullptr,
                                         JBIG2_VERSION_MAJOR, JBIG2_VERSION_MINOR);
    if (!g) return 1;
    Feed(lib, g, Globals);
    global = lib.jbig2_make_global_ctx(g);
  }
  // Data that opens with the file header is a whole JBIG2 file, not an embedded stream.
  static constexpr char kFileId[] = "\x97JB2\r\n\x1A\n";
  const bool file = Data.substr(0, 8) == std::string_view(kFileId, 8);
  Jbig2Ctx* ctx = lib.jbig2_ctx_new_imp(alloc, file ? Jbig2Options(0) : JBIG2_OPTIONS_EMBEDDED,
                                        file ? nullptr : global, IgnoreMessage, nullptr, JBIG2_VERSION_MAJOR,
                                        JBIG2_VERSION_MINOR);
  if (!ctx) {
    if (global) lib.jbig2_global_ctx_free(global);
    return 1;
  }
  Feed(lib, ctx, Data);
  lib.jbig2_complete_page(ctx);
  Jbig2Image* page = lib.jbig2_page_out(ctx);
  uint16_t result = 1;
  if (page && page->width > 0 && page->height > 0 && page->data) {
    const size_t row = (page->width + 7) / 8;
    Output = "P4\n" + std::to_string(page->width) + " " + std::to_string(page->height) + "\n";
    Output.reserve(Output.size() + row * page->height);
    for (uint32_t y = 0; y < page->height; ++y)
      Output.append(reinterpret_cast<const char*>(page->data) + size_t(y) * page->stride, row);
    result = 0;
  }
  if (page) lib.jbig2_release_page(ctx, page);
  lib.jbig2_ctx_free(ctx);
  if (global) lib.jbig2_global_ctx_free(global);
  return result;
}

}  // namespace vx
