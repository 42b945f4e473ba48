// vexlarion search: where a text occurs on pages of a PDF file.
#include <cstdio>
#include <string>

#include "Command.h"
#include "Document.h"
#include "TextPageRange.h"
#include "Text.h"

namespace tool {
namespace {

const OptionSpec kCaseOption = {"--case-sensitive", "", "match upper and lower case exactly"};
const OptionSpec kOptions[] = {kTextPageOption, kTextPagesOption, kCaseOption, kPasswordOption};

int RunSearch(const CommandLine& args);

}  // namespace

extern const Command kSearchCommand = {
    "search",
    "FILE TEXT",
    "Finds a text on pages of a PDF file.",
    "Prints one line 'page N: LEFT TOP WIDTH HEIGHT' per occurrence, the box in points from the\n"
    "top-left corner of the page. TEXT is split into terms at blanks (a part in double quotes\n"
    "is one term): one term is found inside words, several terms as consecutive words on one\n"
    "line. The exit status is 0 when something was found and 1 when nothing was.",
    kOptions,
    &RunSearch,
};

namespace {

int RunSearch(const CommandLine& args) {
  const Command& cmd = kSearchCommand;
  if (args.positional.size() != 2)
    return UsageError(cmd, args.positional.size() < 2 ? "FILE and TEXT are needed" : "only FILE and TEXT are taken");
  std::u16string text;
  if (!Utf8ToUtf16(args.positional[1], text)) return UsageError(cmd, "TEXT must be UTF-8");
  int first = 1, last = 0;
  std::string error;
  if (!ReadTextPageRange(args, first, last, error)) return UsageError(cmd, error);
  const bool caseSensitive = args.Has(kCaseOption.name);

  Document doc;
  if (int rc = doc.Open(args); rc != kExitOk) return rc;
  VXL_HANDLE h = doc.handle();
  last = LastPage(last, VEXLARION_PageCount2(h));
  bool found = false;
  for (int page = first; page <= last; ++page) {
    if (!VEXLARION_SelectPage2(h, page)) break;  // the pages after it are not tried either
    int32_t index = 0;
    float l = 0, t = 0, w = 0, ht = 0;
    while (VEXLARION_FindTextW(h, text.c_str(), caseSensitive, &l, &t, &w, &ht, 1, &index)) {
      found = true;
      std::printf("page %d: %s %s %s %s\n", page, FormatPoints(l).c_str(), FormatPoints(t).c_str(),
                  FormatPoints(w).c_str(), FormatPoints(ht).c_str());
    }
  }
  return found ? kExitOk : 1;
}

}  // namespace
}  // namespace tool
