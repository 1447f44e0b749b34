// RegistryScript.h: a server's registration as a table of registry entries under
// HKEY_CLASSES_ROOT, written by registration and removed by unregistration.
//
// Each entry names a key, a value name (null: the key's default value) and a text; "%MODULE%"
// in a text is replaced by the server library's full path (Windows form). Removal deletes,
// for each entry, its key's first component with everything below it; under the shared
// parents "CLSID", "AppID", "Interface" and "TypeLib", which are never removed, it deletes
// the second component instead (so "CLSID\{...}" goes whole and "CLSID" stays).
//
// Error contract: S_OK, or SELFREG_E_CLASS when a key cannot be written (entries written
// before the failure stay); removal of keys that are not there succeeds.
#pragma once

#include <string>

#include "platform/com/interfaces.h"

namespace vt::com {

struct RegistryScriptEntry {
    const char* key;
    const char* valueName; // null: the default value
    const char* value;
};

HRESULT UpdateRegistryFromScript(const RegistryScriptEntry* entries, size_t count, const std::string& modulePath,
                                 bool registering);

// The full path, in Windows form, of the library (or program) that holds `address`.
std::string ModulePathOf(const void* address);

// The type library's record: HKCR "TypeLib\{LIBID}\<major>.<minor>" with the help text as
// its default value, "0\win32" the module path, "FLAGS" "0" and "HELPDIR" the module's folder.
HRESULT RegisterTypeLibEntry(REFGUID libid, WORD major, WORD minor, const std::string& helpString,
                             const std::string& modulePath);

} // namespace vt::com

typedef enum tagSYSKIND { SYS_WIN16 = 0, SYS_WIN32 = 1, SYS_MAC = 2, SYS_WIN64 = 3 } SYSKIND;

// Removes the record of one version of a type library (and the library's key once no version
// is left). TYPE_E_LIBNOTREGISTERED when that version is not registered.
HRESULT UnRegisterTypeLib(REFGUID libid, WORD major, WORD minor, LCID lcid, SYSKIND syskind);
