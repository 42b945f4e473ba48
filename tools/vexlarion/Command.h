// The commands of the tool: each lives in a file of its own and is listed in Commands.cpp.
#pragma once

#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tool {

enum ExitCode : int {
  kExitOk = 0,
  kExitNotLoaded = 1,  // the file cannot be loaded (or a page of it cannot be read)
  kExitUsage = 2,
  kExitPassword = 3,  // a password is needed, or the one given is wrong
};

struct OptionSpec {
  std::string_view name;       // "--page"
  std::string_view valueName;  // "N"; empty for a flag
  std::string_view help;
};

// The arguments after the command's name.
struct CommandLine {
  CommandLine() = default;
  // Wipes the option values: one of them may be a password.
  ~CommandLine();
  CommandLine(const CommandLine&) = delete;
  CommandLine& operator=(const CommandLine&) = delete;

  std::vector<std::string> positional;
  std::map<std::string, std::string, std::less<>> values;  // option name -> value ("" for flags)
  bool help = false;

  bool Has(std::string_view option) const { return values.find(option) != values.end(); }
  const std::string* Value(std::string_view option) const;
};

struct Command {
  std::string_view name;
  std::string_view arguments;  // what follows the name in the usage line: "FILE"
  std::string_view summary;    // one line for the list of commands
  std::string_view details;    // what the command prints
  std::span<const OptionSpec> options;
  int (*run)(const CommandLine& args);
};

// The commands, in the order of the help text.
std::span<const Command* const> Commands();

// Options shared by the commands that open a document.
extern const OptionSpec kPasswordOption;
extern const OptionSpec kPageOption;

// A page number of the command line: a positive decimal integer.
bool ParsePageNumber(std::string_view text, int& page);

// Splits argv into the command line of Cmd; false with Error set for a usage error.
bool ParseCommandLine(const Command& cmd, int argc, char** argv, CommandLine& out, std::string& error);
// The --help text of a command.
std::string CommandHelp(const Command& cmd);
// Reports a usage error of a command on stderr; returns kExitUsage.
int UsageError(const Command& cmd, std::string_view message);

}  // namespace tool
