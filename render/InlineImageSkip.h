// Passing over an inline image without decoding it: its dictionary up to ID, then its data up to
// the EI that ends it.
#pragma once

#include "render/uTokenizer.h"

namespace vx {

// The tokenizer stands after "BI". On return the next token is the closing "EI" (or the data has
// ended). For data without a filter the size the dictionary gives is used to find the end.
void SkipInlineImage(TTokenizer& Tokenizer);

}  // namespace vx
