// resources.cpp: resource modules loaded from resource scripts; LoadString and the current module.
#include "platform/win32/resources.h"

#include "platform/win32/error.h"
#include "platform/win32/icon_impl.h"
#include "platform/win32/path_map.h"
#include "platform/win32/resource_script.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <fstream>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>

namespace {

// Keeps the loaded resource modules and answers lookups in them by id or name. A load reads the
// script text, parses it into a Module and enters that in a shared set; the Module's address is
// the handle callers get. Lookups go through Find under g_mutex and copy their result out, so it
// stays usable after the module is freed. A null handle stands for the current module, which must
// be set first, since loading does not select it. FreeResourceModule ends a module's life. The
// rest turns dialog units into pixels and fills numbered markers.
struct Module {
    std::string name;
    std::string folder; // POSIX folder of the script, "" when it came from memory
    vt::win32::ResourceScript script;
};

std::mutex g_mutex;
// Owns the modules by raw pointer: an entry is added by a load and deleted by FreeResourceModule.
// Guarded by g_mutex.
std::set<Module*> g_modules;
// Atomic because the Afx calls read and write it without taking g_mutex.
std::atomic<HINSTANCE> g_current{nullptr};

bool ReadWholeFile(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
}

// Looks a module up (under g_mutex); null when the handle is not a loaded module.
const Module* Find(HINSTANCE module)
{
    if (!module)
        module = g_current.load();
    auto* m = reinterpret_cast<Module*>(module);
    // The handle is only compared with the set's entries and not dereferenced before it is found,
    // so a freed or foreign handle, or null with no current module, gives null.
    return g_modules.count(m) ? m : nullptr;
}

} // namespace

namespace vt::win32 {

HINSTANCE LoadResourceModuleFromText(const std::string& text, const std::string& name, const std::string& folder,
                                     std::string* error)
{
    auto module = std::make_unique<Module>();
    module->name = name;
    module->folder = folder;
    // Holds `folder` by reference, so it must not be used after this call returns. With no folder
    // each #include is refused, even one with an absolute path.
    IncludeReader include = [&folder](const std::string& file, std::string& out) {
        if (folder.empty())
            return false;
        std::string rel = file;
        for (char& c : rel)
            if (c == '\\')
                c = '/';
        return ReadWholeFile(rel[0] == '/' ? rel : folder + "/" + rel, out);
    };
    std::string why;
    if (!ParseResourceScript(text, include, module->script, why)) {
        if (error)
            *error = name + ": " + why;
        SetLastError(ERROR_INVALID_DATA);
        return nullptr;
    }
    // Parsing ran without the lock on a module no other thread could see; only a fully parsed one
    // is entered, so a failed load leaves the set as it was.
    std::lock_guard<std::mutex> lock(g_mutex);
    Module* m = module.release();
    g_modules.insert(m);
    return reinterpret_cast<HINSTANCE>(m);
}

HINSTANCE LoadResourceModuleFile(const std::string& path, std::string* error)
{
    std::string posix;
    if (!MapWindowsPath(path, posix)) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        if (error)
            *error = path + ": not a usable path";
        return nullptr;
    }
    std::string text;
    if (!ReadWholeFile(posix, text)) {
        // Taken before any other call can change errno; a zero is reported as ENOENT.
        int err = errno;
        SetLastErrorFromErrno(err ? err : ENOENT, posix);
        if (error)
            *error = path + ": cannot be read";
        return nullptr;
    }
    size_t slash = posix.rfind('/');
    // A path without a slash gets "." rather than "", because an empty folder would turn off its
    // #includes.
    return LoadResourceModuleFromText(text, path, slash == std::string::npos ? "." : posix.substr(0, slash), error);
}

