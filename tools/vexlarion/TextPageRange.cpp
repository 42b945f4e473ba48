// The page selection of the text commands.
#include "TextPageRange.h"

namespace tool {

const OptionSpec kTextPageOption = {"--page", "N", "only page N (1 = first)"};
const OptionSpec kTextPagesOption = {"--pages", "A-B", "pages A to B (default: every page)"};

bool ReadTextPageRange(const CommandLine& args, int& first, int& last, std::string& error) {
  if (!ReadPageRange(args, kTextPageOption, kTextPagesOption, first, last, error)) return false;
  if (!args.Value(kTextPageOption.name) && !args.Value(kTextPagesOption.name)) last = 0;
  return true;
}

}  // namespace tool
