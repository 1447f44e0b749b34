// CQrvResourceGuard.h: makes the plug-in's resource module the current resource handle for a
// scope, so that dialogs and strings are loaded from it; and where that module is kept.
#pragma once

#include "platform/win32/types.h"

// The plug-in's resource module (dialog templates and strings), or null when none is loaded.
HINSTANCE GetResourceModule();
// Set by the CAD layer when it loads the module (null forgets it).
void SetResourceModule(HINSTANCE module);

class CQrvResourceGuard {
public:
    // With a module: remembers the current resource handle and installs the module; a null
    // module changes nothing.
    explicit CQrvResourceGuard(HINSTANCE module);
    // Puts the remembered handle back when both handles are non-null.
    ~CQrvResourceGuard();
    CQrvResourceGuard(const CQrvResourceGuard&) = delete;
    CQrvResourceGuard& operator=(const CQrvResourceGuard&) = delete;

private:
    HINSTANCE m_previous = nullptr;
    HINSTANCE m_module = nullptr;
};
