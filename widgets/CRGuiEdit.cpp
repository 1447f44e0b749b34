// CRGuiEdit.cpp: the text field's focus, commit, cancel, copy and drag handling.
#include "widgets/CRGuiEdit.h"

#include "widgets/CRGuiCtrl.h"
#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVisitor.h"

#include "platform/mfc/CCmdUI.h"
#include "foundation/SysClipboard.h"
#include "platform/win32/ui.h"

CRGuiEdit::CRGuiEdit()
{
    m_typeName = "Edit";
    m_tabStop = TRUE;
}

void CRGuiEdit::GetText(CString& text)
{
    text = m_text;
}

CString CRGuiEdit::GetEditText()
{
    return m_text;
}

void CRGuiEdit::BeginEdit()
{
    if (!m_readOnly && m_root)
        m_root->BeginEdit(this, FALSE);
}

void CRGuiEdit::Draw(const RECT*)
{
    if (m_root)
        m_root->DrawEdit(this);
}

BOOL CRGuiEdit::CanLoseFocus()
{
    if (m_readOnly || !m_root || !m_root->m_activeCtrl)
        return TRUE;
    CString error;
    if (m_root->m_activeCtrl->Commit(error, m_forceStore))
        return TRUE;
    AfxMessageBox(error, MB_OK);
    return FALSE;
}

BOOL CRGuiEdit::CancelEdit()
{
    if (!m_root || !m_root->m_activeCtrl)
        return FALSE;
    m_root->m_activeCtrl->LoadText();
    return TRUE;
}

BOOL CRGuiEdit::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    if (code == RGC_WMCOMMAND && arg == ID_EDIT_COPY) {
        SetClipboardText(m_root ? m_root->m_hWnd : nullptr, m_text);
        return TRUE;
    }
    if (code == RGC_UPDATECMDUI && arg) {
        CCmdUI* ui = reinterpret_cast<CCmdUI*>(arg);
        if (ui->m_nID == ID_EDIT_COPY) {
            ui->Enable(TRUE);
            return TRUE;
        }
    }
    return CRGui::OnCommand(code, arg, data);
}

void CRGuiEdit::OnFocusChange(const CRGuiPath&, const CRGuiPath&)
{
    if (m_root) {
        if (m_root->GetFocusWidget() == this) {
            m_forceStore = FALSE;
            // A read-only field gets no editor: the root keeps the keys (Ctrl+C copies).
            if (m_readOnly)
                m_root->TakeWindowFocus();
            BeginEdit();
        } else if (m_root->m_activeCtrl && m_root->m_activeCtrl->GetWidget() == this) {
            m_root->EndEdit();
        }
    }
    Invalidate();
}

BOOL CRGuiEdit::OnMouse(int event, UINT, int x, int y)
{
    if (event != RGM_LDOWN)
        return FALSE;
    if (!m_text.IsEmpty() && StartTextDrag())
        return TRUE;
    SetFocus(x, y);
    return TRUE;
}

BOOL CRGuiEdit::Refresh(int flags)
{
    const BOOL changed = LoadText(flags);
    if (changed && m_root && m_root->GetFocusWidget() == this && !HoldsTyping())
        RestartEdit();
    return changed;
}

BOOL CRGuiEdit::HoldsTyping()
{
    // Whatever was typed is the user's until it is committed (Tab, a click on Save) or thrown
    // away (Escape): a refresh (another part of the window redrawn, a catalogue list arrived
    // from the portal's worker, whenever that is) never replaces it, even when the stored
    // value changed meanwhile; the commit that follows stores what the editor shows. A field
    // that became read-only keeps nothing: it can no longer store, and shows the stored value.
    if (m_readOnly || !m_root || !m_root->m_activeCtrl || m_root->m_activeCtrl->GetWidget() != this)
        return FALSE;
    return m_root->m_activeCtrl->IsModified();
}

void CRGuiEdit::RestartEdit()
{
    // The editor starts again on the new text (nothing typed is lost: see HoldsTyping).
    m_root->EndEdit();
    BeginEdit();
}

void CRGuiEdit::CalcSize(int cx, int cy)
{
    m_cx = cx;
    if (m_multiLine && cy != 0) {
        m_cy = cy;
        return;
    }
    int h = Metric(RGM_LINEHEIGHT);
    if (GetDrawState() & RGS_FRAMED)
        h += 2 * Metric(RGM_FRAMEWIDTH);
    m_cy = h;
}

void CRGuiEdit::Accept(CRGuiVisitor* v)
{
    v->VisitEdit(this);
}
