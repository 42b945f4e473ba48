#include "platform/com/ComStreams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <limits>
#include <new>

namespace vx::com {

const VxlGUID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
const VxlGUID IID_ISequentialStream = {0x0C733A30, 0x2A1C, 0x11CE, {0xAD, 0xE5, 0x00, 0xAA, 0x00, 0x44, 0x77, 0x3D}};
const VxlGUID IID_IStream = {0x0000000C, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

bool IsEqualGUID(const VxlGUID& a, const VxlGUID& b) { return std::memcmp(&a, &b, sizeof(VxlGUID)) == 0; }

namespace {

// Shared reference counting and the unsupported members.
class StreamBase : public IStream {
 public:
  HRESULT QueryInterface(const VxlGUID& riid, void** ppv) override {
    if (!ppv) return VXL_E_POINTER;
    if (IsEqualGUID(riid, IID_IUnknown) || IsEqualGUID(riid, IID_ISequentialStream) ||
        IsEqualGUID(riid, IID_IStream)) {
      *ppv = static_cast<IStream*>(this);
      AddRef();
      return VXL_S_OK;
    }
    *ppv = nullptr;
    return VXL_E_NOINTERFACE;
  }
  ULONG AddRef() override { return ++refs_; }
  ULONG Release() override {
    ULONG n = --refs_;
    if (n == 0) delete this;
    return n;
  }
  HRESULT CopyTo(IStream*, uint64_t, uint64_t*, uint64_t*) override { return VXL_E_NOTIMPL; }
  HRESULT Commit(DWORD) override { return VXL_S_OK; }
  HRESULT Revert() override { return VXL_E_NOTIMPL; }
  HRESULT LockRegion(uint64_t, uint64_t, DWORD) override { return VXL_STG_E_INVALIDFUNCTION; }
  HRESULT UnlockRegion(uint64_t, uint64_t, DWORD) override { return VXL_STG_E_INVALIDFUNCTION; }
  HRESULT Clone(IStream** pp) override {
    if (pp) *pp = nullptr;
    return VXL_E_NOTIMPL;
  }

 protected:
  virtual ~StreamBase() = default;
  static HRESULT NewPosition(int64_t base, int64_t move, uint64_t& pos) {
    if ((move > 0 && base > std::numeric_limits<int64_t>::max() - move) || base + move < 0)
      return VXL_STG_E_INVALIDFUNCTION;
    pos = static_cast<uint64_t>(base + move);
    return VXL_S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
};

class MemoryIStream final : public StreamBase {
 public:
  explicit MemoryIStream(std::string data) : data_(std::move(data)) {}

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (!pv && cb) return VXL_E_POINTER;
    uint64_t avail = pos_ < data_.size() ? data_.size() - pos_ : 0;
    ULONG n = static_cast<ULONG>(std::min<uint64_t>(cb, avail));
    if (n) std::memcpy(pv, data_.data() + pos_, n);
    pos_ += n;
    if (pcbRead) *pcbRead = n;
    return n == cb ? VXL_S_OK : VXL_S_FALSE;
  }
  HRESULT Write(const void* pv, ULONG cb, ULONG* pcbWritten) override {
    if (!pv && cb) return VXL_E_POINTER;
    try {
      if (pos_ + cb > data_.size()) data_.resize(pos_ + cb);
    } catch (const std::bad_alloc&) {
      return VXL_E_OUTOFMEMORY;
    }
    if (cb) std::memcpy(data_.data() + pos_, pv, cb);
    pos_ += cb;
    if (pcbWritten) *pcbWritten = cb;
    return VXL_S_OK;
  }
  HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPos) override {
    int64_t base = origin == VXL_STREAM_SEEK_SET ? 0
                   : origin == VXL_STREAM_SEEK_CUR ? static_cast<int64_t>(pos_)
                   : origin == VXL_STREAM_SEEK_END ? static_cast<int64_t>(data_.size())
                                                    : -1;
    if (base < 0) return VXL_STG_E_INVALIDFUNCTION;
    uint64_t p;
    HRESULT hr = NewPosition(base, move, p);
    if (hr != VXL_S_OK) return hr;
    pos_ = p;
    if (newPos) *newPos = pos_;
    return VXL_S_OK;
  }
  HRESULT SetSize(uint64_t n) override {
    try {
      data_.resize(n);
    } catch (...) {
      return VXL_E_OUTOFMEMORY;
    }
    return VXL_S_OK;
  }
  HRESULT Stat(VxlSTATSTG* st, DWORD) override {
    if (!st) return VXL_E_POINTER;
    std::memset(st, 0, sizeof *st);
    st->type = 2;  // STGTY_STREAM
    st->cbSize = data_.size();
    return VXL_S_OK;
  }

 private:
  std::string data_;
  uint64_t pos_ = 0;
};

class FileIStream final : public StreamBase {
 public:
  explicit FileIStream(int fd) : fd_(fd) {}
  ~FileIStream() override { ::close(fd_); }

  HRESULT Read(void* pv, ULONG cb, ULONG* pcbRead) override {
    if (!pv && cb) return VXL_E_POINTER;
    ULONG done = 0;
    while (done < cb) {
      ssize_t r = ::read(fd_, static_cast<char*>(pv) + done, cb - done);
      if (r < 0) {
        if (errno == EINTR) continue;
        if (pcbRead) *pcbRead = done;
        return VXL_STG_E_READFAULT;
      }
      if (r == 0) break;
      done += static_cast<ULONG>(r);
    }
    if (pcbRead) *pcbRead = done;
    return done == cb ? VXL_S_OK : VXL_S_FALSE;
  }
  HRESULT Write(const void*, ULONG, ULONG* pcbWritten) override {
    if (pcbWritten) *pcbWritten = 0;
    return VXL_STG_E_ACCESSDENIED;
  }
  HRESULT Seek(int64_t move, DWORD origin, uint64_t* newPos) override {
    int whence = origin == VXL_STREAM_SEEK_SET ? SEEK_SET
                 : origin == VXL_STREAM_SEEK_CUR ? SEEK_CUR
                 : origin == VXL_STREAM_SEEK_END ? SEEK_END
                                                  : -1;
    if (whence < 0) return VXL_STG_E_INVALIDFUNCTION;
    off_t r = ::lseek(fd_, static_cast<off_t>(move), whence);
    if (r < 0) return VXL_STG_E_INVALIDFUNCTION;
    if (newPos) *newPos = static_cast<uint64_t>(r);
    return VXL_S_OK;
  }
  HRESULT SetSize(uint64_t) override { return VXL_STG_E_ACCESSDENIED; }
  HRESULT Stat(VxlSTATSTG* st, DWORD) override {
    if (!st) return VXL_E_POINTER;
    struct stat sb;
    if (::fstat(fd_, &sb) != 0) return VXL_E_FAIL;
    std::memset(st, 0, sizeof *st);
    st->type = 2;
    st->cbSize = static_cast<uint64_t>(sb.st_size);
    return VXL_S_OK;
  }

 private:
  int fd_;
};

}  // namespace

IStream* CreateMemoryIStream(std::string data) { return new MemoryIStream(std::move(data)); }

TOleStream::TOleStream(IStream* Stream) : FStream(Stream) {
  if (FStream) FStream->AddRef();
}

TOleStream::~TOleStream() {
  if (FStream) FStream->Release();
}

int64_t TOleStream::Read(void* Buffer, int64_t Count) {
  if (!FStream || Count <= 0) return 0;
  int64_t total = 0;
  while (total < Count) {
    ULONG chunk = static_cast<ULONG>(std::min<int64_t>(Count - total, 1 << 30));
    ULONG got = 0;
    HRESULT hr = FStream->Read(static_cast<char*>(Buffer) + total, chunk, &got);
    if (hr < 0) break;
    total += got;
    if (got < chunk) break;
  }
  return total;
}

int64_t TOleStream::Write(const void* Buffer, int64_t Count) {
  if (!FStream || Count <= 0) return 0;
  int64_t total = 0;
  while (total < Count) {
    ULONG chunk = static_cast<ULONG>(std::min<int64_t>(Count - total, 1 << 30));
    ULONG put = 0;
    HRESULT hr = FStream->Write(static_cast<const char*>(Buffer) + total, chunk, &put);
    if (hr < 0) break;
    total += put;
    if (put < chunk) break;
  }
  return total;
}

int64_t TOleStream::Seek(int64_t Offset, TSeekOrigin Origin) {
  if (!FStream) return -1;
  DWORD o = Origin == TSeekOrigin::soBeginning ? VXL_STREAM_SEEK_SET
            : Origin == TSeekOrigin::soCurrent ? VXL_STREAM_SEEK_CUR
                                               : VXL_STREAM_SEEK_END;
  uint64_t pos = 0;
  if (FStream->Seek(Offset, o, &pos) < 0) return -1;
  return pos > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? -1 : static_cast<int64_t>(pos);
}

int64_t TOleStream::Size() {
  if (!FStream) return 0;
  VxlSTATSTG st;
  if (FStream->Stat(&st, VXL_STATFLAG_NONAME) >= 0 &&
      st.cbSize <= static_cast<uint64_t>(std::numeric_limits<int64_t>::max()))
    return static_cast<int64_t>(st.cbSize);
  return TStream::Size();
}

void TOleStream::SetSize(int64_t NewSize) {
  if (!FStream || NewSize < 0 || FStream->SetSize(static_cast<uint64_t>(NewSize)) < 0)
    throw EStreamError("Stream size error");
}

}  // namespace vx::com

extern "C" {

VXL_API HRESULT VXL_CALL VxlCreateStreamOnMemory(const void* data, size_t size, IStream** out) {
  if (!out) return VXL_E_POINTER;
  *out = nullptr;
  if (!data && size) return VXL_E_POINTER;
  try {
    *out = vx::com::CreateMemoryIStream(size ? std::string(static_cast<const char*>(data), size) : std::string());
  } catch (...) {
    return VXL_E_OUTOFMEMORY;
  }
  return VXL_S_OK;
}

VXL_API HRESULT VXL_CALL VxlCreateStreamOnFile(const char* path, IStream** out) {
  if (!out) return VXL_E_POINTER;
  *out = nullptr;
  if (!path) return VXL_E_POINTER;
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return errno == EACCES ? VXL_STG_E_ACCESSDENIED : VXL_STG_E_FILENOTFOUND;
  try {
    *out = new vx::com::FileIStream(fd);
  } catch (...) {
    ::close(fd);
    return VXL_E_OUTOFMEMORY;
  }
  return VXL_S_OK;
}

VX_FOREIGN_COM_CALL VXL_API ULONG VXL_CALL VxlStreamRelease(IStream* stream) { return stream ? stream->Release() : 0; }

}
