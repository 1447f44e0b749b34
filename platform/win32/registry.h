// registry.h: the registry stand-in. HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and
// HKEY_CLASSES_ROOT are hive files in REGEDIT4 text form under $VELLUMTIDE_REGISTRY
// (default ~/.config/vellumtide). Key and value names are compared without case. Writes are
// safe for two threads and two processes: each change takes a file lock, re-reads the hive,
// writes a temporary file and renames it over the hive.
//
// Error contract: every call returns ERROR_SUCCESS or a Win32 error code
// (ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA when the caller's buffer
// is too small, ERROR_NO_MORE_ITEMS at the end of an enumeration, ERROR_INVALID_HANDLE for
// a bad key); out-parameters are untouched on failure except the size of ERROR_MORE_DATA.
#pragma once

#include "platform/win32/types.h"

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4

#define KEY_QUERY_VALUE 0x0001
#define KEY_SET_VALUE 0x0002
#define KEY_CREATE_SUB_KEY 0x0004
#define KEY_ENUMERATE_SUB_KEYS 0x0008
#define KEY_READ 0x20019
#define KEY_WRITE 0x20006
#define KEY_ALL_ACCESS 0xF003F

#define REG_OPTION_NON_VOLATILE 0
#define REG_CREATED_NEW_KEY 1
#define REG_OPENED_EXISTING_KEY 2

typedef LONG LSTATUS;
typedef DWORD REGSAM;

LSTATUS RegOpenKeyEx(HKEY key, LPCSTR subKey, DWORD options, REGSAM sam, HKEY* result);
LSTATUS RegCreateKeyEx(HKEY key, LPCSTR subKey, DWORD reserved, LPSTR cls, DWORD options, REGSAM sam,
                       void* security, HKEY* result, LPDWORD disposition);
LSTATUS RegQueryValueEx(HKEY key, LPCSTR valueName, LPDWORD reserved, LPDWORD type, LPBYTE data, LPDWORD size);
LSTATUS RegSetValueEx(HKEY key, LPCSTR valueName, DWORD reserved, DWORD type, const BYTE* data, DWORD size);
LSTATUS RegEnumKeyEx(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPSTR cls,
                     LPDWORD clsSize, void* lastWrite);
LSTATUS RegEnumValue(HKEY key, DWORD index, LPSTR name, LPDWORD nameSize, LPDWORD reserved, LPDWORD type,
                     LPBYTE data, LPDWORD dataSize);
LSTATUS RegDeleteKey(HKEY key, LPCSTR subKey);
LSTATUS RegDeleteValue(HKEY key, LPCSTR valueName);
LSTATUS RegCloseKey(HKEY key);

#define RegOpenKeyExA RegOpenKeyEx
#define RegCreateKeyExA RegCreateKeyEx
#define RegQueryValueExA RegQueryValueEx
#define RegSetValueExA RegSetValueEx
#define RegEnumKeyExA RegEnumKeyEx
#define RegEnumValueA RegEnumValue
#define RegDeleteKeyA RegDeleteKey
#define RegDeleteValueA RegDeleteValue
