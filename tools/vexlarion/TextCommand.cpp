// vexlarion text: the text of pages as UTF-8, as words, words with positions, or with fonts.
#include <charconv>
#include <cstdio>
#include <string>

#include "Command.h"
#include "Document.h"
#include "TextPageRange.h"
#include "Text.h"

namespace tool {
namespace {

const OptionSpec kFormatOption = {"--format", "F", "words (default), positions or fonts"};
const OptionSpec kDelimiterOption = {"--delimiter", "D", "the field separator of positions and fonts (default |||)"};
const OptionSpec kAreaOption = {"--area", "L,T,W,H", "only the words inside this rectangle (points, y downward)"};
const OptionSpec kOptions[] = {kTextPageOption, kTextPagesOption, kFormatOption, kDelimiterOption, kAreaOption,
                               kPasswordOption};

int RunText(const CommandLine& args);

}  // namespace

extern const Command kTextCommand = {
    "text",
    "FILE",
    "Prints the text of pages of a PDF file.",
    "Prints each page's words as UTF-8: in the words format a blank between the words of a line\n"
    "and a line end between lines, a word that a hyphen breaks at a line end joined again\n"
    "without it; in the positions format one line per word with the x and y\n"
    "of its four corners (points from the top-left corner of the page), each followed by the\n"
    "delimiter, then the word; the fonts format starts each line with the font name and size.\n"
    "With --area only the words wholly inside the rectangle are printed, as words. With several\n"
    "pages, each page after the first follows a form-feed line. An encrypted file is opened\n"
    "with --password, or with the empty password when none is given.",
    kOptions,
    &RunText,
};

namespace {

bool ParseArea(const std::string& text, float (&area)[4]) {
  const char* p = text.data();
  const char* end = p + text.size();
  for (int i = 0; i < 4; ++i) {
    auto [next, ec] = std::from_chars(p, end, area[i]);
    if (ec != std::errc()) return false;
    p = next;
    if (i < 3) {
      if (p == end || *p != ',') return false;
      ++p;
    }
  }
  return p == end;
}

// CR LF as LF.
std::string WithLineFeeds(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) out.push_back(text[i]);
  return out;
}

bool WordByte(unsigned char c, bool Lead) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  // A UTF-8 letter ends in a continuation byte and starts with a lead byte.
  return Lead ? c >= 0xC0 : c >= 0x80;
}

// A word broken by a hyphen at the end of a line is joined again, without the hyphen, as
// pdftotext does.
std::string JoinHyphenated(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '-' && i > 0 && i + 2 < text.size() && text[i + 1] == '\n' &&
        WordByte(uint8_t(text[i - 1]), false) && WordByte(uint8_t(text[i + 2]), true)) {
      ++i;
      continue;
    }
    out.push_back(text[i]);
  }
  return out;
}

int RunText(const CommandLine& args) {
  const Command& cmd = kTextCommand;
  if (args.positional.size() != 1) return UsageError(cmd, args.positional.empty() ? "FILE is missing" : "only one FILE is taken");
  int first = 1, last = 0;
  std::string error;
  if (!ReadTextPageRange(args, first, last, error)) return UsageError(cmd, error);
  int format = 0;
  if (const std::string* f = args.Value(kFormatOption.name)) {
    if (*f == "words") format = 0;
    else if (*f == "positions") format = 1;
    else if (*f == "fonts") format = 2;
    else return UsageError(cmd, "--format takes words, positions or fonts, not '" + *f + "'");
  }
  float area[4] = {-1, -1, -1, -1};
  const std::string* areaText = args.Value(kAreaOption.name);
  if (areaText && !ParseArea(*areaText, area))
    return UsageError(cmd, "--area takes LEFT,TOP,WIDTH,HEIGHT in points, not '" + *areaText + "'");
  std::u16string delimiter = u"|||";
  if (const std::string* d = args.Value(kDelimiterOption.name); d && !Utf8ToUtf16(*d, delimiter))
    return UsageError(cmd, "--delimiter must be UTF-8");

  Document doc;
  if (int rc = doc.Open(args); rc != kExitOk) return rc;
  VXL_HANDLE h = doc.handle();
  VEXLARION_SetExtraTextExtractionEx2(h, format);
  VEXLARION_SetFieldDelimiterW2(h, delimiter.c_str());
  const int count = VEXLARION_PageCount2(h);
  last = LastPage(last, count);
  int status = kExitOk;
  for (int page = first; page <= last; ++page) {
    if (!VEXLARION_SelectPage2(h, page)) {
      // A page tree that claims more pages than it holds: the pages after it are not tried.
      ReportFailure(doc.path(), "page " + std::to_string(page) + " cannot be read");
      status = kExitNotLoaded;
      break;
    }
    const char16_t* text = areaText ? VEXLARION_GetTextAreaW(h, area[0], area[1], area[2], area[3])
                                    : VEXLARION_GetTextW2(h);
    // Each page is written as it is made: only one page's text is held at a time.
    if (page > first) std::fputs("\f\n", stdout);
    std::string page_text = WithLineFeeds(Utf16ToUtf8(text));
    if (format == 0 && !areaText) page_text = JoinHyphenated(std::move(page_text));
    if (!page_text.empty() && page_text.back() != '\n') page_text.push_back('\n');
    std::fwrite(page_text.data(), 1, page_text.size(), stdout);
  }
  if (first > count && count > 0) {
    ReportFailure(doc.path(), "page " + std::to_string(first) + " cannot be read");
    status = kExitNotLoaded;
  }
  return status;
}

}  // namespace
}  // namespace tool
