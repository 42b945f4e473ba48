// vexlarion: a command-line host of the library.
#include <cstdio>
#include <exception>
#include <new>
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

int Run(int argc, char** argv) {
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
    return cmd->run(args);
  }
  std::fprintf(stderr, "vexlarion: unknown command '%s'\n\n", argv[1]);
  PrintOverview(stderr);
  return tool::kExitUsage;
}

}  // namespace

// No failure leaves the tool as an abort: out of memory or any other error is one line and
// status 1.
int main(int argc, char** argv) {
  try {
    return Run(argc, argv);
  } catch (const std::bad_alloc&) {
    std::fputs("vexlarion: out of memory\n", stderr);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "vexlarion: %s\n", e.what());
  } catch (...) {
    std::fputs("vexlarion: unexpected error\n", stderr);
  }
  return tool::kExitNotLoaded;
}
