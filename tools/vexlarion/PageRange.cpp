// The page selection of the text commands.
#include "PageRange.h"

namespace tool {

const OptionSpec kTextPageOption = {"--page", "N", "only page N (1 = first)"};
const OptionSpec kTextPagesOption = {"--pages", "A-B", "pages A to B (default: every page)"};

bool ReadPageRange(const CommandLine& args, int& first, int& last, std::string& error) {
  first = 1;
  last = 0;
  const std::string* page = args.Value(kTextPageOption.name);
  const std::string* pages = args.Value(kTextPagesOption.name);
  if (page && pages) {
    error = "--page and --pages exclude each other";
    return false;
  }
  if (page) {
    if (!ParsePageNumber(*page, first)) {
      error = "--page takes a page number from 1 up, not '" + *page + "'";
      return false;
    }
    last = first;
  }
  if (pages) {
    const size_t dash = pages->find('-');
    if (dash == std::string::npos || !ParsePageNumber(std::string_view(*pages).substr(0, dash), first) ||
        !ParsePageNumber(std::string_view(*pages).substr(dash + 1), last) || last < first) {
      error = "--pages takes A-B with 1 <= A <= B, not '" + *pages + "'";
      return false;
    }
  }
  return true;
}

}  // namespace tool
