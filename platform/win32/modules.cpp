// modules.cpp: run-time libraries over dlopen (see modules.h).
#include "platform/win32/modules.h"

#include <dlfcn.h>

#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <mutex>
#include <set>
#include <string>

#include "platform/win32/path_map.h"
#include "platform/win32/resources.h"

namespace {

// How many LoadLibrary calls of each library are not yet matched by FreeLibrary, so that the
// hooks see the first load and the last free only.
struct Loaded {
    // Recursive because the hooks and DllMain run while it is held, and a LoadLibrary or
    // FreeLibrary call they make on the same thread takes it again.
    std::recursive_mutex lock;
    // Keyed by the dlopen handle, which is the same for repeated loads of one library. LoadLibrary
    // adds an entry and the last FreeLibrary removes it.
    std::map<void*, int> counts;
    vt::win32::ModuleAttachHook attached = nullptr;
    vt::win32::ModuleDetachHook detaching = nullptr;
    // Kept apart from the counts because FreeLibrary must hand these modules to FreeResourceModule
    // and not to dlclose.
    std::set<void*> dataFiles; // resource-only modules of LoadLibraryEx
};

Loaded& loaded()
{
    // Built on the first call, so code that loads a library during static initialization already
    // finds it ready.
    static Loaded l;
    return l;
}

// The loader owns the returned text, so use or copy it before the library is closed. A handle
// without a link-map name gives "" and not null.
const char* fileNameOf(void* handle)
{
    struct link_map* map = nullptr;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name)
        return "";
    return map->l_name;
}

// Tells the library's exported DllMain, when it has one; true when it has none.
bool tellDllMain(void* handle, DWORD reason)
{
    void* sym = dlsym(handle, "DllMain");
    if (!sym) return true;
    DllMainProc proc = reinterpret_cast<DllMainProc>(sym);
    return proc(static_cast<HMODULE>(handle), reason, nullptr) != FALSE;
}

std::string lowered(std::string s)
{
    // Folds ASCII letters only, whatever the locale; other bytes stay as they are.
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

std::string baseName(const std::string& path)
{
    // Both separators count, since callers pass Windows names as well as the loader's POSIX paths:
    // "C:\app\Foo.dll" gives "Foo.dll".
    size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// True when the library file answers to the name (both lower case, folder removed).
bool answersTo(const std::string& file, const std::string& name)
{
    if (file == name) return true;
    // For "libdraw.so.2" the prefix goes first, then everything from the last ".so" on, which
    // leaves "draw"; so "draw", "draw.arx" and "draw.dll" all match.
    std::string stem = file;
    if (stem.size() > 3 && stem.compare(0, 3, "lib") == 0) stem = stem.substr(3);
    size_t so = stem.rfind(".so");
    if (so != std::string::npos) stem = stem.substr(0, so);
    return name == stem || name == stem + ".arx" || name == stem + ".dll";
}

} // namespace

namespace vt::win32 {

void SetModuleHooks(ModuleAttachHook attached, ModuleDetachHook detaching)
{
    // Libraries loaded before this call are not reported to the new attach hook; their last free
    // does reach the new detach hook.
    Loaded& l = loaded();
    std::lock_guard<std::recursive_mutex> g(l.lock);
    l.attached = attached;
    l.detaching = detaching;
}

bool ModuleSpanOf(const void* address, ModuleSpan& span)
{
    Dl_info info{};
    if (!address || !dladdr(address, &info) || !info.dli_fbase)
        return false;
    // Carries the wanted base into the dl_iterate_phdr callback and the span back out. An end
    // still at 0 afterwards means that no object matched.
    struct Search {
        const void* base;
        uintptr_t begin = UINTPTR_MAX;
        uintptr_t end = 0;
    } search{info.dli_fbase};
    dl_iterate_phdr(
        [](dl_phdr_info* object, size_t, void* data) {
            auto* s = static_cast<Search*>(data);
            uintptr_t begin = UINTPTR_MAX, end = 0;
            for (int i = 0; i < object->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = object->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD)
                    continue;
                begin = std::min<uintptr_t>(begin, object->dlpi_addr + ph.p_vaddr);
                // Memory size, not file size, so zero-filled data counts too. Loaded at 0x10000
                // with segments at 0 (size 0x1000) and 0x2000 (size 0x500), an object spans
                // 0x10000 to 0x12500.
                end = std::max<uintptr_t>(end, object->dlpi_addr + ph.p_vaddr + ph.p_memsz);
            }
            // The object whose first segment starts at the base the loader named.
            if (begin != reinterpret_cast<uintptr_t>(s->base))
                return 0;
            s->begin = begin;
            s->end = end;
            // A nonzero answer ends the walk over the loaded objects.
            return 1;
        },
        &search);
    const auto at = reinterpret_cast<uintptr_t>(address);
    if (search.end == 0 || at < search.begin || at >= search.end)
        return false;
    span.begin = reinterpret_cast<const void*>(search.begin);
    span.end = reinterpret_cast<const void*>(search.end);
    return true;
}

} // namespace vt::win32

