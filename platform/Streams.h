// Byte streams: the abstract stream, an owning growable memory stream and a read-only view.
// Positions and sizes are 64-bit.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Exception.h"

namespace vx {

enum class TSeekOrigin : uint16_t { soBeginning, soCurrent, soEnd };

// Failures of the stream services (a short read or write through ReadBuffer/WriteBuffer,
// resizing a read-only stream). The message is bytes in the ANSI code page.
class EStreamError : public Exception {
 public:
  using Exception::Exception;
};
class EReadError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};
class EWriteError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Up to Count bytes from the position; the number read (0 at or past the end, or for Count <= 0).
  virtual int64_t Read(void* Buffer, int64_t Count) = 0;
  // Count bytes at the position; the number written.
  virtual int64_t Write(const void* Buffer, int64_t Count) = 0;
  // The new position, or -1 (position unchanged) when the target would be negative or the
  // stream cannot seek. A position past the end is allowed.
  virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;
  virtual int64_t Size();
  virtual void SetSize(int64_t NewSize) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t Pos) { Seek(Pos, TSeekOrigin::soBeginning); }

  // Exactly Count bytes, or EReadError "Stream read error" / EWriteError "Stream write error".
  void ReadBuffer(void* Buffer, int64_t Count);
  void WriteBuffer(const void* Buffer, int64_t Count);
  // Copies Count bytes from Source's position (Count 0: the whole of Source from its start).
  int64_t CopyFrom(TStream& Source, int64_t Count);
};

// An owning memory stream that grows on writes; new bytes are zero.
class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  explicit TMemoryStream(std::string Data) : FData(std::move(Data)) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void* Buffer, int64_t Count) override;
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return static_cast<int64_t>(FData.size()); }
  void SetSize(int64_t NewSize) override;
  void Clear();

  char* Memory() { return FData.data(); }
  std::string_view View() const { return FData; }
  // Hands the bytes over without a copy; the stream is then empty.
  std::string TakeData();

 private:
  std::string FData;
  int64_t FPosition = 0;
};

// A read-only stream over bytes owned elsewhere; nothing is copied. The bytes must outlive it.
class TReadOnlyMemoryStream : public TStream {
 public:
  TReadOnlyMemoryStream(const void* Data, int64_t Size)
      : FData(static_cast<const char*>(Data)), FSize(Size < 0 ? 0 : Size) {}
  explicit TReadOnlyMemoryStream(std::string_view Data)
      : FData(Data.data()), FSize(static_cast<int64_t>(Data.size())) {}

  int64_t Read(void* Buffer, int64_t Count) override;
  int64_t Write(const void*, int64_t) override { return 0; }
  int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
  int64_t Size() override { return FSize; }
  void SetSize(int64_t NewSize) override;

  const char* Memory() const { return FData; }
  std::string_view View() const { return std::string_view(FData, static_cast<size_t>(FSize)); }

 private:
  const char* FData;
  int64_t FSize;
  int64_t FPosition = 0;
};

}  // namespace vx
