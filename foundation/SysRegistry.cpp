// SysRegistry.cpp: registry helpers (see SysRegistry.h).
#include "foundation/SysRegistry.h"

#include <cstring>

// Writes string values, opens or creates keys and deletes key trees, turning the registry's status
// codes into TRUE, FALSE or a handle. The default value is set through the named-value function
// with a null name. A key from RegOpenOrCreateKey is the caller's to close, while RegDeleteKeyTree
// closes those it opens.
BOOL RegSetDefaultValue(HKEY key, const char* text)
{
    return RegSetStringValue(key, nullptr, text);
}

BOOL RegSetStringValue(HKEY key, const char* name, const char* text)
{
    const char* t = text ? text : "";
    return RegSetValueEx(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(t),
                         static_cast<DWORD>(std::strlen(t) + 1)) == ERROR_SUCCESS
               ? TRUE
               : FALSE;
}

HKEY RegOpenOrCreateKey(HKEY parent, const char* subKey, BOOL* created)
{
    if (created)
        *created = FALSE;
    HKEY key = nullptr;
    if (RegOpenKeyEx(parent, subKey, 0, KEY_ALL_ACCESS, &key) == ERROR_SUCCESS)
        return key;
    DWORD disposition = 0;
    if (RegCreateKeyEx(parent, subKey, 0, const_cast<LPSTR>(""), REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                       &key, &disposition) != ERROR_SUCCESS)
        return nullptr;
    if (created)
        *created = TRUE;
    return key;
}

BOOL RegDeleteKeyTree(HKEY parent, const char* subKey)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(parent, subKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
        return TRUE; // nothing to delete
    bool ok = true;
    for (;;) {
        char name[261];
        DWORD size = sizeof name;
        // Index 0 each time: deleting a sub-key moves the next one down, so a rising index would
        // skip entries.
        LSTATUS rc = RegEnumKeyEx(key, 0, name, &size, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_NO_MORE_ITEMS)
            break;
        // A failure must end the loop, or the same undeleted sub-key would come up at index 0
        // again.
        if (rc != ERROR_SUCCESS || !RegDeleteKeyTree(key, name)) {
            ok = false;
            break;
        }
    }
    if (RegCloseKey(key) != ERROR_SUCCESS)
        ok = false;
    if (!ok)
        return FALSE;
    // RegDeleteKey refuses a key that still has sub-keys, so the children go first.
    return RegDeleteKey(parent, subKey) == ERROR_SUCCESS ? TRUE : FALSE;
}
