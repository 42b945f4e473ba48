// EMF output through libuemf. The metafile's records become EMF drawing records (EMF only, and
// the dual file's EMF part) and EMF+ drawing records (EMF+ only, and the dual file's EMF+ part,
// which EMF+ readers play instead of the EMF records). When the records were given up, the
// recording is played onto a white page bitmap, carried as one StretchDIBits record and one
// EMF+ bitmap object.
#include "platform/gdiplus/MetafileSave.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdiplus/CairoLibrary.h"
#include "platform/gdiplus/EmfBuffer.h"
#include "platform/gdiplus/MetafileEmfRecords.h"

namespace vx::gdip {
namespace {

constexpr int32_t kReferenceDpi = 96;
constexpr int32_t kScreenPixelsX = 1920;
constexpr int32_t kScreenPixelsY = 1080;

// The recording played over white into a new 32 bpp surface of Width x Height.
cairo_surface_t* PlayRecording(cairo_surface_t* recording, const RectF& frame, int32_t width, int32_t height) {
  cairo_surface_t* page = Cairo().cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (Cairo().cairo_surface_status(page) != CAIRO_STATUS_SUCCESS) {
    Cairo().cairo_surface_destroy(page);
    return nullptr;
  }
  cairo_t* cr = Cairo().cairo_create(page);
  Cairo().cairo_set_source_rgb(cr, 1, 1, 1);
  Cairo().cairo_paint(cr);
  Cairo().cairo_set_source_surface(cr, recording, -frame.X, -frame.Y);
  Cairo().cairo_paint(cr);
  Cairo().cairo_destroy(cr);
  Cairo().cairo_surface_flush(page);
  return page;
}

bool AppendPlusHeader(TEmfBuffer& emf, bool dual) {
  U_PSEUDO_OBJ* version = Uemf().U_PMF_GRAPHICSVERSION_set(2);
  U_PSEUDO_OBJ* header = version ? Uemf().U_PMR_HEADER_set(dual ? 1 : 0, 1, version, kReferenceDpi, kReferenceDpi) : nullptr;
  Uemf().U_PO_free(&version);
  return emf.AppendPlus(header);
}

// The page as a bottom-up 32 bpp DIB stretched over the frame.
bool AppendStretchDIBits(TEmfBuffer& emf, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
  const uint32_t rowBytes = uint32_t(width) * 4;
  std::string dib(size_t(rowBytes) * height, '\0');
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(dib.data() + size_t(height - 1 - y) * rowBytes, pixels + size_t(y) * stride, rowBytes);
  U_BITMAPINFOHEADER bih = Uemf().bitmapinfoheader_set(width, height, 1, U_BCBM_COLOR32, U_BI_RGB, uint32_t(dib.size()),
                                                0, 0, 0, 0);
  PU_BITMAPINFO bmi = Uemf().bitmapinfo_set(bih, nullptr);
  if (!bmi) return false;
  const U_RECTL bounds{0, 0, width - 1, height - 1};
  char* record = Uemf().U_EMRSTRETCHDIBITS_set(bounds, U_POINTL{0, 0}, U_POINTL{width, height}, U_POINTL{0, 0},
                                        U_POINTL{width, height}, U_DIB_RGB_COLORS, U_SRCCOPY, bmi,
                                        uint32_t(dib.size()), dib.data());
  std::free(bmi);
  return emf.Append(record);
}

}  // namespace

Status SaveMetafileToSink(Metafile& metafile, codecs::ByteSink& sink) {
  if (!metafile.IsValid()) return InvalidParameter;
  if (!metafile.Recorded()) return WrongState;
  const RectF frame = metafile.FrameInPixels();
  const int32_t width = std::max<int32_t>(1, int32_t(std::ceil(frame.Width)));
  const int32_t height = std::max<int32_t>(1, int32_t(std::ceil(frame.Height)));
  const MetafileRecords& records = metafile.Records();
  // Records are kept in frame pixels from the frame's own origin only for bounded frames at 0, 0.
  const bool vector = records.Complete() && frame.X == 0 && frame.Y == 0;
  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> page(nullptr, Cairo().cairo_surface_destroy);
  if (!vector) {
    if (uint64_t(width) * uint64_t(height) * 4 > GetBitmapByteLimit()) return OutOfMemory;
    page.reset(PlayRecording(metafile.Recording(), frame, width, height));
    if (!page) return OutOfMemory;
  }

  if (UemfFunctions() == nullptr) return GenericError;
  TEmfBuffer emf;
  if (!emf.Valid()) return OutOfMemory;
  const EmfType type = metafile.GetEmfType();
  const U_RECTL bounds{0, 0, width - 1, height - 1};
  // The frame in 0.01 mm at the reference resolution.
  const U_RECTL frame100{0, 0, int32_t(std::lround((width - 1) * 2540.0 / kReferenceDpi)),
                         int32_t(std::lround((height - 1) * 2540.0 / kReferenceDpi))};
  const U_SIZEL device{kScreenPixelsX, kScreenPixelsY};
  const U_SIZEL millimetres{kScreenPixelsX * 254 / (kReferenceDpi * 10), kScreenPixelsY * 254 / (kReferenceDpi * 10)};
  bool ok = emf.Append(Uemf().U_EMRHEADER_set(bounds, frame100, nullptr, 0, nullptr, device, millimetres, 0));
  if (ok && type != EmfTypeEmfOnly) ok = AppendPlusHeader(emf, type == EmfTypeEmfPlusDual);
  if (vector) {
    if (ok && type != EmfTypeEmfOnly) ok = AppendPlusRecords(emf, records);
    if (ok && type != EmfTypeEmfPlusOnly) ok = AppendEmfRecords(emf, records);
  } else {
    const uint8_t* pixels = Cairo().cairo_image_surface_get_data(page.get());
    const int32_t stride = Cairo().cairo_image_surface_get_stride(page.get());
    if (ok && type != EmfTypeEmfOnly) ok = AppendPlusBitmap(emf, 0, pixels, width, height, stride, 0, 0);
    if (ok && type != EmfTypeEmfPlusOnly) ok = AppendStretchDIBits(emf, pixels, width, height, stride);
  }
  if (ok && type != EmfTypeEmfOnly) ok = emf.AppendPlus(Uemf().U_PMR_ENDOFFILE_set());
  if (ok) ok = emf.Append(Uemf().U_EMREOF_set(0, nullptr, &emf.Track()));
  if (!ok) return OutOfMemory;
  const std::string_view bytes = emf.Finish(kEmfHandles);
  return sink.Write(bytes.data(), bytes.size()) ? Ok : Win32Error;
}

}  // namespace vx::gdip
