// TessaplanModuleResources.h: the resources compiled into the plug-in module itself (the
// entity context menu 28), as a resource module loaded on first use.
#pragma once

#include "platform/win32/types.h"

// The module's resources; null only when its script cannot be read.
HINSTANCE TessaplanModuleResources();
// Frees them (a later call of TessaplanModuleResources loads them again).
void FreeTessaplanModuleResources();
