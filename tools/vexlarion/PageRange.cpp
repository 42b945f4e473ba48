#include "PageRange.h"

#include <vexlarion/vexlarion.h>

namespace tool {

bool ReadPageRange(const CommandLine& args, const OptionSpec& Page, const OptionSpec& Pages, int& first, int& last,
                   std::string& error) {
  const std::string* page = args.Value(Page.name);
  const std::string* pages = args.Value(Pages.name);
  first = last = 1;
  if (page && pages) {
    error = std::string(Page.name) + " and " + std::string(Pages.name) + " exclude each other";
    return false;
  }
  if (page && !ParsePageNumber(*page, first)) {
    error = std::string(Page.name) + " takes a page number from 1 up, not '" + *page + "'";
    return false;
  }
  last = first;
  if (pages) {
    const size_t dash = pages->find('-');
    if (dash == std::string::npos || !ParsePageNumber(std::string_view(*pages).substr(0, dash), first) ||
        !ParsePageNumber(std::string_view(*pages).substr(dash + 1), last) || last < first) {
      error = std::string(Pages.name) + " takes A-B with 1 <= A <= B, not '" + *pages + "'";
      return false;
    }
  }
  return true;
}

DrawingLayer::DrawingLayer() : started_(VEXLARION_StartupGdip() != 0) {}

DrawingLayer::~DrawingLayer() {
  if (started_) VEXLARION_ShutdownGdip();
}

}  // namespace tool
