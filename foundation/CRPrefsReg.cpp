// CRPrefsReg.cpp: the registry preference store (see CRPrefsReg.h).
#include "foundation/CRPrefsReg.h"

#include <cstring>

#include "platform/win32/registry.h"

// Reads and writes named string values below one registry key. Read and Write both ask KeyPath for
// the key first and give up while it is empty, so the path resource has to be loadable before
// anything is stored. Both open and close a key handle of their own; the cached path is what the
// calls share, and the mutex guards it.
CRPrefsReg::CRPrefsReg(UINT keyStringId) : m_keyStringId(keyStringId) {}

CString CRPrefsReg::KeyPath()
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_keyPath.IsEmpty()) {
        CString path;
        if (path.LoadString(m_keyStringId))
            m_keyPath = path;
    }
    // The returned copy is made before the lock is released.
    return m_keyPath;
}

BOOL CRPrefsReg::Read(const char* name, CString& value)
{
    CString path = KeyPath();
    if (path.IsEmpty())
        return FALSE;
    const HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (HKEY root : roots) {
        HKEY key = nullptr;
        if (RegOpenKeyEx(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
            continue;
        char buf[260];
        // Set afresh for either root, since the query overwrites size with the length it found.
        DWORD type = 0, size = sizeof buf;
        bool found = false;
        if (RegQueryValueEx(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size) == ERROR_SUCCESS &&
            type == REG_SZ) {
            // Registry text may lack a closing zero, so size bounds the scan: the two bytes "ab"
            // give n = 2.
            size_t n = 0;
            while (n < size && buf[n] != '\0')
                ++n;
            value = CString(buf, static_cast<int>(n));
            found = true;
        }
        RegCloseKey(key);
        if (found)
            return TRUE;
    }
    return FALSE;
}

void CRPrefsReg::Write(const char* name, const char* value)
{
    CString path = KeyPath();
    if (path.IsEmpty())
        return;
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path, 0, const_cast<LPSTR>(""), REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                       &key, nullptr) != ERROR_SUCCESS)
        return;
    const char* v = value ? value : "";
    RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(v), static_cast<DWORD>(std::strlen(v) + 1));
    RegCloseKey(key);
}
