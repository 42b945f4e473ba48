// Colour spaces: the manager that parses them and the colour objects of Lab, Separation, DeviceN,
// Indexed and pattern spaces, and the conversion of colour values to colours.
#pragma once

#include "render/ColorComponents.h"
#include "render/ColorSpaceManager.h"
#include "render/DeviceNColor.h"
#include "render/GenericColorSpace.h"
#include "render/IndexedColor.h"
#include "render/LabColor.h"
#include "render/PatternColor.h"
#include "render/SeparationColor.h"
