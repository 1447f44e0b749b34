// AfxExtensionModule.h: extension libraries. A library that shares the program's framework
// (rather than keeping a module state of its own) describes itself by one record, initialised
// in its DllMain when it is attached and ended when it is detached; while attached it is listed
// as an extension library of the process by a CDynLinkLibrary object made over the record.
//
//     static AFX_EXTENSION_MODULE module;
//     attach:  if (!AfxInitExtensionModule(module, instance)) return FALSE;
//              new CDynLinkLibrary(module);
//     detach:  AfxTermExtensionModule(module);
//
// Error contract: AfxInitExtensionModule answers FALSE for a null module handle and leaves
// the record untouched; a record already initialised for the same handle answers TRUE and
// changes nothing. AfxTermExtensionModule of a record that is not initialised does nothing.
#pragma once

#include <vector>

#include "platform/win32/types.h"

struct AFX_EXTENSION_MODULE {
    BOOL bInitialized = FALSE;
    HMODULE hModule = nullptr;
    HMODULE hResource = nullptr; // where the library's resources are looked for: the library
};

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE instance);
// Deletes every CDynLinkLibrary of the record, then marks it not initialised.
void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module);

// One extension library listed in the process; it removes itself from the list when deleted.
class CDynLinkLibrary {
public:
    explicit CDynLinkLibrary(AFX_EXTENSION_MODULE& module);
    virtual ~CDynLinkLibrary();
    CDynLinkLibrary(const CDynLinkLibrary&) = delete;
    CDynLinkLibrary& operator=(const CDynLinkLibrary&) = delete;

    HMODULE m_hModule;
    HMODULE m_hResource;
    AFX_EXTENSION_MODULE* m_pModule;
};

namespace vt::mfc {
// The extension libraries listed now, oldest first.
std::vector<CDynLinkLibrary*> ExtensionLibraries();
} // namespace vt::mfc
