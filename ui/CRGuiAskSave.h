// CRGuiAskSave.h: what the page editor and the schedule panel answer when their window is
// about to close or change its selection: nonzero to go on (their changes saved or dropped).
#pragma once

#include "platform/win32/types.h"

class CRGuiAskSave {
public:
    virtual ~CRGuiAskSave() = default;
    virtual BOOL AskSave() = 0;
};
