// The file stream over POSIX files, with the file modes of the library.
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>

#include "core/CodePage.h"
#include "core/uGlobals.h"
#include "platform/MessageBox.h"

namespace vx {
namespace {

// The name as it appears in a message: bytes of the ANSI code page, '?' where it has none.
std::string DisplayName(std::u16string_view name) {
  std::string out;
  for (char16_t c : name) {
    std::string one;
    out += Utf16ToAnsi(std::u16string_view(&c, 1), one) ? one : std::string("?");
  }
  return out;
}

// open(2) flags for a mode, or -1 for a mode outside the valid values.
int OpenFlags(uint16_t mode) {
  if (mode == fmCreate) return O_RDWR | O_CREAT | O_TRUNC;
  const unsigned access = mode & 0x3u, share = (mode >> 4) & 0xFu;
  if ((mode & ~0xF3u) != 0 || access == 3 || share > 4) return -1;
  return access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
}

// Repeats a read or write until Count bytes moved, the end, or an error; the bytes moved.
template <class Op>
int64_t TransferAll(int64_t Count, Op op) {
  int64_t done = 0;
  while (done < Count) {
    ssize_t n = op(done, static_cast<size_t>(std::min<int64_t>(Count - done, INT_MAX)));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += n;
  }
  return done;
}

}  // namespace

TFileStreamEx::TFileStreamEx(std::u16string_view FileName, uint16_t Mode)
    : TFileStreamEx(PathTag{}, platform::Utf16ToUtf8(std::u16string(FileName)), DisplayName(FileName), Mode) {}

TFileStreamEx::TFileStreamEx(PathTag, const std::string& Path, const std::string& Name, uint16_t Mode) {
  const bool create = Mode == fmCreate;
  auto fail = [&]() {
    if (create) throw EFCreateError("Cannot create file " + Name);
    throw EFOpenError("Cannot open file " + Name);
  };
  int flags = OpenFlags(Mode);
  if (flags < 0 || Path.empty() || Path.find('\0') != std::string::npos) fail();
  int fd;
  do {
    fd = ::open(Path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) fail();
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {  // a directory is not a file to stream
    ::close(fd);
    fail();
  }
  FHandle = fd;
}

std::unique_ptr<TFileStreamEx> TFileStreamEx::CreateW(std::u16string_view FileName, uint16_t Mode) {
  return std::make_unique<TFileStreamEx>(FileName, Mode);
}

std::unique_ptr<TFileStreamEx> TFileStreamEx::CreateA(std::string_view FileName, uint16_t Mode) {
  std::string path(FileName);
  return std::unique_ptr<TFileStreamEx>(new TFileStreamEx(PathTag{}, path, path, Mode));
}

TFileStreamEx::~TFileStreamEx() {
  if (FHandle >= 0) ::close(FHandle);
}

int64_t TFileStreamEx::Read(void* Buffer, int64_t Count) {
  char* p = static_cast<char*>(Buffer);
  return TransferAll(Count, [&](int64_t done, size_t chunk) { return ::read(FHandle, p + done, chunk); });
}

int64_t TFileStreamEx::Write(const void* Buffer, int64_t Count) {
  const char* p = static_cast<const char*>(Buffer);
  return TransferAll(Count, [&](int64_t done, size_t chunk) { return ::write(FHandle, p + done, chunk); });
}

int64_t TFileStreamEx::Seek(int64_t Offset, TSeekOrigin Origin) {
  int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  off_t r = ::lseek(FHandle, static_cast<off_t>(Offset), whence);
  return r < 0 ? -1 : static_cast<int64_t>(r);
}

int64_t TFileStreamEx::Size() {
  struct stat st;
  if (::fstat(FHandle, &st) != 0) return -1;
  return static_cast<int64_t>(st.st_size);
}

void TFileStreamEx::SetSize(int64_t NewSize) {
  if (NewSize < 0 || ::ftruncate(FHandle, static_cast<off_t>(NewSize)) != 0)
    throw EStreamError("Stream size error");
  if (Position() > NewSize) Seek(NewSize, TSeekOrigin::soBeginning);
}

void SaveStringToFile(std::string_view Data, std::u16string_view FileName) {
  TFileStreamEx file(FileName, fmCreate);
  file.WriteBuffer(Data.data(), static_cast<int64_t>(Data.size()));
}

}  // namespace vx
