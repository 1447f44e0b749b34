// CRGuiPropRefItem.h: one item of the reference choice: a heading (the reference's
// description, no worksheet, not choosable) or a value of the referenced property (its text,
// the referenced worksheet and the value it names).
#pragma once

#include "platform/mfc/CString.h"

struct CRGuiPropRefItem {
    CString text;
    CString refSysNode;
    CString refPage;
};
