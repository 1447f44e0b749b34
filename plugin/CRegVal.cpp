// CRegVal.cpp: the registry routines and the preferences (see CRegVal.h).
#include "plugin/CRegVal.h"

#include <cstring>
#include <vector>

namespace {

// Reads and writes single registry values and builds the database path from them. ReadValue and
// WriteValue open and close the key within each call, so no handle outlives them; the CPreferences
// constructor and SetDBFile go through them for their values.
constexpr DWORD kValueBuffer = 5000;

} // namespace

CRegVal::~CRegVal() = default;

// Either output pointer may be null; the call then only tells whether the value can be read. On
// failure the outputs keep their old contents.
BOOL CRegVal::ReadValue(HKEY root, const char* keyPath, const char* valueName, CString* text, DWORD* number,
                        BOOL asText)
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(root, keyPath, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return FALSE;
    DWORD type = 0;
    BOOL ok = FALSE;
    if (asText) {
        std::vector<BYTE> buffer(kValueBuffer + 1, 0);
        // A value longer than this makes the query fail, and the answer is FALSE, not a shortened
        // text.
        DWORD size = kValueBuffer;
        if (RegQueryValueEx(key, valueName, nullptr, &type, buffer.data(), &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_DWORD)) {
            ok = TRUE;
            if (text) {
                // Registry strings need not end in a zero, so the length stops at the first zero
                // or at the bytes received.
                size_t len = strnlen(reinterpret_cast<const char*>(buffer.data()), size);
                *text = CString(reinterpret_cast<const char*>(buffer.data()), static_cast<int>(len));
            }
        }
    } else {
        DWORD value = 0;
        DWORD size = sizeof value;
        if (RegQueryValueEx(key, valueName, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) == ERROR_SUCCESS &&
            (type == REG_SZ || type == REG_DWORD)) {
            ok = TRUE;
            if (number)
                *number = value;
        }
    }
    RegCloseKey(key);
    return ok;
}

// Creates the key when it is missing. A null text is stored as an empty string.
BOOL CRegVal::WriteValue(HKEY root, const char* keyPath, const char* valueName, const char* text, DWORD number,
                         BOOL asText)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(root, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return FALSE;
    LSTATUS status;
    if (asText) {
        const char* t = text ? text : "";
        status = RegSetValueEx(key, valueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(t),
                               static_cast<DWORD>(std::strlen(t) + 1));
    } else {
        status = RegSetValueEx(key, valueName, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&number), sizeof number);
    }
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

CPreferences::CPreferences()
{
    // Read first, because the fallback for DBFile is built from it.
    ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "location", &location, nullptr, TRUE);
    if (!ReadValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", &DBFile, nullptr, TRUE)) {
        // No separator is added, so the location must already end in one.
        DBFile = location;
        DBFile += "NOTARBOR2004.MDB";
    }
    // "notes" becomes "notes.mdb", and "A.MDB" stays as it is because case is ignored. Names of
    // four characters or fewer, the empty one included, are left alone.
    if (DBFile.GetLength() > 4 && DBFile.Right(4).CompareNoCase(".mdb") != 0)
        DBFile += ".mdb";
}

CPreferences::~CPreferences() = default;

int CPreferences::SetDBFile()
{
    return WriteValue(HKEY_LOCAL_MACHINE, QRV_REGISTRY_KEY, "DBFile", DBFile, 0, TRUE) ? 1 : 0;
}
