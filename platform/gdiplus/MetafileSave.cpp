// EMF output through libuemf. The recording is played onto a white page bitmap, which the file
// carries as an EMF StretchDIBits record (EMF only and the dual file's EMF part) and as an EMF+
// PNG-compressed bitmap object drawn with DrawImage (EMF+ only and the dual file's EMF+ part).
#include "platform/gdiplus/MetafileSave.h"

#include <cairo.h>
#include <uemf.h>
#include <upmf.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/gdiplus/codecs/PngEncoder.h"

namespace vx::gdip {
namespace {

constexpr int32_t kReferenceDpi = 96;
constexpr int32_t kScreenPixelsX = 1920;
constexpr int32_t kScreenPixelsY = 1080;

// The file being built: libuemf's record list in memory (no file behind it).
class TEmfBuffer {
 public:
  TEmfBuffer() {
    FTrack.chunk = 1 << 16;
    FTrack.allocated = FTrack.chunk;
    FTrack.buf = static_cast<char*>(std::malloc(FTrack.allocated));
    FSum = U_PO_create(nullptr, 1024, 0, U_PMR_HEADER_OID);
  }
  ~TEmfBuffer() {
    std::free(FTrack.buf);
    U_PO_free(&FSum);
  }
  TEmfBuffer(const TEmfBuffer&) = delete;
  TEmfBuffer& operator=(const TEmfBuffer&) = delete;

  bool Valid() const { return FTrack.buf && FSum; }
  // Appends an EMF record made by a libuemf setter (taking it over); false when it is nil.
  bool Append(char* record) { return record && emf_append(reinterpret_cast<PU_ENHMETARECORD>(record), &FTrack, U_REC_FREE) == 0; }
  // Appends an EMF+ record in its comment (taking it over).
  bool AppendPlus(U_PSEUDO_OBJ* record) { return record && U_PMR_write(record, FSum, &FTrack) == 0; }
  EMFTRACK& Track() { return FTrack; }

  // The finished bytes: the header's byte, record and handle counts filled in.
  std::string_view Finish() {
    auto* header = reinterpret_cast<U_EMRHEADER*>(FTrack.buf);
    header->nBytes = static_cast<uint32_t>(FTrack.used);
    header->nRecords = FTrack.records;
    header->nHandles = 1;  // the reserved handle 0
    return std::string_view(FTrack.buf, FTrack.used);
  }

