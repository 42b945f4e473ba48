// The page selection of the text commands: --page N or --pages A-B, all pages by default.
#pragma once

#include <string>

#include "PageRange.h"

namespace tool {

extern const OptionSpec kTextPageOption;
extern const OptionSpec kTextPagesOption;

// First and last page; Last 0 means up to the document's last page. False with Error set.
bool ReadTextPageRange(const CommandLine& args, int& first, int& last, std::string& error);

// The last page of the range for a document of PageCount pages.
inline int LastPage(int last, int pageCount) { return last == 0 || last > pageCount ? pageCount : last; }

}  // namespace tool
