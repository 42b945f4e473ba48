// The PDF object model, the document that makes and owns the objects, and the object parser.
#pragma once

#include <cstdint>
#include <string_view>

#include "core/PDFDocument.h"
#include "core/PDFObjects.h"
#include "core/uGlobals.h"

namespace vx {

// A number as written into PDF text: up to 15 significant digits, '.' whatever the locale,
// no exponent (612 -> "612", 0.1f -> "0.100000001490116").
AnsiString FormatPDFNumber(float Value);

// Length of Text up to and including the "obj" of an object header "N G obj", with ObjNum and
// GenNum set; 0 when Text holds no header.
int32_t ParseObjectHeader(std::string_view Text, int32_t& ObjNum, int32_t& GenNum);

// For Data, the text of an indirect object after its header, whose dictionary Dict was parsed
// from it: the 1-based index Start of the first stream byte and the byte count Len. Reports an
// alert when it has to fall back to scanning for the keywords. True when a stream was found.
bool CheckStreamData(TPDFDictionary* Dict, std::string_view Data, int64_t& Start, int64_t& Len);

}  // namespace vx
