// modules.cpp: run-time libraries over dlopen (see modules.h).
#include "platform/win32/modules.h"

#include <dlfcn.h>

#include <link.h>

#include <map>
#include <mutex>
#include <string>

#include "platform/win32/path_map.h"

namespace {

// How many LoadLibrary calls of each library are not yet matched by FreeLibrary, so that the
// hooks see the first load and the last free only.
struct Loaded {
    std::recursive_mutex lock;
    std::map<void*, int> counts;
    vt::win32::ModuleAttachHook attached = nullptr;
    vt::win32::ModuleDetachHook detaching = nullptr;
};

Loaded& loaded()
{
    static Loaded l;
    return l;
}

const char* fileNameOf(void* handle)
{
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return "";
    return map->l_name;
}

} // namespace

namespace vt::win32 {

void SetModuleHooks(ModuleAttachHook attached, ModuleDetachHook detaching)
{
    Loaded& l = loaded();
    std::lock_guard<std::recursive_mutex> g(l.lock);
    l.attached = attached;
    l.detaching = detaching;
}

} // namespace vt::win32

HMODULE LoadLibrary(LPCSTR path)
{
    std::string p = path ? path : "";
    std::string mapped;
    bool hasFolder = p.find_first_of("\\/") != std::string::npos || (p.size() > 1 && p[1] == ':');
    if (hasFolder) {
        if (!vt::win32::MapWindowsPath(p, mapped)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
    } else {
        mapped = p;
    }
    void* h = mapped.empty() ? nullptr : dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Loaded& l = loaded();
    std::lock_guard<std::recursive_mutex> g(l.lock);
    if (l.counts[h]++ == 0 && l.attached && !l.attached(static_cast<HMODULE>(h), fileNameOf(h))) {
        l.counts.erase(h);
        dlclose(h);
        SetLastError(ERROR_DLL_INIT_FAILED);
        return nullptr;
    }
    return static_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    void* sym = name ? dlsym(static_cast<void*>(module), name) : nullptr;
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

BOOL FreeLibrary(HMODULE module)
{
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    {
        Loaded& l = loaded();
        std::lock_guard<std::recursive_mutex> g(l.lock);
        auto it = l.counts.find(module);
        if (it != l.counts.end() && --it->second == 0) {
            l.counts.erase(it);
            if (l.detaching)
                l.detaching(module, fileNameOf(module));
        }
    }
    return dlclose(static_cast<void*>(module)) == 0 ? TRUE : FALSE;
}
