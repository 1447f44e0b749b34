// modules.cpp: run-time libraries over dlopen (see modules.h).
#include "platform/win32/modules.h"

#include <dlfcn.h>

#include <string>

#include "platform/win32/path_map.h"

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
    return dlclose(static_cast<void*>(module)) == 0 ? TRUE : FALSE;
}
