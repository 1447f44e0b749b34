// SysRegistry.h: registry helpers: default and named string values, open-or-create, and
// deletion of a key with everything below it. Keys are opened with full access.
#pragma once

#include "platform/win32/registry.h"

// Sets the key's unnamed value to the text (REG_SZ, terminator included); TRUE on success.
BOOL RegSetDefaultValue(HKEY key, const char* text);
// Sets the named string value (terminator included); TRUE on success.
BOOL RegSetStringValue(HKEY key, const char* name, const char* text);
// Opens the sub-key, or creates it when it cannot be opened; *created is TRUE only when it
// was created. Null when both fail.
HKEY RegOpenOrCreateKey(HKEY parent, const char* subKey, BOOL* created);
// Deletes the sub-key and everything below it; TRUE also when it does not exist.
BOOL RegDeleteKeyTree(HKEY parent, const char* subKey);