HMODULE LoadLibrary(LPCSTR path)
{
    std::string p = path ? path : "";
    std::string mapped;
    // "C:draw.dll" has no slash but still names a drive, so the colon in second place also sends
    // it through the path mapping.
    bool hasFolder = p.find_first_of("\\/") != std::string::npos || (p.size() > 1 && p[1] == ':');
    if (hasFolder) {
        if (!vt::win32::MapWindowsPath(p, mapped)) {
            SetLastError(ERROR_MOD_NOT_FOUND);
            return nullptr;
        }
    } else {
        mapped = p;
    }
    // RTLD_NOW makes an unresolved symbol fail here and not at a later call. An empty path is kept
    // from dlopen, which could take it for the program itself.
    void* h = mapped.empty() ? nullptr : dlopen(mapped.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!h) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Loaded& l = loaded();
    std::lock_guard<std::recursive_mutex> g(l.lock);
    // The count is raised before the hook and DllMain run, so a nested load of the same library
    // from inside them does not attach it a second time.
    if (l.counts[h]++ == 0) {
        bool hooked = !l.attached || l.attached(static_cast<HMODULE>(h), fileNameOf(h));
        if (hooked && !tellDllMain(h, DLL_PROCESS_ATTACH)) {
            // The attach hook has already accepted the library at this point, so a refusal by
            // DllMain is balanced with the detach hook. A refusal by the hook itself calls
            // neither.
            if (l.detaching) l.detaching(static_cast<HMODULE>(h), fileNameOf(h));
            hooked = false;
        }
        if (!hooked) {
            // The entry goes before the close, so that a later load which gets the same handle
            // value counts from zero again.
            l.counts.erase(h);
            dlclose(h);
            SetLastError(ERROR_DLL_INIT_FAILED);
            return nullptr;
        }
    }
    return static_cast<HMODULE>(h);
}

FARPROC GetProcAddress(HMODULE module, LPCSTR name)
{
    if (!module) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // A symbol whose value is null cannot be told from a missing one here; both end as
    // ERROR_PROC_NOT_FOUND.
    void* sym = name ? dlsym(static_cast<void*>(module), name) : nullptr;
    if (!sym) {
        SetLastError(ERROR_PROC_NOT_FOUND);
        return nullptr;
    }
    return reinterpret_cast<FARPROC>(sym);
}

HMODULE LoadLibraryEx(LPCSTR path, HANDLE file, DWORD flags)
{
    (void)file;
    if (!(flags & LOAD_LIBRARY_AS_DATAFILE))
        return LoadLibrary(path);
    HINSTANCE module = path && *path ? LoadResourceModule(path) : nullptr;
    if (!module) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return nullptr;
    }
    Loaded& l = loaded();
    std::lock_guard<std::recursive_mutex> g(l.lock);
    l.dataFiles.insert(module);
    return module;
}

DWORD GetModuleFileName(HMODULE module, LPSTR buffer, DWORD size)
{
    std::string posix;
    if (!module) {
        char self[4096];
        // readlink writes no terminating zero, so the text is built from the returned length.
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        if (n > 0) posix.assign(self, static_cast<size_t>(n));
    } else {
        Loaded& l = loaded();
        std::lock_guard<std::recursive_mutex> g(l.lock);
        // Only counted handles reach dlinfo. Others, resource-only modules among them, leave the
        // path empty and end in the error below.
        if (l.counts.count(module)) posix = fileNameOf(module);
    }
    if (posix.empty() || !buffer || size == 0) {
        SetLastError(ERROR_MOD_NOT_FOUND);
        return 0;
    }
    std::string windows = vt::win32::PosixToWindowsPath(posix);
    // One byte is kept for the zero: with size 8, a path of 20 bytes is cut to 7 and 7 is
    // returned.
    size_t n = std::min<size_t>(windows.size(), size - 1);
    std::memcpy(buffer, windows.data(), n);
    buffer[n] = '\0';
    return static_cast<DWORD>(n);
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
        if (l.dataFiles.erase(module))
            return FreeResourceModule(module);
    }
    {
        Loaded& l = loaded();
        std::lock_guard<std::recursive_mutex> g(l.lock);
        auto it = l.counts.find(module);
        // Earlier frees only lower the count. The dlclose at the end still runs for each of them,
        // because each LoadLibrary made its own dlopen.
        if (it != l.counts.end() && --it->second == 0) {
            // Erased before the callbacks, so a nested call may change the map freely, and
            // GetModuleHandle no longer finds the library while it detaches.
            l.counts.erase(it);
            tellDllMain(module, DLL_PROCESS_DETACH);
            if (l.detaching)
                l.detaching(module, fileNameOf(module));
        }
    }
    return dlclose(static_cast<void*>(module)) == 0 ? TRUE : FALSE;
}

HMODULE GetModuleHandle(LPCSTR name)
{
    if (!name) {
        void* self = dlopen(nullptr, RTLD_NOW);
        if (self) dlclose(self); // the program stays loaded; only the handle is wanted
        return static_cast<HMODULE>(self);
    }
    std::string wanted = lowered(baseName(name));
    Loaded& l = loaded();
    std::lock_guard<std::recursive_mutex> g(l.lock);
    // Walks in handle order, not load order, so between two libraries that answer to the same name
    // the lower handle wins.
    for (const auto& entry : l.counts) {
        if (answersTo(lowered(baseName(fileNameOf(entry.first))), wanted))
            return static_cast<HMODULE>(entry.first);
    }
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
}
