// CCmdUI.cpp: command states set by update handlers.
#include "platform/mfc/CCmdUI.h"

#include "platform/mfc/CCmdTarget.h"
#include "platform/mfc/CWnd.h"
#include "platform/win32/dialog.h"

void CCmdUI::Enable(BOOL on)
{
    m_bEnableChanged = TRUE;
    m_bEnabled = on;
    if (m_pOther && m_pOther->m_hWnd) {
        // A window losing the focus as it is disabled passes it on, as dialogs do.
        if (!on && ::GetFocus() == m_pOther->m_hWnd) {
            HWND parent = ::GetParent(m_pOther->m_hWnd);
            if (parent)
                ::SendMessage(parent, WM_NEXTDLGCTL, 0, 0);
        }
        m_pOther->EnableWindow(on);
    }
    if (m_pMenu)
        ::EnableMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (on ? MF_ENABLED : MF_GRAYED));
}

void CCmdUI::SetCheck(int check)
{
    m_nCheck = check;
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->SendMessage(BM_SETCHECK, static_cast<WPARAM>(check), 0);
    if (m_pMenu)
        ::CheckMenuItem(m_pMenu, m_nIndex, MF_BYPOSITION | (check ? MF_CHECKED : MF_UNCHECKED));
}

void CCmdUI::SetText(LPCTSTR text)
{
    if (m_pOther && m_pOther->m_hWnd)
        m_pOther->SetWindowText(text);
}

BOOL CCmdUI::DoUpdate(CCmdTarget* target, BOOL disableIfNoHandler)
{
    m_bEnableChanged = FALSE;
    const BOOL handled = target ? target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this, nullptr) : FALSE;
    if (!handled && disableIfNoHandler && !m_bEnableChanged) {
        // No update handler: the command is enabled exactly when a command handler takes it.
        AFX_CMDHANDLERINFO info;
        Enable(target ? target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, &info) : FALSE);
    }
    return handled;
}
