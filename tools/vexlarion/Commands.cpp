// The list of commands: one file per command, one line here.
#include "Command.h"

namespace tool {

extern const Command kInfoCommand;
extern const Command kMetaCommand;
extern const Command kRenderCommand;
extern const Command kImagesCommand;
extern const Command kSearchCommand;
extern const Command kTextCommand;

std::span<const Command* const> Commands() {
  static const Command* const kCommands[] = {&kInfoCommand, &kMetaCommand, &kRenderCommand, &kImagesCommand,
                                             &kSearchCommand, &kTextCommand};
  return kCommands;
}

}  // namespace tool
