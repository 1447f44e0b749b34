// CCmdUI.h: the state of one command as its update handlers set it (enabled, checked, text).
// DoUpdate asks a command target's ON_UPDATE_COMMAND_UI handler for the command; a CCmdUI tied
// to a window (m_pOther) enables it, checks it (a button) or sets its text.
#pragma once

#include "platform/win32/types.h"

class CCmdTarget;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr;
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bEnabled = TRUE;  // what the last Enable said
    int m_nCheck = 0;        // what the last SetCheck said

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(LPCTSTR text);

    // Asks `target` for the command's state; with no handler, disables the command when
    // `disableIfNoHandler`. Answers whether a handler took it.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};
