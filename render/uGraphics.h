// The graphics state of the content interpreter, the pattern record it carries, and the stack of
// saved states behind `q` and `Q`.
#pragma once

#include "render/GraphicsConfiguration.h"
#include "render/GraphicsConfigurationStack.h"
