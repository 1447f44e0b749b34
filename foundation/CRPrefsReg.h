// CRPrefsReg.h: the registry preference store. Values are REG_SZ texts under a key path that
// a string resource holds; they are read from HKEY_CURRENT_USER first, then
// HKEY_LOCAL_MACHINE, and written to HKEY_CURRENT_USER only.
#pragma once

#include <mutex>

#include "foundation/CRPrefs.h"

class CRPrefsReg : public CRPrefs {
public:
    // keyStringId: the string resource that holds the key path; the path is loaded from the
    // current resource module at the first access (and tried again while it cannot be).
    explicit CRPrefsReg(UINT keyStringId);

    // A missing key or value, a value of another type or one longer than 259 characters
    // counts as absent under that root.
    BOOL Read(const char* name, CString& value) override;
    void Write(const char* name, const char* value) override;

private:
    // The key path, loaded on first use; "" while the resource cannot be found.
    CString KeyPath();

    UINT m_keyStringId;
    CString m_keyPath;
    std::mutex m_lock; // the portal thread reads the store too
};
