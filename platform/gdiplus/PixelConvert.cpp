#include "platform/gdiplus/PixelConvert.h"

#include <cstring>

namespace vx::gdip {
namespace {

inline uint32_t Load32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

inline void Store32(uint8_t* p, uint32_t v) {
  p[0] = uint8_t(v);
  p[1] = uint8_t(v >> 8);
  p[2] = uint8_t(v >> 16);
  p[3] = uint8_t(v >> 24);
}

inline ARGB PaletteColor(const ColorPalette& pal, uint32_t index) {
  return index < pal.Count ? pal.Entries[index] : 0xFF000000u;
}

}  // namespace

void ReadIndexRow(const uint8_t* row, PixelFormat format, int32_t x, int32_t n, uint8_t* out) {
  switch (format) {
    case PixelFormat1bppIndexed:
      for (int32_t i = 0; i < n; ++i) {
        int32_t px = x + i;
        out[i] = (row[px >> 3] >> (7 - (px & 7))) & 1;
      }
      break;
    case PixelFormat4bppIndexed:
      for (int32_t i = 0; i < n; ++i) {
        int32_t px = x + i;
        out[i] = (px & 1) ? (row[px >> 1] & 0x0F) : (row[px >> 1] >> 4);
      }
      break;
    case PixelFormat8bppIndexed:
      std::memcpy(out, row + x, size_t(n));
      break;
    default:
      std::memset(out, 0, size_t(n));
  }
}

void WriteIndexRow(uint8_t* row, PixelFormat format, int32_t x, int32_t n, const uint8_t* in) {
  switch (format) {
    case PixelFormat1bppIndexed:
      for (int32_t i = 0; i < n; ++i) {
        int32_t px = x + i;
        uint8_t bit = uint8_t(0x80 >> (px & 7));
        if (in[i] & 1)
          row[px >> 3] |= bit;
        else
          row[px >> 3] &= uint8_t(~bit);
      }
      break;
    case PixelFormat4bppIndexed:
      for (int32_t i = 0; i < n; ++i) {
        int32_t px = x + i;
        uint8_t& b = row[px >> 1];
        if (px & 1)
          b = uint8_t((b & 0xF0) | (in[i] & 0x0F));
        else
          b = uint8_t((b & 0x0F) | ((in[i] & 0x0F) << 4));
      }
      break;
    case PixelFormat8bppIndexed:
      std::memcpy(row + x, in, size_t(n));
      break;
    default:
      break;
  }
}

void ReadArgbRow(const uint8_t* row, PixelFormat format, int32_t x, int32_t n,
                 const ColorPalette& palette, ARGB* out) {
  switch (format) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed: {
      uint8_t idx[256];
      for (int32_t done = 0; done < n;) {
        int32_t k = n - done < 256 ? n - done : 256;
        ReadIndexRow(row, format, x + done, k, idx);
        for (int32_t i = 0; i < k; ++i) out[done + i] = PaletteColor(palette, idx[i]);
        done += k;
      }
      break;
    }
    case PixelFormat24bppRGB: {
      const uint8_t* p = row + size_t(x) * 3;
      for (int32_t i = 0; i < n; ++i, p += 3)
        out[i] = 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
      break;
    }
    case PixelFormat32bppARGB: {
      const uint8_t* p = row + size_t(x) * 4;
      for (int32_t i = 0; i < n; ++i, p += 4) out[i] = Load32(p);
      break;
    }
    case PixelFormat32bppPARGB: {
      const uint8_t* p = row + size_t(x) * 4;
      for (int32_t i = 0; i < n; ++i, p += 4) out[i] = Unpremultiply(Load32(p));
      break;
    }
    default:
      for (int32_t i = 0; i < n; ++i) out[i] = 0xFF000000u;
  }
}

void ReadPremultipliedRow(const uint8_t* row, PixelFormat format, int32_t x, int32_t n,
                          const ColorPalette& palette, uint32_t* out) {
  if (format == PixelFormat32bppPARGB) {
    const uint8_t* p = row + size_t(x) * 4;
    for (int32_t i = 0; i < n; ++i, p += 4) out[i] = Load32(p);
    return;
  }
  if (format == PixelFormat32bppARGB) {
    const uint8_t* p = row + size_t(x) * 4;
    for (int32_t i = 0; i < n; ++i, p += 4) out[i] = Premultiply(Load32(p));
    return;
  }
  ReadArgbRow(row, format, x, n, palette, out);
  if (format != PixelFormat24bppRGB)
    for (int32_t i = 0; i < n; ++i) out[i] = Premultiply(out[i]);
}

void WriteArgbRow(uint8_t* row, PixelFormat format, int32_t x, int32_t n, const ColorPalette& palette,
                  const ARGB* in) {
  switch (format) {
    case PixelFormat1bppIndexed:
    case PixelFormat4bppIndexed:
    case PixelFormat8bppIndexed: {
      uint8_t idx[256];
      for (int32_t done = 0; done < n;) {
        int32_t k = n - done < 256 ? n - done : 256;
        for (int32_t i = 0; i < k; ++i) idx[i] = NearestPaletteIndex(palette, in[done + i]);
        WriteIndexRow(row, format, x + done, k, idx);
        done += k;
      }
      break;
    }
    case PixelFormat24bppRGB: {
      uint8_t* p = row + size_t(x) * 3;
      for (int32_t i = 0; i < n; ++i, p += 3) {
        p[0] = uint8_t(in[i]);
        p[1] = uint8_t(in[i] >> 8);
        p[2] = uint8_t(in[i] >> 16);
      }
      break;
    }
    case PixelFormat32bppARGB: {
      uint8_t* p = row + size_t(x) * 4;
      for (int32_t i = 0; i < n; ++i, p += 4) Store32(p, in[i]);
      break;
    }
    case PixelFormat32bppPARGB: {
      uint8_t* p = row + size_t(x) * 4;
      for (int32_t i = 0; i < n; ++i, p += 4) Store32(p, Premultiply(in[i]));
      break;
    }
    default:
      break;
  }
}

uint8_t NearestPaletteIndex(const ColorPalette& palette, ARGB c) {
  uint32_t best = 0;
  uint64_t bestDist = UINT64_MAX;
  uint32_t count = palette.Count > MaxPaletteEntries ? MaxPaletteEntries : palette.Count;
  for (uint32_t i = 0; i < count; ++i) {
    ARGB e = palette.Entries[i];
    uint64_t d = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      int64_t diff = int64_t((e >> shift) & 0xFF) - int64_t((c >> shift) & 0xFF);
      d += uint64_t(diff * diff);
    }
    if (d < bestDist) {
      bestDist = d;
      best = i;
      if (d == 0) break;
    }
  }
  return uint8_t(best);
}

}  // namespace vx::gdip
