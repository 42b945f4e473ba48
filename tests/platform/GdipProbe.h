// Pixel probes for the drawing-layer tests: everything is read back through LockBits.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/gdiplus/GdiPlus.h"

namespace vxtest {

// The straight ARGB colour at (x, y).
inline vx::gdip::ARGB Probe(vx::gdip::Bitmap& b, int x, int y) {
  vx::gdip::Rect r(x, y, 1, 1);
  vx::gdip::BitmapData d;
  if (b.LockBits(&r, vx::gdip::ImageLockModeRead, vx::gdip::PixelFormat32bppARGB, &d) != vx::gdip::Ok)
    return 0xDEADBEEF;
  vx::gdip::ARGB v;
  std::memcpy(&v, d.Scan0, 4);
  b.UnlockBits(&d);
  return v;
}

// A row as one character a pixel: '#' where `on` is the colour, '.' elsewhere.
inline std::string RowPicture(vx::gdip::Bitmap& b, int y, int x0, int x1, vx::gdip::ARGB on) {
  std::string s;
  for (int x = x0; x < x1; ++x) s += Probe(b, x, y) == on ? '#' : '.';
  return s;
}

inline std::string ColumnPicture(vx::gdip::Bitmap& b, int x, int y0, int y1, vx::gdip::ARGB on) {
  std::string s;
  for (int y = y0; y < y1; ++y) s += Probe(b, x, y) == on ? '#' : '.';
  return s;
}

// Channels within `tol` of each other.
inline ::testing::AssertionResult Near(vx::gdip::ARGB actual, vx::gdip::ARGB expected, int tol) {
  for (int shift = 0; shift < 32; shift += 8) {
    int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
    if (std::abs(a - e) > tol) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%08X vs expected %08X", actual, expected);
      return ::testing::AssertionFailure() << buf;
    }
  }
  return ::testing::AssertionSuccess();
}

inline constexpr vx::gdip::ARGB kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                                 kWhite = 0xFFFFFFFF, kBlack = 0xFF000000, kNone = 0;

}  // namespace vxtest
