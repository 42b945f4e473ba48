// libtiff on memory: a read-only buffer or a growing one, with errors collected, not printed.
#pragma once

#include <tiffio.h>

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/SharedLibrary.h"

namespace vx::gdip::codecs {

#define VX_TIFF_FUNCTIONS(X)                                                                   \
  X(TIFFClientOpenExt) X(TIFFClose) X(TIFFDefaultStripSize) X(TIFFFlush) X(TIFFGetField)         \
  X(TIFFGetFieldDefaulted) X(TIFFOpenOptionsAlloc) X(TIFFOpenOptionsFree)                        \
  X(TIFFOpenOptionsSetErrorHandlerExtR) X(TIFFOpenOptionsSetMaxSingleMemAlloc)                   \
  X(TIFFOpenOptionsSetWarningHandlerExtR) X(TIFFRGBAImageOK) X(TIFFReadRGBAImageOriented)        \
  X(TIFFReadScanline) X(TIFFScanlineSize) X(TIFFSetField) X(TIFFWriteScanline)

struct TTiffFunctions {
  VX_TIFF_FUNCTIONS(VX_FUNCTION_MEMBER)
};
// libtiff, opened on first use; nullptr when it cannot be.
const TTiffFunctions* TiffFunctions();
// libtiff once a TiffHandle has opened (which needs it).
inline const TTiffFunctions& TiffLib() { return *TiffFunctions(); }

// A TIFF opened on memory. Closes itself.
class TiffHandle {
 public:
  // Reading from `data` (not copied; must outlive the handle).
  static TiffHandle OpenRead(const uint8_t* data, size_t size);
  // Writing into `out`, which receives the whole file when the handle is closed.
  static TiffHandle OpenWrite(std::string& out);

  TiffHandle(TiffHandle&& other) noexcept;
  TiffHandle& operator=(TiffHandle&&) = delete;
  ~TiffHandle();

  TIFF* get() const { return tif_; }
  explicit operator bool() const { return tif_ != nullptr; }
  // Closes now (flushes a file being written); false when libtiff failed on the way.
  bool Close();
  // The first error libtiff reported, '' when none.
  const std::string& Error() const;

  struct Io;

 private:
  TiffHandle();
  TIFF* tif_ = nullptr;
  Io* io_ = nullptr;
};

// libtiff's limit on one allocation while it works.
inline constexpr tmsize_t kTiffMaxSingleAlloc = tmsize_t{256} << 20;

}  // namespace vx::gdip::codecs
