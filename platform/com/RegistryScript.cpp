// RegistryScript.cpp: writing and removing a server's registry entries (see RegistryScript.h).
#include "platform/com/RegistryScript.h"

#include <dlfcn.h>

#include <cstdio>
#include <set>
#include <strings.h>
#include <cstdlib>

#include "platform/com/regutil.h"
#include "platform/win32/path_map.h"

namespace vt::com {
namespace {

// Writes and deletes a COM server's entries under HKEY_CLASSES_ROOT and finds the module path that
// goes into them. UpdateRegistryFromScript runs the entry table in either direction: registration
// expands each text and writes it, removal maps each key to the subtree to delete.
// RegisterTypeLibEntry and UnRegisterTypeLib write and delete a type library's record; both build
// the version key with the same format, so the two must change together.
std::string expand(const std::string& text, const std::string& modulePath)
{
    std::string out = text;
    const std::string token = "%MODULE%";
    // The search resumes behind the inserted path, so a path that itself holds the token is not
    // expanded again.
    for (size_t at = out.find(token); at != std::string::npos; at = out.find(token, at + modulePath.size()))
        out.replace(at, token.size(), modulePath);
    return out;
}

bool sharedParent(const std::string& name)
{
    // Case is ignored because registry key names are case-insensitive.
    for (const char* p : {"CLSID", "AppID", "Interface", "TypeLib"})
        if (strcasecmp(name.c_str(), p) == 0)
            return true;
    return false;
}

// The key that removal deletes for an entry's key ("" when there is none).
std::string removedKey(const std::string& key)
{
    size_t first = key.find('\\');
    std::string top = key.substr(0, first);
    if (!sharedParent(top))
        return top;
    if (first == std::string::npos)
        return "";
    // For "CLSID\{A}\InprocServer32" the second backslash ends the result at "CLSID\{A}"; without
    // one, npos keeps the whole key.
    size_t second = key.find('\\', first + 1);
    return key.substr(0, second);
}

} // namespace

HRESULT UpdateRegistryFromScript(const RegistryScriptEntry* entries, size_t count, const std::string& modulePath,
                                 bool registering)
{
    if (registering) {
        for (size_t i = 0; i < count; ++i) {
            const RegistryScriptEntry& e = entries[i];
            if (RegWriteText(HKEY_CLASSES_ROOT, e.key, e.valueName, expand(e.value ? e.value : "", modulePath)) !=
                ERROR_SUCCESS)
                return SELFREG_E_CLASS;
        }
        return S_OK;
    }
    std::set<std::string> removed;
    for (size_t i = 0; i < count; ++i) {
        std::string key = removedKey(entries[i].key);
        // Entries under one subtree map to the same key, which is deleted once; a bare shared
        // parent gives an empty key and is skipped.
        if (key.empty() || !removed.insert(key).second)
            continue;
        LSTATUS st = RegDeleteTree(HKEY_CLASSES_ROOT, key.c_str());
        if (st != ERROR_SUCCESS && st != ERROR_FILE_NOT_FOUND)
            return SELFREG_E_CLASS;
    }
    return S_OK;
}

std::string ModulePathOf(const void* address)
{
    Dl_info info{};
    if (!dladdr(address, &info) || !info.dli_fname || !*info.dli_fname)
        return "";
    std::string path = info.dli_fname;
    // dladdr may give the name the library was loaded by, so a relative one is made absolute; if
    // realpath fails it stays as it was.
    if (path[0] != '/') {
        char buf[4096];
        if (realpath(path.c_str(), buf))
            path = buf;
    }
    return vt::win32::PosixToWindowsPath(path);
}

HRESULT RegisterTypeLibEntry(REFGUID libid, WORD major, WORD minor, const std::string& helpString,
                             const std::string& modulePath)
{
    char version[16];
    // Both numbers are written in hex: version 1.10 becomes "1.a".
    std::snprintf(version, sizeof version, "%x.%x", major, minor);
    std::string key = "TypeLib\\" + vt::win32::GuidToString(libid, true) + "\\" + version;
    size_t slash = modulePath.find_last_of('\\');
    // The folder keeps its trailing backslash.
    std::string folder = slash == std::string::npos ? "" : modulePath.substr(0, slash + 1);
    if (RegWriteText(HKEY_CLASSES_ROOT, key, nullptr, helpString) != ERROR_SUCCESS ||
        RegWriteText(HKEY_CLASSES_ROOT, key + "\\0\\win32", nullptr, modulePath) != ERROR_SUCCESS ||
        RegWriteText(HKEY_CLASSES_ROOT, key + "\\FLAGS", nullptr, "0") != ERROR_SUCCESS ||
        RegWriteText(HKEY_CLASSES_ROOT, key + "\\HELPDIR", nullptr, folder) != ERROR_SUCCESS)
        return SELFREG_E_TYPELIB;
    return S_OK;
}

} // namespace vt::com

HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID, SYSKIND)
{
    char version[16];
    std::snprintf(version, sizeof version, "%x.%x", major, minor);
    std::string lib = "TypeLib\\" + vt::win32::GuidToString(libid, true);
    LSTATUS st = RegDeleteTree(HKEY_CLASSES_ROOT, (lib + "\\" + version).c_str());
    if (st == ERROR_FILE_NOT_FOUND)
        return TYPE_E_LIBNOTREGISTERED;
    if (st != ERROR_SUCCESS)
        return E_ACCESSDENIED;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CLASSES_ROOT, lib.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS) {
        char name[256];
        DWORD size = sizeof name;
        // Only ERROR_NO_MORE_ITEMS counts as empty, so an enumeration that fails for another
        // reason keeps the library's key.
        bool empty = RegEnumKeyEx(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr) == ERROR_NO_MORE_ITEMS;
        RegCloseKey(key);
        if (empty)
            RegDeleteTree(HKEY_CLASSES_ROOT, lib.c_str());
    }
    return S_OK;
}
