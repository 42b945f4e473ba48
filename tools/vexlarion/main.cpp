// vexlarion: a command-line host of the library.
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "Command.h"

namespace {

void PrintOverview(FILE* out) {
  std::fprintf(out, "Usage: vexlarion COMMAND [ARGUMENTS]\n\nCommands:\n");
  for (const tool::Command* cmd : tool::Commands())
    std::fprintf(out, "  %-8.*s %.*s\n", int(cmd->name.size()), cmd->name.data(), int(cmd->summary.size()),
                 cmd->summary.data());
  std::fprintf(out, "\n'vexlarion COMMAND --help' describes a command.\n");
}

// Clears the buffers that held a password once the command is done with them.
void WipePassword(tool::CommandLine& args) {
  auto it = args.values.find(tool::kPasswordOption.name);
  if (it != args.values.end() && !it->second.empty()) explicit_bzero(it->second.data(), it->second.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    PrintOverview(stderr);
    return tool::kExitUsage;
  }
  const std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    PrintOverview(stdout);
    return tool::kExitOk;
  }
  for (const tool::Command* cmd : tool::Commands()) {
    if (cmd->name != name) continue;
    tool::CommandLine args;
    std::string error;
    if (!tool::ParseCommandLine(*cmd, argc - 2, argv + 2, args, error)) return tool::UsageError(*cmd, error);
    if (args.help) {
      std::fputs(tool::CommandHelp(*cmd).c_str(), stdout);
      return tool::kExitOk;
    }
    const int status = cmd->run(args);
    WipePassword(args);
    return status;
  }
  std::fprintf(stderr, "vexlarion: unknown command '%s'\n\n", argv[1]);
  PrintOverview(stderr);
  return tool::kExitUsage;
}
