// vexlarion meta: the XMP metadata packet of the document.
#include <vexlarion/vxl_platform.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "Command.h"
#include "Document.h"
#include "Text.h"

namespace tool {
namespace {

const OptionSpec kOptions[] = {kPasswordOption};

int RunMeta(const CommandLine& args);

// The library's report of a packet it does not return.
std::u16string& PacketError() {
  static std::u16string message;
  return message;
}

void KeepPacketError(const char16_t*, const char16_t* text, void*) {
  const std::u16string_view t = text ? text : u"";
  if (t.starts_with(u"XMP metadata larger than ")) PacketError() = t;
}

}  // namespace

extern const Command kMetaCommand = {
    "meta",
    "FILE",
    "Prints the XMP metadata packet of a PDF file.",
    "Writes the catalogue's metadata stream as UTF-8 text, followed by a line end; nothing\n"
    "when the file has none; a packet larger than 16 MiB is reported instead (status 1). An\n"
    "encrypted file is opened with --password, or with the empty password when none is given.",
    kOptions,
    &RunMeta,
};

namespace {

int RunMeta(const CommandLine& args) {
  if (args.positional.size() != 1)
    return UsageError(kMetaCommand, args.positional.empty() ? "FILE is missing" : "only one FILE is taken");
  Document doc;
  if (int status = doc.Open(args); status != kExitOk) return status;
  VxlSetMessageHook(&KeepPacketError, nullptr, 1);
  PacketError().clear();
  const std::string packet = Utf16ToUtf8(VEXLARION_GetMetadataW2(doc.handle()));
  if (!PacketError().empty()) {
    ReportFailure(doc.path(), OneLine(Utf16ToUtf8(PacketError())));
    return kExitNotLoaded;
  }
  if (packet.empty()) return kExitOk;
  std::fwrite(packet.data(), 1, packet.size(), stdout);
  if (packet.back() != '\n') std::fputc('\n', stdout);
  return kExitOk;
}

}  // namespace
}  // namespace tool
