// CCmdUI.h: the state of one command as its update handlers set it (enabled, checked, text).
// DoUpdate asks a command target's ON_UPDATE_COMMAND_UI handler for the command; a CCmdUI tied
// to a window (m_pOther) enables it, checks it (a button) or sets its text, one tied to a menu
// item (m_pMenu, the item at m_nIndex) greys or checks the item.
#pragma once

#include "platform/win32/types.h"
#include "platform/win32/ui.h"

class CCmdTarget;
class CWnd;

class CCmdUI {
public:
    CCmdUI() = default;
    virtual ~CCmdUI() = default;

    UINT m_nID = 0;
    UINT m_nIndex = 0;
    CWnd* m_pOther = nullptr;
    HMENU m_pMenu = nullptr; // the pop-up that holds the item (no CMenu objects here)
    BOOL m_bEnableChanged = FALSE;
    BOOL m_bEnabled = TRUE;  // what the last Enable said
    int m_nCheck = 0;        // what the last SetCheck said

    virtual void Enable(BOOL on = TRUE);
    virtual void SetCheck(int check = 1);
    virtual void SetRadio(BOOL on = TRUE) { SetCheck(on ? 1 : 0); }
    virtual void SetText(LPCTSTR text);

    // Asks `target` for the command's state; with no update handler and `disableIfNoHandler`,
    // enables the command when a command handler of `target` takes it and disables it
    // otherwise. Answers whether an update handler took it.
    BOOL DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler);
};
