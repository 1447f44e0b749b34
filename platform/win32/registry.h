// registry.h: the registry stand-in. HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER and
// HKEY_CLASSES_ROOT are hive files in REGEDIT4 text form under $VELLUMTIDE_REGISTRY
// (default ~/.config/vellumtide). Key and value names are compared without case. Writes are
// safe for two threads and two processes: each change takes a file lock, re-reads the hive,
// writes a temporary file and renames it over the hive.
//
// A hive file is read line by line: a line that cannot be read is left out (told once on
// standard error) and every other value is read; a section line missing its closing ']' is
// read as the key it names. Before a change is written over a hive that was not read whole,
// the file as it was is kept beside it as "<hive>.unreadable-<date>" (told once); a file that
// is no REGEDIT4 text at all is moved there when it is read, and the settings start empty.
//
// Error contract: every call returns ERROR_SUCCESS or a Win32 error code
// (ERROR_FILE_NOT_FOUND for a missing key or value, ERROR_MORE_DATA when the caller's buffer
// is too small, ERROR_NO_MORE_ITEMS at the end of an enumeration, ERROR_INVALID_HANDLE for
// a bad key, ERROR_KEY_DELETED when an open key was deleted meanwhile, ERROR_ACCESS_DENIED
// for RegDeleteKey of a key that still has sub-keys, ERROR_INVALID_PARAMETER for bad
// arguments, and ERROR_WRITE_FAULT, ERROR_READ_FAULT, ERROR_DISK_FULL or ERROR_ACCESS_DENIED
// when the hive file cannot be read or written, in which case the hive is left as it was).
// Out-parameters are untouched on failure, except that ERROR_MORE_DATA reports the size
// needed (in bytes for data, in characters including the terminating zero for names) and
// the value's type.
//
// Sizes: a REG_SZ value's size counts its terminating zero; a REG_DWORD is 4 bytes. Names
// written to the enumeration calls come back with their length (without the zero) in
// *nameSize. Names containing a line break cannot be stored (ERROR_INVALID_PARAMETER).
#pragma once

#include "platform/win32/types.h"

#include <string>

#ifndef ERROR_KEY_DELETED
#define ERROR_KEY_DELETED 1018L
#endif

#define HKEY_CLASSES_ROOT (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000000u)))
#define HKEY_CURRENT_USER (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000001u)))
#define HKEY_LOCAL_MACHINE (reinterpret_cast<HKEY>(static_cast<uintptr_t>(0x80000002u)))

#define REG_NONE 0
#define REG_SZ 1
#define REG_EXPAND_SZ 2
#define REG_BINARY 3
#define REG_DWORD 4
#define REG_MULTI_SZ 7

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
// Deletes subKey with everything below it; with a null or empty subKey, deletes every value
// and sub-key of `key` and keeps the key itself.
LSTATUS RegDeleteTree(HKEY key, LPCSTR subKey);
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
#define RegDeleteTreeA RegDeleteTree

namespace vt::win32 {

// The folder holding the hive files: $VELLUMTIDE_REGISTRY, else ~/.config/vellumtide.
// Read at every call, so a test that sets the variable gets its own registry at once.
std::string RegistryRoot();
// The hive file of HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER or HKEY_CLASSES_ROOT
// (e.g. <root>/HKEY_CURRENT_USER.reg); "" for any other key.
std::string RegistryHiveFile(HKEY hive);
// Forgets the hives read so far, so that the next call reads the files again even when a
// hand edit kept their size and time stamp.
void RegistryDropCache();

} // namespace vt::win32
