#include "images/JpxDecoder.h"

#include <openjpeg.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "platform/SharedLibrary.h"

namespace vx {
namespace {

#define VX_OPJ_FUNCTIONS(X)                                                                              \
  X(opj_create_decompress) X(opj_decode) X(opj_destroy_codec) X(opj_end_decompress) X(opj_image_data_free) \
  X(opj_image_destroy) X(opj_read_header) X(opj_set_default_decoder_parameters) X(opj_set_error_handler)   \
  X(opj_set_info_handler) X(opj_set_warning_handler) X(opj_setup_decoder) X(opj_stream_create)             \
  X(opj_stream_destroy) X(opj_stream_set_read_function) X(opj_stream_set_seek_function)                   \
  X(opj_stream_set_skip_function) X(opj_stream_set_user_data) X(opj_stream_set_user_data_length)

struct TOpjFunctions {
  VX_OPJ_FUNCTIONS(VX_FUNCTION_MEMBER)
};

// OpenJPEG, opened on first use; nullptr when it cannot be.
VX_FUNCTION_TABLE_LOADER(OpjFunctions, TOpjFunctions, VX_OPJ_FUNCTIONS, VX_OPENJP2_SONAME)
// OpenJPEG once DecodeJpx has checked it is there.
const TOpjFunctions& Opj() { return *OpjFunctions(); }

struct MemorySource {
  const uint8_t* data;
  OPJ_SIZE_T size;
  OPJ_SIZE_T pos;
};

OPJ_SIZE_T ReadBytes(void* buffer, OPJ_SIZE_T count, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  if (s->pos >= s->size) return OPJ_SIZE_T(-1);
  const OPJ_SIZE_T n = std::min(count, s->size - s->pos);
  std::memcpy(buffer, s->data + s->pos, n);
  s->pos += n;
  return n;
}

OPJ_OFF_T SkipBytes(OPJ_OFF_T count, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  if (count < 0) {
    const OPJ_SIZE_T back = std::min<OPJ_SIZE_T>(OPJ_SIZE_T(-count), s->pos);
    s->pos -= back;
    return -OPJ_OFF_T(back);
  }
  const OPJ_SIZE_T n = std::min<OPJ_SIZE_T>(OPJ_SIZE_T(count), s->size - s->pos);
  s->pos += n;
  return OPJ_OFF_T(n);
}

OPJ_BOOL SeekTo(OPJ_OFF_T pos, void* user) {
  auto* s = static_cast<MemorySource*>(user);
  if (pos < 0 || OPJ_SIZE_T(pos) > s->size) return OPJ_FALSE;
  s->pos = OPJ_SIZE_T(pos);
  return OPJ_TRUE;
}

void Quiet(const char*, void*) {}

void KeepError(const char* msg, void* user) {
  auto* error = static_cast<std::string*>(user);
  if (error->empty() && msg) {
    *error = msg;
    while (!error->empty() && (error->back() == '\n' || error->back() == '\r')) error->pop_back();
  }
}

struct CodecFree {
  void operator()(opj_codec_t* c) const { Opj().opj_destroy_codec(c); }
};
struct StreamFree {
  void operator()(opj_stream_t* s) const { Opj().opj_stream_destroy(s); }
};
struct ImageFree {
  void operator()(opj_image_t* i) const { Opj().opj_image_destroy(i); }
};

// A component value as a byte; palette indices keep their value.
inline uint8_t ToByte(int32_t v, const opj_image_comp_t& c, bool Index) {
  const uint32_t prec = std::clamp<uint32_t>(c.prec, 1, 31);
  int64_t s = v;
  if (c.sgnd) s += int64_t(1) << (prec - 1);
  if (prec > 8) s >>= (prec - 8);
  else if (prec < 8 && !Index) s = s * 255 / ((int64_t(1) << prec) - 1);
  return uint8_t(std::clamp<int64_t>(s, 0, 255));
}

}  // namespace

bool DecodeJpx(std::string_view Data, int64_t MaxPixels, bool Indices, TJpxImage& Image, std::string& Error) {
  static const uint8_t kJp2[] = {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A};
  const auto* bytes = reinterpret_cast<const uint8_t*>(Data.data());
  OPJ_CODEC_FORMAT format;
  if (Data.size() >= sizeof kJp2 && std::memcmp(bytes, kJp2, sizeof kJp2) == 0) {
    format = OPJ_CODEC_JP2;
  } else if (Data.size() >= 4 && bytes[0] == 0xFF && bytes[1] == 0x4F && bytes[2] == 0xFF && bytes[3] == 0x51) {
    format = OPJ_CODEC_J2K;
  } else {
    Error = "not a JPEG 2000 file or codestream";
    return false;
  }
  if (OpjFunctions() == nullptr) {
    Error = "cannot load " VX_OPENJP2_SONAME;
    return false;
  }
  std::unique_ptr<opj_codec_t, CodecFree> codec(Opj().opj_create_decompress(format));
  if (!codec) {
    Error = "no decoder";
    return false;
  }
  Opj().opj_set_info_handler(codec.get(), Quiet, nullptr);
  Opj().opj_set_warning_handler(codec.get(), Quiet, nullptr);
  Opj().opj_set_error_handler(codec.get(), KeepError, &Error);
  opj_dparameters_t params;
  Opj().opj_set_default_decoder_parameters(&params);
  if (Indices) params.flags |= OPJ_DPARAMETERS_IGNORE_PCLR_CMAP_CDEF_FLAG;
  if (!Opj().opj_setup_decoder(codec.get(), &params)) {
    Error = "decoder set-up failed";
    return false;
  }
  MemorySource source{bytes, Data.size(), 0};
  std::unique_ptr<opj_stream_t, StreamFree> stream(Opj().opj_stream_create(64 * 1024, OPJ_TRUE));
  Opj().opj_stream_set_user_data(stream.get(), &source, nullptr);
  Opj().opj_stream_set_user_data_length(stream.get(), Data.size());
  Opj().opj_stream_set_read_function(stream.get(), ReadBytes);
  Opj().opj_stream_set_skip_function(stream.get(), SkipBytes);
  Opj().opj_stream_set_seek_function(stream.get(), SeekTo);

  opj_image_t* raw = nullptr;
  if (!Opj().opj_read_header(stream.get(), codec.get(), &raw)) {
    if (Error.empty()) Error = "unreadable header";
    return false;
  }
  std::unique_ptr<opj_image_t, ImageFree> image(raw);
  const int64_t w = int64_t(image->x1) - image->x0, h = int64_t(image->y1) - image->y0;
  if (w <= 0 || h <= 0 || image->numcomps == 0 || w > MaxPixels || h > MaxPixels / w) {
    Error = "image size " + std::to_string(w) + " x " + std::to_string(h) + " refused";
    return false;
  }
  if (!Opj().opj_decode(codec.get(), stream.get(), image.get()) || !Opj().opj_end_decompress(codec.get(), stream.get())) {
    if (Error.empty()) Error = "decoding failed";
    // What was decoded is still drawn when the components hold data.
    if (!image->comps[0].data) return false;
  }
  // The codec's copy of the codestream and its working buffers go before the samples are made.
  stream.reset();
  codec.reset();
  // Colour channels: alpha channels are left out.
  std::vector<opj_image_comp_t*> comps;
  opj_image_comp_t* alpha = nullptr;
  for (OPJ_UINT32 i = 0; i < image->numcomps; ++i) {
    opj_image_comp_t& c = image->comps[i];
    if (!c.data || c.w == 0 || c.h == 0) continue;
    if (c.alpha) {
      if (!alpha) alpha = &c;
      continue;
    }
    comps.push_back(&c);
  }
  // Gray or RGB with one more channel and no channel definitions: the last is the alpha.
  if (!alpha && !Indices && (comps.size() == 2 || (comps.size() == 4 && image->color_space == OPJ_CLRSPC_SRGB))) {
    alpha = comps.back();
    comps.pop_back();
  }
  if (comps.empty()) {
    Error = "no colour component";
    return false;
  }
  if (comps.size() > 4) comps.resize(4);
  const int32_t n = int32_t(comps.size());
  Image.Width = int32_t(w);
  Image.Height = int32_t(h);
  Image.Channels = n;
  Image.Samples.assign(size_t(w) * size_t(h) * size_t(n), '\0');
  if (alpha) Image.Alpha.assign(size_t(w) * size_t(h), 0);
  for (int32_t k = 0; k <= n; ++k) {
    if (k == n && !alpha) break;
    opj_image_comp_t& c = k < n ? *comps[size_t(k)] : *alpha;
    const int32_t step = k < n ? n : 1;
    uint8_t* plane = k < n ? reinterpret_cast<uint8_t*>(Image.Samples.data()) + k : Image.Alpha.data();
    // Subsampled components are spread over the whole image.
    std::vector<uint32_t> colOf(static_cast<size_t>(w));
    for (int64_t x = 0; x < w; ++x) colOf[size_t(x)] = uint32_t(std::min<int64_t>(x * c.w / w, c.w - 1));
    for (int64_t y = 0; y < h; ++y) {
      const int32_t* src = c.data + std::min<int64_t>(y * c.h / h, c.h - 1) * c.w;
      uint8_t* dst = plane + size_t(y * w * step);
      for (int64_t x = 0; x < w; ++x) dst[x * step] = ToByte(src[colOf[size_t(x)]], c, Indices && k < n);
    }
    // Each plane is freed once spread.
    Opj().opj_image_data_free(c.data);
    c.data = nullptr;
  }
  if (image->color_space == OPJ_CLRSPC_SYCC && n == 3) {
    auto* px = reinterpret_cast<uint8_t*>(Image.Samples.data());
    for (size_t i = 0; i + 2 < Image.Samples.size(); i += 3) {
      const float y = px[i], cb = px[i + 1] - 128.0f, cr = px[i + 2] - 128.0f;
      px[i] = uint8_t(std::clamp(y + 1.402f * cr, 0.0f, 255.0f));
      px[i + 1] = uint8_t(std::clamp(y - 0.344136f * cb - 0.714136f * cr, 0.0f, 255.0f));
      px[i + 2] = uint8_t(std::clamp(y + 1.772f * cb, 0.0f, 255.0f));
    }
  }
  return true;
}

}  // namespace vx
