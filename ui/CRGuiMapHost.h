// CRGuiMapHost.h: what a row that edits one property mapping answers its value editors: the
// mapped property's definition, the mapping's fixed value (empty unless its source is a fixed
// value) and its read-only mark. Setting either stores the mapping in the mapping being edited
// and refreshes the row.
#pragma once

#include "platform/mfc/CString.h"

class CQrvPropDefn;

class CRGuiMapHost {
public:
    virtual ~CRGuiMapHost() = default;
    virtual CQrvPropDefn* PropDefnGet() = 0;
    virtual BOOL HasFixedValue() = 0;
    virtual CString GetFixedValue() = 0;
    virtual void SetFixedValue(const char* text) = 0;
    virtual BOOL RdOnlyGet() = 0;
    virtual void RdOnlySet(BOOL rdOnly) = 0;
};
