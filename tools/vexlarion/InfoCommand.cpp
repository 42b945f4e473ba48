// vexlarion info: the document's page count, version, encryption, information entries and
// the size and rotation of one page.
#include <cstdio>
#include <string>

#include "Command.h"
#include "Document.h"
#include "Text.h"

namespace tool {
namespace {

const OptionSpec kOptions[] = {kPasswordOption, kPageOption};

void PrintLine(const char* key, const std::string& value) {
  if (value.empty())
    std::printf("%s:\n", key);
  else
    std::printf("%s: %s\n", key, value.c_str());
}

int RunInfo(const CommandLine& args);

}  // namespace

extern const Command kInfoCommand = {
    "info",
    "FILE",
    "Describes a PDF file: its pages, version, encryption, information entries and one page.",
    "Prints one 'Key: value' line each: Pages, Version, Encrypted, Title, Author, Subject,\n"
    "Keywords, Creator, Producer, CreationDate, ModDate, then 'Page N: W x H pt, rotation R'\n"
    "for the selected page: its size in points (the crop box, else the media box) and its\n"
    "/Rotate in degrees. An encrypted file is opened with --password, or with the empty\n"
    "password when none is given. Encrypted is 'yes' while the file is encrypted and no\n"
    "password has been accepted: then the pages and the entries cannot be read yet, only the\n"
    "document lines are printed, and the exit status is 3.",
    kOptions,
    &RunInfo,
};

namespace {

int RunInfo(const CommandLine& args) {
  if (args.positional.size() != 1)
    return UsageError(kInfoCommand, args.positional.empty() ? "FILE is missing" : "only one FILE is taken");
  int page = 1;
  if (const std::string* value = args.Value(kPageOption.name); value && !ParsePageNumber(*value, page))
    return UsageError(kInfoCommand, "--page takes a page number from 1 up, not '" + *value + "'");

  Document doc;
  const int opened = doc.Open(args);
  if (opened != kExitOk && opened != kExitPassword) return opened;
  VXL_HANDLE h = doc.handle();
  const int count = VEXLARION_PageCount2(h);
  if (opened == kExitOk && args.Has(kPageOption.name) && page > count)
    return UsageError(kInfoCommand, "there is no page " + std::to_string(page) + " in " + doc.path() +
                                        " (it has " + std::to_string(count) + ")");

  PrintLine("Pages", std::to_string(count));
  PrintLine("Version", OneLine(doc.Description(0)));
  PrintLine("Encrypted", VEXLARION_HasEncryption2(h) ? "yes" : "no");
  static const char* const kKeys[] = {"Title",   "Author",   "Subject",      "Keywords",
                                      "Creator", "Producer", "CreationDate", "ModDate"};
  static const int kIndexes[] = {2, 1, 3, 4, 5, 6, 7, 8};  // the library's description numbers
  for (int i = 0; i < 8; ++i) PrintLine(kKeys[i], OneLine(doc.Description(kIndexes[i])));
  if (opened != kExitOk) return opened;
  if (count == 0) return kExitOk;

  if (!VEXLARION_SelectPage2(h, page)) {
    std::fflush(stdout);
    ReportFailure(doc.path(), "page " + std::to_string(page) + " cannot be read");
    return kExitNotLoaded;
  }
  std::printf("Page %d: %s x %s pt, rotation %d\n", page, FormatPoints(VEXLARION_PageWidth2(h)).c_str(),
              FormatPoints(VEXLARION_PageHeight2(h)).c_str(), VEXLARION_PageRotation2(h));
  return kExitOk;
}

}  // namespace
}  // namespace tool