bool FindResourceString(HINSTANCE module, UINT id, std::string& out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const Module* m = Find(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto it = m->script.strings.find(id);
    if (it == m->script.strings.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    out = it->second;
    return true;
}

// Does not set the last error: an unknown module and an unknown symbol both give plain false, with
// `value` untouched.
bool FindResourceSymbol(HINSTANCE module, const std::string& name, long& value)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const Module* m = Find(module);
    if (!m)
        return false;
    auto it = m->script.symbols.find(name);
    if (it == m->script.symbols.end())
        return false;
    value = it->second;
    return true;
}

bool FindDialogTemplate(HINSTANCE module, UINT id, DialogTemplate& out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const Module* m = Find(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto it = m->script.dialogs.find(id);
    if (it == m->script.dialogs.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    out = it->second;
    return true;
}

bool FindMenuTemplate(HINSTANCE module, UINT id, MenuTemplate& out)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    const Module* m = Find(module);
    if (!m) {
        SetLastError(ERROR_INVALID_HANDLE);
        return false;
    }
    auto it = m->script.menus.find(id);
    if (it == m->script.menus.end()) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    out = it->second;
    return true;
}

namespace {

// The image file of entry `id` in one of a module's file lists (bitmaps or icons), as a POSIX
// path: a relative name is taken from the script's folder, a Windows name through the path
// mapping.
bool FindResourceFile(HINSTANCE module, UINT id, std::map<uint32_t, std::string> ResourceScript::*files,
                      std::string& path)
{
    std::string name, folder;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        const Module* m = Find(module);
        if (!m) {
            SetLastError(ERROR_INVALID_HANDLE);
            return false;
        }
        const auto& list = m->script.*files;
        auto it = list.find(id);
        if (it == list.end() || it->second.empty()) {
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
            return false;
        }
        // Copied so that the lock can be dropped before the path work below.
        name = it->second;
        folder = m->folder;
    }
    // Matches a drive letter ("C:\a.bmp") or a leading double backslash; these go through the
    // mapping and ignore the script's folder.
    bool windows = name.size() > 1 && (name[1] == ':' || (name[0] == '\\' && name[1] == '\\'));
    if (windows)
        return MapWindowsPath(name, path);
    for (char& c : name)
        if (c == '\\')
            c = '/';
    // With folder "/app", "res\a.bmp" becomes "/app/res/a.bmp", while "/img/a.bmp" stays as it is.
    path = name[0] == '/' || folder.empty() ? name : folder + "/" + name;
    return true;
}

} // namespace

bool FindResourceBitmap(HINSTANCE module, UINT id, std::string& path)
{
    return FindResourceFile(module, id, &ResourceScript::bitmaps, path);
}

bool FindResourceIcon(HINSTANCE module, UINT id, std::string& path)
{
    return FindResourceFile(module, id, &ResourceScript::icons, path);
}

bool FindResourceCursor(HINSTANCE module, UINT id, std::string& path)
{
    return FindResourceFile(module, id, &ResourceScript::cursors, path);
}

void DialogUnitsToPixels(int baseX, int baseY, RECT& rect)
{
    auto scale = [](long v, int base, int div) {
        long long n = static_cast<long long>(v) * base;
        // Rounds halves away from zero, alike on both sides: 7 units at base 6 are 42 / 4, giving
        // 11, and -7 gives -11. The product is formed in long long so that it does not overflow a
        // 32-bit long.
        return static_cast<long>(n >= 0 ? (n + div / 2) / div : -((-n + div / 2) / div));
    };
    // Edges are scaled one by one, so a width can differ from scaling the width itself: at base 6,
    // edges 1 and 2 become 2 and 3, one pixel apart, though one unit alone gives 2.
    rect.left = scale(rect.left, baseX, 4);
    rect.right = scale(rect.right, baseX, 4);
    rect.top = scale(rect.top, baseY, 8);
    rect.bottom = scale(rect.bottom, baseY, 8);
}

std::string FormatInserts(const std::string& pattern, const char* const* inserts, size_t count)
{
    std::string out;
    out.reserve(pattern.size());
    for (size_t i = 0; i < pattern.size(); ++i) {
        char c = pattern[i];
        // Only one digit is read, so "%12" is insert 1 followed by "2". There is no escape for
        // '%': "%%1" gives a '%' and then insert 1.
        if (c == '%' && i + 1 < pattern.size() && pattern[i + 1] >= '1' && pattern[i + 1] <= '9') {
            size_t n = static_cast<size_t>(pattern[i + 1] - '1');
            if (n < count) {
                const char* s = inserts[n];
                out += s ? s : "";
                ++i;
                continue;
            }
        }
        out += c;
    }
    return out;
}

} // namespace vt::win32

HINSTANCE LoadResourceModule(LPCSTR path)
{
    if (!path || !*path) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return vt::win32::LoadResourceModuleFile(path, nullptr);
}

BOOL FreeResourceModule(HINSTANCE module)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    auto* m = reinterpret_cast<Module*>(module);
    // Null is refused here instead of meaning the current module. Erasing first proves the handle
    // is loaded before it is deleted, so a second free fails with ERROR_INVALID_HANDLE.
    if (!module || !g_modules.erase(m)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    HINSTANCE expected = module;
    // Clears the current module only if it is this one; another selection stays.
    g_current.compare_exchange_strong(expected, nullptr);
    // Runs with g_mutex held, which is not recursive, so it must not call back into the lookups
    // here.
    vt::win32::detail::ForgetModuleIcons(module);
    delete m;
    return TRUE;
}

int LoadString(HINSTANCE module, UINT id, LPSTR buffer, int bufferMax)
{
    if (!buffer || bufferMax < 1)
        return 0;
    std::string text;
    if (!vt::win32::FindResourceString(module, id, text)) {
        buffer[0] = '\0';
        return 0;
    }
    // One byte is kept for the zero: "Hello" with bufferMax 5 is cut to "Hell" and returns 4.
    size_t n = std::min(text.size(), static_cast<size_t>(bufferMax - 1));
    text.copy(buffer, n);
    buffer[n] = '\0';
    return static_cast<int>(n);
}

HINSTANCE AfxGetResourceHandle()
{
    return g_current.load();
}

void AfxSetResourceHandle(HINSTANCE module)
{
    // The handle is not checked here; one that is not loaded shows up as a failure in later
    // lookups with a null module.
    g_current.store(module);
}
