// The list of commands: one file per command, one line here.
#include "Command.h"

namespace tool {

extern const Command kInfoCommand;
extern const Command kMetaCommand;

std::span<const Command* const> Commands() {
  static const Command* const kCommands[] = {&kInfoCommand, &kMetaCommand};
  return kCommands;
}

}  // namespace tool
