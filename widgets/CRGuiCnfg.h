// CRGuiCnfg.h: a name / value store for layout state (split positions, prompt widths, column
// widths) that widgets save into and restore from under paths of type names.
#pragma once

#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CRGuiCnfg {
public:
    virtual ~CRGuiCnfg() = default;
    // FALSE when the store has no value under the name (value untouched).
    virtual BOOL Read(const char* name, CString& value) = 0;
    virtual void Write(const char* name, const char* value) = 0;
};
