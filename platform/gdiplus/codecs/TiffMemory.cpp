#include "platform/gdiplus/codecs/TiffMemory.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <new>

namespace vx::gdip::codecs {

struct TiffHandle::Io {
  const uint8_t* data = nullptr;  // reading
  std::string* out = nullptr;     // writing
  uint64_t size = 0;
  uint64_t pos = 0;
  std::string error;
};

namespace {

using Io = TiffHandle::Io;

tmsize_t OnRead(thandle_t h, void* buf, tmsize_t n) {
  auto* io = static_cast<Io*>(h);
  if (io->data == nullptr || n <= 0 || io->pos >= io->size) return 0;
  const uint64_t count = std::min<uint64_t>(static_cast<uint64_t>(n), io->size - io->pos);
  std::memcpy(buf, io->data + io->pos, count);
  io->pos += count;
  return static_cast<tmsize_t>(count);
}

tmsize_t OnWrite(thandle_t h, void* buf, tmsize_t n) {
  auto* io = static_cast<Io*>(h);
  if (io->out == nullptr || n < 0) return -1;
  try {
    const uint64_t end = io->pos + static_cast<uint64_t>(n);
    if (end > io->out->size()) io->out->resize(end);
    std::memcpy(io->out->data() + io->pos, buf, static_cast<size_t>(n));
    io->pos = end;
    io->size = io->out->size();
  } catch (const std::bad_alloc&) {
    return -1;
  }
  return n;
}

toff_t OnSeek(thandle_t h, toff_t off, int whence) {
  auto* io = static_cast<Io*>(h);
  uint64_t base = 0;
  if (whence == SEEK_CUR) base = io->pos;
  else if (whence == SEEK_END) base = io->size;
  const uint64_t target = base + off;
  if (target < base) return static_cast<toff_t>(-1);
  // A reader never moves past the end; a writer may (the gap is filled on the next write).
  if (io->out == nullptr && target > io->size) return static_cast<toff_t>(-1);
  io->pos = target;
  return target;
}

int OnClose(thandle_t) { return 0; }

toff_t OnSize(thandle_t h) { return static_cast<Io*>(h)->size; }

int OnMap(thandle_t h, void** base, toff_t* size) {
  auto* io = static_cast<Io*>(h);
  if (io->data == nullptr) return 0;
  *base = const_cast<uint8_t*>(io->data);
  *size = io->size;
  return 1;
}

void OnUnmap(thandle_t, void*, toff_t) {}

int OnError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
  auto* io = static_cast<Io*>(user);
  if (io->error.empty()) {
    char text[512];
    std::vsnprintf(text, sizeof text, fmt, ap);
    io->error = module ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;
}

int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* Open(Io* io, const char* mode) {
  if (TiffFunctions() == nullptr) {
    io->error = "cannot load " VX_TIFF_SONAME;
    return nullptr;
  }
  TIFFOpenOptions* opts = TiffLib().TIFFOpenOptionsAlloc();
  if (opts == nullptr) return nullptr;
  TiffLib().TIFFOpenOptionsSetMaxSingleMemAlloc(opts, kTiffMaxSingleAlloc);
  TiffLib().TIFFOpenOptionsSetErrorHandlerExtR(opts, OnError, io);
  TiffLib().TIFFOpenOptionsSetWarningHandlerExtR(opts, OnWarning, io);
  TIFF* tif = TiffLib().TIFFClientOpenExt("memory", mode, io, OnRead, OnWrite, OnSeek, OnClose, OnSize,
                                OnMap, OnUnmap, opts);
  TiffLib().TIFFOpenOptionsFree(opts);
  return tif;
}

}  // namespace

VX_FUNCTION_TABLE_LOADER(TiffFunctions, TTiffFunctions, VX_TIFF_FUNCTIONS, VX_TIFF_SONAME)

TiffHandle::TiffHandle() : io_(new Io) {}

TiffHandle::TiffHandle(TiffHandle&& other) noexcept : tif_(other.tif_), io_(other.io_) {
  other.tif_ = nullptr;
  other.io_ = nullptr;
}

TiffHandle::~TiffHandle() {
  Close();
  delete io_;
}

TiffHandle TiffHandle::OpenRead(const uint8_t* data, size_t size) {
  TiffHandle h;
  h.io_->data = data;
  h.io_->size = data ? size : 0;
  h.tif_ = Open(h.io_, "r");  // mapped: strips are read in place
  return h;
}

TiffHandle TiffHandle::OpenWrite(std::string& out) {
  TiffHandle h;
  out.clear();
  h.io_->out = &out;
  h.tif_ = Open(h.io_, "w");
  return h;
}

bool TiffHandle::Close() {
  if (tif_ == nullptr) return io_ == nullptr || io_->error.empty();
  bool ok = true;
  if (io_->out != nullptr) ok = TiffLib().TIFFFlush(tif_) == 1;
  TiffLib().TIFFClose(tif_);
  tif_ = nullptr;
  return ok && io_->error.empty();
}

const std::string& TiffHandle::Error() const {
  static const std::string none;
  return io_ ? io_->error : none;
}

}  // namespace vx::gdip::codecs
