// vexlarion images: the images of pages, as the library hands them out, written to files.
#include <vexlarion/vexlarion.h>
#include <vexlarion/vxl_bitmap.h>

#include <cstdio>
#include <string>

#include "Command.h"
#include "Document.h"
#include "ImageOutput.h"
#include "PageRange.h"

namespace tool {
namespace {

const OptionSpec kImagesOutOption = {
    "-o", "OUT", "the image files (required): .png, .bmp or .ppm; %d becomes the page number, %i the image's"};
const OptionSpec kImagesPageOption = {"--page", "N", "the page whose images are written (1 = first; default 1)"};
const OptionSpec kImagesPagesOption = {"--pages", "A-B", "the images of pages A to B"};
const OptionSpec kImagesOptions[] = {kImagesOutOption, kImagesPageOption, kImagesPagesOption, kPasswordOption};

int RunImages(const CommandLine& args);

}  // namespace

extern const Command kImagesCommand = {
    "images",
    "FILE",
    "Writes the images of pages of a PDF file into PNG, BMP or PPM files.",
    "Each image a page draws through an image XObject is written once, composed with its mask,\n"
    "at its own pixel size; inline images are not listed. One line is printed per image: the\n"
    "page, the image's index on the page (from 0), its width x height in pixels and its\n"
    "resolution in dots per inch where the page places it. The format follows OUT's extension.",
    kImagesOptions,
    &RunImages,
};

namespace {

// OUT with %d the page number and %i the image's index.
std::string ImageFileName(const std::string& pattern, int page, int index) {
  std::string out;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '%' && i + 1 < pattern.size() && (pattern[i + 1] == 'd' || pattern[i + 1] == 'i')) {
      out += std::to_string(pattern[i + 1] == 'd' ? page : index);
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

int RunImages(const CommandLine& args) {
  if (args.positional.size() != 1)
    return UsageError(kImagesCommand, args.positional.empty() ? "FILE is missing" : "only one FILE is taken");
  const std::string* out = args.Value(kImagesOutOption.name);
  if (!out || out->empty()) return UsageError(kImagesCommand, "-o OUT is missing");
  const ImageFormat format = FormatOfFileName(*out);
  if (format == ImageFormat::Unknown || format == ImageFormat::Gif)
    return UsageError(kImagesCommand, "OUT must end in .png, .bmp or .ppm");
  int first = 1, last = 1;
  std::string error;
  if (!ReadPageRange(args, kImagesPageOption, kImagesPagesOption, first, last, error))
    return UsageError(kImagesCommand, error);

  Document doc;
  if (int status = doc.Open(args); status != kExitOk) return status;
  const int count = VEXLARION_PageCount2(doc.handle());
  if (count == 0) {
    ReportFailure(doc.path(), "no page can be read");
    return kExitNotLoaded;
  }
  if (last > count)
    return UsageError(kImagesCommand, "there is no page " + std::to_string(last) + " in " + doc.path() +
                                          " (it has " + std::to_string(count) + ")");
  DrawingLayer layer;
  if (!layer.started()) {
    ReportFailure(doc.path(), "the drawing layer cannot be started");
    return kExitNotLoaded;
  }
  VXL_HANDLE h = doc.handle();
  bool ok = true;
  for (int page = first; page <= last; ++page) {
    if (!VEXLARION_SelectPage2(h, page)) {
      ReportFailure(doc.path(), "page " + std::to_string(page) + " cannot be read");
      ok = false;
      continue;
    }
    const int images = VEXLARION_GetImageCount(h);
    for (int i = 0; i < images; ++i) {
      GpBitmap* bitmap = VEXLARION_GetImage(h, i);
      uint32_t width = 0, height = 0;
      if (bitmap) {
        VxlGetImageWidth(bitmap, &width);
        VxlGetImageHeight(bitmap, &height);
      }
      float resX = 0, resY = 0;
      VEXLARION_GetImageResolution(h, i, &resX, &resY);
      std::printf("page %d image %d: %u x %u, %.0f x %.0f dpi\n", page, i, width, height, resX, resY);
      if (!bitmap) continue;
      const std::string name = ImageFileName(*out, page, i);
      if (!WriteImage(bitmap, name, format, error)) {
        ReportFailure(name, error);
        ok = false;
      }
    }
  }
  return ok ? kExitOk : kExitNotLoaded;
}

}  // namespace
}  // namespace tool
