// Prints the automation member tables as the type-library check reads them:
// "<interface> <member> <kind> <dispid> <slot> <hidden>" a line.
#include <cstdio>
#include <span>

#include "api/intfPdfDocument.h"
#include "api/intfServer.h"
#include "platform/MessageBox.h"

namespace {

void Print(const char* Interface, std::span<const vx::com::TDispMember> Members) {
  for (const vx::com::TDispMember& m : Members) {
    const char* kind = m.Kind == vx::com::TDispKind::Method    ? "method"
                       : m.Kind == vx::com::TDispKind::PropGet ? "propget"
                                                               : "propput";
    std::printf("%s %s %s %d %d %d\n", Interface, vx::platform::Utf16ToUtf8(m.Name).c_str(), kind, m.Id,
                m.VtableSlot, m.Hidden ? 1 : 0);
  }
}

}  // namespace

int main() {
  Print("IPdfDocument", vx::PdfDocumentMembers());
  Print("IServer", vx::ServerMembers());
  return 0;
}