 private:
  EMFTRACK FTrack{};
  U_PSEUDO_OBJ* FSum = nullptr;
};

// The recording played over white into a new 32 bpp surface of Width x Height.
cairo_surface_t* PlayRecording(cairo_surface_t* recording, const RectF& frame, int32_t width, int32_t height) {
  cairo_surface_t* page = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(page) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(page);
    return nullptr;
  }
  cairo_t* cr = cairo_create(page);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_paint(cr);
  cairo_set_source_surface(cr, recording, -frame.X, -frame.Y);
  cairo_paint(cr);
  cairo_destroy(cr);
  cairo_surface_flush(page);
  return page;
}

bool AppendPlusHeader(TEmfBuffer& emf, bool dual) {
  U_PSEUDO_OBJ* version = U_PMF_GRAPHICSVERSION_set(2);
  U_PSEUDO_OBJ* header = version ? U_PMR_HEADER_set(dual ? 1 : 0, 1, version, kReferenceDpi, kReferenceDpi) : nullptr;
  U_PO_free(&version);
  return emf.AppendPlus(header);
}

// The page as an EMF+ bitmap object 0, compressed as PNG, drawn over the frame.
bool AppendPlusImage(TEmfBuffer& emf, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
  codecs::ImageView view;
  view.width = width;
  view.height = height;
  view.stride = stride;
  view.format = codecs::ViewFormat::BGRA32;  // opaque over white, so premultiplied is straight
  view.scan0 = pixels;
  codecs::MemorySink png;
  if (!codecs::EncodePng(view, png).ok() || png.bytes.size() > uint64_t(INT32_MAX)) return false;
  U_PMF_BITMAP bitmap{width, height, 0, 0, U_BDT_Compressed};
  U_PSEUDO_OBJ* data = U_PMF_COMPRESSEDIMAGE_set(int32_t(png.bytes.size()), png.bytes.data());
  U_PSEUDO_OBJ* bmp = data ? U_PMF_BITMAP_set(&bitmap, data) : nullptr;
  U_PO_free(&data);
  U_PSEUDO_OBJ* image = bmp ? U_PMF_IMAGE_set(2, bmp) : nullptr;
  U_PO_free(&bmp);
  if (!image) return false;
  U_PSEUDO_OBJ* object = U_PMR_OBJECT_PO_set(0, image);
  U_PO_free(&image);
  if (!emf.AppendPlus(object)) return false;
  U_PSEUDO_OBJ* src = U_PMF_RECTF4_set(0, 0, float(width), float(height));
  U_PSEUDO_OBJ* dst = U_PMF_RECTF4_set(0, 0, float(width), float(height));
  U_PSEUDO_OBJ* draw = src && dst ? U_PMR_DRAWIMAGE_set(0, -1, U_UT_Pixel, src, dst) : nullptr;
  U_PO_free(&src);
  U_PO_free(&dst);
  return emf.AppendPlus(draw);
}

// The page as a bottom-up 32 bpp DIB stretched over the frame.
bool AppendStretchDIBits(TEmfBuffer& emf, const uint8_t* pixels, int32_t width, int32_t height, int32_t stride) {
  const uint32_t rowBytes = uint32_t(width) * 4;
  std::string dib(size_t(rowBytes) * height, '\0');
  for (int32_t y = 0; y < height; ++y)
    std::memcpy(dib.data() + size_t(height - 1 - y) * rowBytes, pixels + size_t(y) * stride, rowBytes);
  U_BITMAPINFOHEADER bih = bitmapinfoheader_set(width, height, 1, U_BCBM_COLOR32, U_BI_RGB, uint32_t(dib.size()),
                                                0, 0, 0, 0);
  PU_BITMAPINFO bmi = bitmapinfo_set(bih, nullptr);
  if (!bmi) return false;
  const U_RECTL bounds{0, 0, width - 1, height - 1};
  char* record = U_EMRSTRETCHDIBITS_set(bounds, U_POINTL{0, 0}, U_POINTL{width, height}, U_POINTL{0, 0},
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
  if (uint64_t(width) * uint64_t(height) * 4 > GetBitmapByteLimit()) return OutOfMemory;

  std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> page(
      PlayRecording(metafile.Recording(), frame, width, height), &cairo_surface_destroy);
  if (!page) return OutOfMemory;
  const uint8_t* pixels = cairo_image_surface_get_data(page.get());
  const int32_t stride = cairo_image_surface_get_stride(page.get());

  TEmfBuffer emf;
  if (!emf.Valid()) return OutOfMemory;
  const EmfType type = metafile.GetEmfType();
  const U_RECTL bounds{0, 0, width - 1, height - 1};
  // The frame in 0.01 mm at the reference resolution.
  const U_RECTL frame100{0, 0, int32_t(std::lround((width - 1) * 2540.0 / kReferenceDpi)),
                         int32_t(std::lround((height - 1) * 2540.0 / kReferenceDpi))};
  const U_SIZEL device{kScreenPixelsX, kScreenPixelsY};
  const U_SIZEL millimetres{kScreenPixelsX * 254 / (kReferenceDpi * 10), kScreenPixelsY * 254 / (kReferenceDpi * 10)};
  bool ok = emf.Append(U_EMRHEADER_set(bounds, frame100, nullptr, 0, nullptr, device, millimetres, 0));
  if (ok && type != EmfTypeEmfOnly) ok = AppendPlusHeader(emf, type == EmfTypeEmfPlusDual);
  if (ok && type != EmfTypeEmfOnly) ok = AppendPlusImage(emf, pixels, width, height, stride);
  if (ok && type == EmfTypeEmfPlusDual) ok = emf.AppendPlus(U_PMR_GETDC_set());
  if (ok && type != EmfTypeEmfPlusOnly) ok = AppendStretchDIBits(emf, pixels, width, height, stride);
  if (ok && type != EmfTypeEmfOnly) ok = emf.AppendPlus(U_PMR_ENDOFFILE_set());
  if (ok) ok = emf.Append(U_EMREOF_set(0, nullptr, &emf.Track()));
  if (!ok) return OutOfMemory;
  const std::string_view bytes = emf.Finish();
  return sink.Write(bytes.data(), bytes.size()) ? Ok : Win32Error;
}

}  // namespace vx::gdip
