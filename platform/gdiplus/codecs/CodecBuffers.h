// Plain pixel buffers and byte sinks shared by the image codecs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vx::gdip::codecs {

// Layouts the encoders accept; the caller converts every other pixel format into one of them.
enum class ViewFormat : uint8_t {
  Indexed1,  // MSB first, palette indexes
  Indexed4,  // high nibble first
  Indexed8,
  BGR24,     // B, G, R
  BGRA32,    // B, G, R, A, not premultiplied
};

// A read-only view of top-down rows.
struct ImageView {
  int32_t width = 0;
  int32_t height = 0;
  ptrdiff_t stride = 0;
  ViewFormat format = ViewFormat::BGR24;
  const uint8_t* scan0 = nullptr;
  const uint32_t* palette = nullptr;  // ARGB entries, alpha in the top byte
  uint32_t paletteCount = 0;
  float dpiX = 0;  // 0: unknown
  float dpiY = 0;

  const uint8_t* Row(int32_t y) const { return scan0 + stride * y; }
};

int32_t BitsPerPixel(ViewFormat f);

// Where encoded bytes go. Write returns false on a failed write; encoders then stop.
class ByteSink {
 public:
  virtual ~ByteSink() = default;
  virtual bool Write(const void* data, size_t size) = 0;
};

// Collects everything in memory.
class MemorySink final : public ByteSink {
 public:
  bool Write(const void* data, size_t size) override {
    bytes.append(static_cast<const char*>(data), size);
    return true;
  }
  std::string bytes;
};

// Result of a codec core: ok, or the reason it failed.
struct CodecResult {
  enum Kind : uint8_t { Ok, BadData, OutOfMemory, WriteFailed, Unsupported };
  Kind kind = Ok;
  std::string message;

  bool ok() const { return kind == Ok; }
  static CodecResult Success() { return {}; }
  static CodecResult Fail(Kind k, std::string msg) { return {k, std::move(msg)}; }
};

}  // namespace vx::gdip::codecs
