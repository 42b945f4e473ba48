// Option parsing and help texts shared by the commands.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "Command.h"

namespace tool {

const OptionSpec kPasswordOption = {"--password", "PW", "the user or owner password of an encrypted file"};
const OptionSpec kPageOption = {"--page", "N", "the page to describe (1 = first; default 1)"};

CommandLine::~CommandLine() {
  for (auto& [name, value] : values) explicit_bzero(value.data(), value.size());
}

const std::string* CommandLine::Value(std::string_view option) const {
  auto it = values.find(option);
  return it == values.end() ? nullptr : &it->second;
}

bool ParsePageNumber(std::string_view text, int& page) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), page);
  return ec == std::errc() && end == text.data() + text.size() && page >= 1;
}

bool ParseCommandLine(const Command& cmd, int argc, char** argv, CommandLine& out, std::string& error) {
  bool optionsEnded = false;
  for (int i = 0; i < argc; ++i) {
    const std::string_view arg = argv[i];
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      out.positional.emplace_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    if (arg == "--help" || arg == "-h") {
      out.help = true;
      continue;
    }
    const size_t eq = arg.find('=');
    const std::string_view name = arg.substr(0, eq);
    const OptionSpec* known = nullptr;
    for (const OptionSpec& o : cmd.options)
      if (o.name == name) known = &o;
    if (!known) {
      error = "unknown option " + std::string(name);
      return false;
    }
    if (out.Has(name)) {
      error = std::string(name) + " is given twice";
      return false;
    }
    if (known->valueName.empty()) {
      if (eq != std::string_view::npos) {
        error = std::string(name) + " takes no value";
        return false;
      }
      out.values.emplace(std::string(name), std::string());
    } else if (eq != std::string_view::npos) {
      out.values.emplace(std::string(name), std::string(arg.substr(eq + 1)));
    } else if (i + 1 < argc) {
      out.values.emplace(std::string(name), std::string(argv[++i]));
    } else {
      error = std::string(name) + " needs a value (" + std::string(known->valueName) + ")";
      return false;
    }
  }
  return true;
}

std::string CommandHelp(const Command& cmd) {
  std::string text = "Usage: vexlarion " + std::string(cmd.name) + " " + std::string(cmd.arguments);
  for (const OptionSpec& o : cmd.options) {
    text += " [" + std::string(o.name);
    if (!o.valueName.empty()) text += " " + std::string(o.valueName);
    text += "]";
  }
  text += "\n\n" + std::string(cmd.summary) + "\n\n" + std::string(cmd.details) + "\n\nOptions:\n";
  for (const OptionSpec& o : cmd.options) {
    std::string left = "  " + std::string(o.name);
    if (!o.valueName.empty()) left += " " + std::string(o.valueName);
    left.resize(std::max<size_t>(left.size() + 2, 18), ' ');
    text += left + std::string(o.help) + "\n";
  }
  text +=
      "  --help          this text\n\n"
      "Exit status: 0 success, 1 the file cannot be loaded, 2 usage error, 3 a password is\n"
      "needed or wrong.\n";
  return text;
}

int UsageError(const Command& cmd, std::string_view message) {
  std::fprintf(stderr, "vexlarion %.*s: %.*s\nTry 'vexlarion %.*s --help'.\n", int(cmd.name.size()),
               cmd.name.data(), int(message.size()), message.data(), int(cmd.name.size()), cmd.name.data());
  return kExitUsage;
}

}  // namespace tool
