// vexlarion meta: the XMP metadata packet of the document.
#include <cstdio>
#include <string>

#include "Command.h"
#include "Document.h"
#include "Text.h"

namespace tool {
namespace {

const OptionSpec kOptions[] = {kPasswordOption};

int RunMeta(const CommandLine& args);

}  // namespace

extern const Command kMetaCommand = {
    "meta",
    "FILE",
    "Prints the XMP metadata packet of a PDF file.",
    "Writes the catalogue's metadata stream as UTF-8 text, followed by a line end; nothing\n"
    "when the file has none. An encrypted file is opened with --password, or with the empty\n"
    "password when none is given.",
    kOptions,
    &RunMeta,
};

namespace {

int RunMeta(const CommandLine& args) {
  if (args.positional.size() != 1)
    return UsageError(kMetaCommand, args.positional.empty() ? "FILE is missing" : "only one FILE is taken");
  Document doc;
  if (int status = doc.Open(args); status != kExitOk) return status;
  const std::string packet = Utf16ToUtf8(VEXLARION_GetMetadataW2(doc.handle()));
  if (packet.empty()) return kExitOk;
  std::fwrite(packet.data(), 1, packet.size(), stdout);
  if (packet.back() != '\n') std::fputc('\n', stdout);
  return kExitOk;
}

}  // namespace
}  // namespace tool
