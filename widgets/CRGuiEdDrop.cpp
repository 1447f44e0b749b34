// CRGuiEdDrop.cpp: the suggestion list of a text field and the choice taken from it.
#include "widgets/CRGuiEdDrop.h"

#include "widgets/CRGuiCombo.h"
#include "widgets/CRGuiCtrl.h"
#include "widgets/CRGuiRoot.h"

#include <cstring>

CRGuiEdDrop::CRGuiEdDrop()
{
    m_typeName = "EdDrop";
    m_tabStop = TRUE;
}

void CRGuiEdDrop::GetItemValue(int i, CString& text)
{
    GetItemText(i, text);
}

void CRGuiEdDrop::BeginEdit()
{
    if (!m_readOnly && m_root)
        m_root->BeginEdit(this, TRUE);
}

void CRGuiEdDrop::Draw(const RECT*)
{
    if (!m_root)
        return;
    // With m_buttonOnlyFocused off the button is drawn in every state; with it on, the field must
    // have the focus.
    const BOOL button = !m_buttonOnlyFocused || (GetDrawState() & RGS_FOCUS);
    const CString text = m_text.IsEmpty() ? m_prompt : m_text;
    m_root->DrawEditDrop(this, button, m_pressed, m_busy, text);
}

BOOL CRGuiEdDrop::CanLoseFocus()
{
    // The list closes before the commit is tried, so it is gone even when the base class refuses
    // and keeps the focus.
    if (m_root && m_root->GetDropOwner() == this)
        m_root->CloseDropList();
    return CRGuiEdit::CanLoseFocus();
}

// The comparison is case-sensitive and an exact match ends the search. For "Ba" in the rows
// "Baker", "Bat", "Ba", row 0 is noted as the prefix match, but row 2 is returned. An empty text
// is a prefix of everything, so without an empty item it gives row 0, or -1 when there are no
// items.
int CRGuiEdDrop::FindStartRow(const char* current)
{
    const size_t len = std::strlen(current);
    int exact = -1, prefix = -1;
    const int n = GetItemCount();
    for (int i = 0; i < n && exact < 0; ++i) {
        CString item;
        GetItemText(i, item);
        if (std::strcmp(item, current) == 0)
            exact = i;
        else if (prefix < 0 && std::strncmp(item, current, len) == 0)
            prefix = i;
    }
    return exact >= 0 ? exact : prefix;
}

void CRGuiEdDrop::OpenDropList()
{
    if (!m_root)
        return;
    // The editor's text comes first because typing not committed yet is missing from m_text.
    CString current;
    if (m_root->m_activeCtrl)
        m_root->m_activeCtrl->GetText(current);
    else
        current = m_text;
    m_root->BeginDropList();
    const int n = GetItemCount();
    for (int i = 0; i < n; ++i) {
        CString text;
        GetItemText(i, text);
        m_root->AddDropItem(text, TRUE, 0, nullptr);
    }
    m_root->ShowDropList(this, FindStartRow(current), m_maxRows, TRUE);
}

BOOL CRGuiEdDrop::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    RECT button;
    switch (code) {
    case RGC_BTNUP:
        OpenDropList();
        m_pressed = FALSE;
        if (m_root) {
            m_root->GetDropButtonRect(this, &button);
            m_root->InvalidateArea(&button);
        }
        return TRUE;
    case RGC_BTNCANCEL:
        m_pressed = FALSE;
        if (m_root) {
            m_root->GetDropButtonRect(this, &button);
            m_root->InvalidateArea(&button);
        }
        return TRUE;
    case RGC_DROPSELECT: {
        if (m_root)
            m_root->CloseDropList();
        // The row is checked against the current item count, since the items come from a virtual
        // call and may differ from those the list was filled with.
        const int row = static_cast<int>(arg);
        if (row >= 0 && row < GetItemCount()) {
            CString text, error;
            GetItemText(row, text);
            // A refused choice is dropped silently: the editor shows the stored text again.
            StoreText(text, error);
            // CancelEdit reloads the editor from the stored text, so after a successful store it
            // shows the choice, and typing left in the editor is dropped.
            CancelEdit();
            Invalidate();
        }
        return TRUE;
    }
    default:
        return CRGuiEdit::OnCommand(code, arg, data);
    }
}

BOOL CRGuiEdDrop::OnMouse(int event, UINT flags, int x, int y)
{
    if (event != RGM_LDOWN)
        return CRGuiEdit::OnMouse(event, flags, x, y);
    PressDropButton(this, m_busy, &m_pressed, x, y);
    return TRUE;
}
