// vexlarion render: pages of a PDF file rendered into PNG, BMP or PPM images.
#include <unistd.h>
#include <vexlarion/vxl_platform.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

#include "Command.h"
#include "Document.h"
#include "ImageOutput.h"
#include "PageRange.h"
#include "Text.h"

namespace tool {
namespace {

const OptionSpec kOutOption = {"-o", "OUT",
                               "the image file (required): .png, .bmp, .gif or .ppm; %d becomes the page number"};
const OptionSpec kRenderPageOption = {"--page", "N", "the page to render (1 = first; default 1)"};
const OptionSpec kPagesOption = {"--pages", "A-B", "render pages A to B (OUT needs %d when there are several)"};
const OptionSpec kDpiOption = {"--dpi", "D", "resolution in dots per inch (default 72)"};
const OptionSpec kRotateOption = {"--rotate", "R", "extra clockwise rotation in degrees (default 0)"};
const OptionSpec kAnnotsOption = {"--annots", "", "draw the pages' annotations too"};
const OptionSpec kWidthOption = {"--width", "W", "bitmap width in pixels (with --height)"};
const OptionSpec kHeightOption = {"--height", "H", "bitmap height in pixels (with --width)"};
const OptionSpec kOptions[] = {kOutOption,    kRenderPageOption, kPagesOption, kDpiOption,   kRotateOption,
                               kAnnotsOption, kPasswordOption,   kWidthOption, kHeightOption};

int RunRender(const CommandLine& args);

}  // namespace

extern const Command kRenderCommand = {
    "render",
    "FILE",
    "Renders pages of a PDF file into PNG, BMP or PPM images.",
    "Each page is drawn on white at the resolution given, into a bitmap the size of the page\n"
    "(its crop box, else its media box, turned by its /Rotate and --rotate), or of --width x\n"
    "--height pixels with the page's top-left corner at the bitmap's. The format follows OUT's\n"
    "extension. A page that fails to render is still written as far as it was drawn, and the\n"
    "exit status is then 1. An encrypted file is opened with --password, or with the empty\n"
    "password when none is given.",
    kOptions,
    &RunRender,
};

namespace {

struct RenderSettings {
  int first = 1, last = 1;
  double dpi = 72;
  int rotate = 0;
  bool annotations = false;
  int width = 0, height = 0;  // 0: the page's size
  std::string out;
  ImageFormat format = ImageFormat::Unknown;
};

bool ParseInt(std::string_view text, int& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size();
}

// The library draws at the resolution as a float, from 0.01 dpi up.
bool ParseDpi(std::string_view text, double& value) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value) && value <= 1e6 &&
         float(value) >= 0.01f;
}

// The settings of the command line, or a usage error (Error set).
bool ReadSettings(const CommandLine& args, RenderSettings& s, std::string& error) {
  if (args.positional.size() != 1) {
    error = args.positional.empty() ? "FILE is missing" : "only one FILE is taken";
    return false;
  }
  const std::string* out = args.Value(kOutOption.name);
  if (!out || out->empty()) {
    error = "-o OUT is missing";
    return false;
  }
  s.out = *out;
  s.format = FormatOfFileName(s.out);
  if (s.format == ImageFormat::Unknown) {
    error = "OUT must end in .png, .bmp, .gif or .ppm";
    return false;
  }
  if (!ReadPageRange(args, kRenderPageOption, kPagesOption, s.first, s.last, error)) return false;
  if (s.last > s.first && s.out.find("%d") == std::string::npos) {
    error = "OUT needs %d for the page number when several pages are rendered";
    return false;
  }
  if (const std::string* v = args.Value(kDpiOption.name); v && !ParseDpi(*v, s.dpi)) {
    error = "--dpi takes a positive number from 0.01 up to 1000000, not '" + *v + "'";
    return false;
  }
  if (const std::string* v = args.Value(kRotateOption.name); v && !ParseInt(*v, s.rotate)) {
    error = "--rotate takes a whole number of degrees, not '" + *v + "'";
    return false;
  }
  s.annotations = args.Has(kAnnotsOption.name);
  const std::string* w = args.Value(kWidthOption.name);
  const std::string* h = args.Value(kHeightOption.name);
  if (bool(w) != bool(h)) {
    error = "--width and --height go together";
    return false;
  }
  if (w && (!ParseInt(*w, s.width) || !ParseInt(*h, s.height) || s.width < 1 || s.height < 1)) {
    error = "--width and --height take pixel counts from 1 up";
    return false;
  }
  return true;
}

// 0, 90, 180 or 270, as the library turns a page (each part toward zero to a multiple of 90).
int QuarterTurns(int degrees) {
  const int r = ((degrees / 90) % 4) * 90;
  return r < 0 ? r + 360 : r;
}

