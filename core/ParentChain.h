// Lookups up a dictionary's /Parent chain, as page attributes are inherited.
#pragma once

#include <functional>

#include "core/uGlobals.h"

namespace vx {

class TPDFObject;
class TPDFDictionary;

// The first value of Key (references followed) that Accept takes, in Dict and then up its
// /Parent chain; nil when the chain ends or comes back to a dictionary already visited.
TPDFObject* FindInParentChain(TPDFDictionary* Dict, const AnsiString& Key,
                              const std::function<bool(TPDFObject*)>& Accept);

}  // namespace vx
