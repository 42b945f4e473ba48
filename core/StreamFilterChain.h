// The decoding of general streams (TPDFStream::Unfilter) and its hook for /Crypt filters.
#pragma once

#include <string_view>

#include "core/uPDFParser.h"

namespace vx {

// Applies a /Crypt filter met in a stream's filter chain to Data, the bytes the filters before
// it produced; Params is its parameter dictionary (nil when none). Returns the bytes handed on.
using TCryptFilterHook = AnsiString (*)(TPDFStream& Stream, std::string_view Data, TPDFDictionary* Params);

// Installs the handler of /Crypt filters for the whole process; nil (the default) passes the
// bytes through unchanged, as the stream data is decrypted before the chain runs.
void SetCryptFilterHook(TCryptFilterHook Hook);

}  // namespace vx