// The pixel size of the selected page at the settings' resolution, as the library draws it.
void PagePixels(VXL_HANDLE h, const RenderSettings& s, int& width, int& height) {
  const double dpi = float(s.dpi);
  const double w = std::ceil(VEXLARION_PageWidth2(h) * dpi / 72.0);
  const double ht = std::ceil(VEXLARION_PageHeight2(h) * dpi / 72.0);
  width = w >= 1 && w < 2147483647.0 ? int(w) : 0;
  height = ht >= 1 && ht < 2147483647.0 ? int(ht) : 0;
  const int turn = QuarterTurns(QuarterTurns(VEXLARION_PageRotation2(h)) + QuarterTurns(s.rotate));
  if (turn == 90 || turn == 270) std::swap(width, height);
}

// The last rendering failure the library reported.
std::u16string& RenderError() {
  static std::u16string message;
  return message;
}

void KeepRenderError(const char16_t*, const char16_t* text, void*) {
  const std::u16string_view t = text ? text : u"";
  if (t.starts_with(u"PDF rendering error")) RenderError() = t;
}

// The progress line of a long run on a terminal; it is wiped before anything else is written.
class Progress {
 public:
  Progress(int first, int last) : first_(first), last_(last), on_(last > first && isatty(STDERR_FILENO)) {}
  ~Progress() { Clear(); }
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;
  void Show(int page) {
    if (!on_) return;
    shown_ = std::fprintf(stderr, "\rpage %d of %d-%d", page, first_, last_);
    std::fflush(stderr);
  }
  void Clear() {
    if (shown_ > 0) std::fprintf(stderr, "\r%*s\r", shown_, "");
    shown_ = 0;
  }

 private:
  int first_, last_;
  bool on_;
  int shown_ = 0;
};

// Renders and writes one page; false after reporting why it failed.
bool RenderPage(const Document& doc, const RenderSettings& s, int page, Progress& progress) {
  VXL_HANDLE h = doc.handle();
  const std::string where = "page " + std::to_string(page);
  auto fail = [&progress](const std::string& path, const std::string& reason) {
    progress.Clear();
    ReportFailure(path, reason);
  };
  if (!VEXLARION_SelectPage2(h, page)) {
    fail(doc.path(), where + " cannot be read");
    return false;
  }
  int width = s.width, height = s.height;
  if (width == 0) PagePixels(h, s, width, height);
  RenderError().clear();
  GpBitmap* bitmap = nullptr;
  const bool drawn = VEXLARION_Rasterize2(h, s.dpi, 0, &bitmap, width, height, s.rotate, s.annotations) != 0;
  if (!bitmap) {
    // Sides the library draws on (its bitmaps are also limited to 1 GiB).
    constexpr int kMaxSide = 262144;
    fail(doc.path(), where + ": no bitmap of " + std::to_string(width) + " x " + std::to_string(height) +
                         " pixels can be made" +
                         (width > kMaxSide || height > kMaxSide ? " (sides are limited to 262144 pixels)" : ""));
    return false;
  }
  if (!drawn) {
    const std::string why = RenderError().empty() ? "the page cannot be rendered" : OneLine(Utf16ToUtf8(RenderError()));
    fail(doc.path(), where + ": " + why);
  }
  const std::string name = PageFileName(s.out, page);
  std::string error;
  const bool written = WriteImage(bitmap, name, s.format, error);
  VxlDisposeImage(bitmap);
  if (!written) fail(name, error);
  return drawn && written;
}

int RunRender(const CommandLine& args) {
  RenderSettings s;
  std::string error;
  if (!ReadSettings(args, s, error)) return UsageError(kRenderCommand, error);

  Document doc;
  if (int status = doc.Open(args); status != kExitOk) return status;
  const int count = VEXLARION_PageCount2(doc.handle());
  if (count == 0) {
    ReportFailure(doc.path(), "no page can be read");
    return kExitNotLoaded;
  }
  if (s.last > count)
    return UsageError(kRenderCommand, "there is no page " + std::to_string(s.last) + " in " + doc.path() + " (it has " +
                                          std::to_string(count) + ")");
  DrawingLayer layer;
  if (!layer.started()) {
    ReportFailure(doc.path(), "the drawing layer cannot be started");
    return kExitNotLoaded;
  }
  VxlSetMessageHook(&KeepRenderError, nullptr, 1);

  Progress progress(s.first, s.last);
  bool ok = true;
  for (int page = s.first; page <= s.last; ++page) {
    progress.Show(page);
    if (!RenderPage(doc, s, page, progress)) ok = false;
  }
  return ok ? kExitOk : kExitNotLoaded;
}

}  // namespace
}  // namespace tool
