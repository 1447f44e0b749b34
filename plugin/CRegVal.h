// CRegVal.h: the plug-in's two registry routines, and its machine-wide preferences.
//
// Values live under HKEY_LOCAL_MACHINE "Software\Qorvane\TESSAPLAN" (QRV_REGISTRY_KEY). Both
// routines open and close the key on every call. ReadValue answers FALSE for a missing key or
// value, a value of another type than REG_SZ or REG_DWORD, or one longer than its 5000-byte
// buffer; the targets are then unchanged. A REG_DWORD read as text yields its four bytes up
// to the first zero byte.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/registry.h"

#define QRV_REGISTRY_KEY "Software\\Qorvane\\TESSAPLAN"

class CRegVal {
public:
    virtual ~CRegVal();

    static BOOL ReadValue(HKEY root, const char* keyPath, const char* valueName, CString* text, DWORD* number,
                          BOOL asText);
    static BOOL WriteValue(HKEY root, const char* keyPath, const char* valueName, const char* text, DWORD number,
                           BOOL asText);
};

// The installation folder (`location`) and the keynote database (`DBFile`), read when
// constructed: without `DBFile` the database is location + "NOTARBOR2004.MDB", and a name
// longer than four characters that does not end with ".mdb" (in any case) gets ".mdb".
class CPreferences : public CRegVal {
public:
    CPreferences();
    ~CPreferences() override;

    // Writes DBFile as the text value `DBFile`; answers what the write gave (callers ignore it).
    int SetDBFile();

    CString location;
    CString DBFile;
};
