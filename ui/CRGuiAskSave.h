// CRGuiAskSave.h: what the page editor and the schedule panel answer when their window is
// about to close or change its selection: nonzero to go on (their changes saved or dropped).
#pragma once

#include "platform/win32/types.h"

class CRGuiAskSave {
public:
    virtual ~CRGuiAskSave() = default;
    virtual BOOL AskSave() = 0;
    // The edits are about to leave the panel with its drawing (CLOSE, QUIT): as AskSave, except
    // that No drops them, so that nothing is asked about them again.
    virtual BOOL AskSaveLeaving() { return AskSave(); }
    // The program ends and nothing can be asked: unsaved edits are stored as Yes would store
    // them. FALSE when some could not be (an invalid pending value, a page the project refused).
    // A panel without edits of its own keeps nothing.
    virtual BOOL KeepUnasked() { return TRUE; }
};
