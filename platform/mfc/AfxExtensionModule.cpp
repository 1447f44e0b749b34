// AfxExtensionModule.cpp: the process's list of extension libraries (see AfxExtensionModule.h).
#include "platform/mfc/AfxExtensionModule.h"

#include <algorithm>
#include <mutex>

namespace {

// Keeps one mutex-guarded list of extension libraries: constructing a CDynLinkLibrary over a
// record adds it, destroying it takes it out, and ending the record deletes those still listed for
// it.
struct Libraries {
    std::mutex lock;
    std::vector<CDynLinkLibrary*> list;
};

Libraries& libraries()
{
    static Libraries l;
    return l;
}

} // namespace

BOOL AfxInitExtensionModule(AFX_EXTENSION_MODULE& module, HMODULE instance)
{
    if (!instance)
        return FALSE;
    // A different handle goes on and overwrites the record, while CDynLinkLibrary objects already
    // made keep the handles they copied.
    if (module.bInitialized && module.hModule == instance)
        return TRUE;
    module.hModule = instance;
    module.hResource = instance;
    module.bInitialized = TRUE;
    return TRUE;
}

void AfxTermExtensionModule(AFX_EXTENSION_MODULE& module)
{
    if (!module.bInitialized)
        return;
    std::vector<CDynLinkLibrary*> owned;
    {
        Libraries& l = libraries();
        std::lock_guard<std::mutex> g(l.lock);
        for (CDynLinkLibrary* d : l.list)
            if (d->m_pModule == &module)
                owned.push_back(d);
    }
    // Deleted only once the lock is released: each destructor takes the same non-recursive mutex
    // and erases from the list walked above. Objects still listed here must have been made with
    // new.
    for (CDynLinkLibrary* d : owned)
        delete d;
    module.bInitialized = FALSE;
}

CDynLinkLibrary::CDynLinkLibrary(AFX_EXTENSION_MODULE& module)
    : m_hModule(module.hModule), m_hResource(module.hResource), m_pModule(&module)
{
    Libraries& l = libraries();
    std::lock_guard<std::mutex> g(l.lock);
    l.list.push_back(this);
}

CDynLinkLibrary::~CDynLinkLibrary()
{
    Libraries& l = libraries();
    std::lock_guard<std::mutex> g(l.lock);
    l.list.erase(std::remove(l.list.begin(), l.list.end(), this), l.list.end());
}

namespace vt::mfc {

std::vector<CDynLinkLibrary*> ExtensionLibraries()
{
    Libraries& l = libraries();
    std::lock_guard<std::mutex> g(l.lock);
    // Copied under the lock, so the caller can walk it freely, but a pointer in it dangles once
    // its object is deleted.
    return l.list;
}

} // namespace vt::mfc
