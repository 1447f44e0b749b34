// CRGuiCombo.cpp: combo selection, the drop list, validation on leaving and Escape.
#include "widgets/CRGuiCombo.h"

#include "widgets/CRGuiMsHndlr.h"
#include "widgets/CRGuiPath.h"
#include "widgets/CRGuiRoot.h"
#include "widgets/CRGuiVisitor.h"

#include "foundation/CRStrmIn.h"
#include "platform/win32/ui.h"

namespace {

// Runs a drop-down choice held as an item index in m_curSel, with m_committedSel as the selection
// to compare with and return to. A press goes through PressDropButton to a mouse handler,
// RGC_BTNUP opens the list, and RGC_DROPSELECT brings back the chosen row. With m_commitOnChoice
// the row is stored at once; CanLoseFocus stores a selection that still differs from the committed
// one, and CancelEdit drops it.
const CRKeyword kComboProperties[] = {{0, "MaxRows"}, {0, nullptr}};

} // namespace

BOOL PressDropButton(CRGui* w, BOOL busy, BOOL* pressed, int x, int y)
{
    CRGuiRoot* root = w->GetRoot();
    if (!root)
        return FALSE;
    // The focus is compared first because SetFocus answers FALSE for a widget that already has it.
    // When the widget holding the focus refuses to give it up, the press goes no further.
    const BOOL focused = root->GetFocusWidget() == w || w->SetFocus(x, y);
    if (!focused || w->m_readOnly || busy)
        return FALSE;
    RECT button;
    root->GetDropButtonRect(w, &button);
    POINT p = {x, y};
    if (!::PtInRect(&button, p))
        return FALSE;
    // A press on the button while this widget's list is open closes the list and starts no new
    // press, which would open it again on release.
    if (root->GetDropOwner() == w) {
        root->CloseDropList();
        return FALSE;
    }
    root->SetMouseHandler(new CRGuiMsHndlrBtn(w, &button));
    *pressed = TRUE;
    w->Invalidate();
    return TRUE;
}

CRGuiCombo::CRGuiCombo()
{
    m_typeName = "Combo";
    m_tabStop = TRUE;
}

void CRGuiCombo::GetItemValue(int i, CString& text)
{
    // By default an item's stored value is its label; a subclass that stores something else
    // overrides this.
    GetItemText(i, text);
}

int CRGuiCombo::GetCurSel()
{
    return m_curSel;
}

BOOL CRGuiCombo::StoreSel(int sel, CString&)
{
    m_curSel = sel;
    CString value;
    GetItemValue(sel, value);
    // What goes to the bound data is the item's value, not the label shown in the list.
    SetBoundText(value);
    return TRUE;
}

void CRGuiCombo::GetText(CString& text)
{
    text.Empty();
    // Covers -1 for no selection as well as an index left over from a longer list.
    if (m_curSel < 0 || m_curSel >= GetItemCount())
        return;
    if (m_textAsLabel)
        GetItemText(m_curSel, text);
    else
        GetItemValue(m_curSel, text);
}

CString CRGuiCombo::GetShownText()
{
    CString text;
    if (m_curSel >= 0 && m_curSel < GetItemCount()) {
        GetItemText(m_curSel, text);
        return text;
    }
    // A stored text that matches no item is still shown; the prompt appears only when that text is
    // empty too.
    text = GetBoundText();
    return text.IsEmpty() ? m_prompt : text;
}

BOOL CRGuiCombo::IsButtonShown()
{
    if (m_readOnly)
        return FALSE;
    return !m_buttonOnlyFocused || (GetDrawState() & RGS_FOCUS);
}

void CRGuiCombo::InvalidateButton()
{
    if (!m_root)
        return;
    RECT r;
    m_root->GetDropButtonRect(this, &r);
    m_root->InvalidateArea(&r);
}

void CRGuiCombo::OpenDropList()
{
    if (!m_root)
        return;
    m_root->BeginDropList();
    const int n = GetItemCount();
    // Rows are added in item order without gaps, so the row number that RGC_DROPSELECT brings back
    // is the item index.
    for (int i = 0; i < n; ++i) {
        CString text;
        GetItemText(i, text);
        m_root->AddDropItem(text, TRUE, 0, nullptr);
    }
    m_root->ShowDropList(this, m_curSel, m_maxRows, TRUE);
}

void CRGuiCombo::Draw(const RECT*)
{
    if (m_root)
        m_root->DrawCombo(this);
}

BOOL CRGuiCombo::CanLoseFocus()
{
    // The list is closed before validation, so it is gone even if the focus then has to stay.
    if (m_root && m_root->GetDropOwner() == this)
        m_root->CloseDropList();
    if (m_curSel == m_committedSel)
        return TRUE;
    CString error;
    BOOL ok;
    // Reached only when the selection differs from the committed one, so a combo that never had a
    // selection can be left without a message.
    if (m_curSel < 0) {
        error = "You must make a selection";
        ok = FALSE;
    } else {
        ok = StoreSel(m_curSel, error);
    }
    if (!ok)
        AfxMessageBox(error, MB_OK);
    return ok;
}

BOOL CRGuiCombo::CancelEdit()
{
    if (m_curSel == m_committedSel)
        return FALSE;
    m_curSel = m_committedSel;
    Invalidate();
    return TRUE;
}

BOOL CRGuiCombo::OnCommand(int code, INT_PTR arg, INT_PTR data)
{
    switch (code) {
    case RGC_BTNUP:
        OpenDropList();
        m_pressed = FALSE;
        InvalidateButton();
        return TRUE;
    case RGC_BTNCANCEL:
        m_pressed = FALSE;
        InvalidateButton();
        return TRUE;
    case RGC_DROPSELECT: {
        if (m_root)
            m_root->CloseDropList();
        const int row = static_cast<int>(arg);
        // A negative row or the current one changes nothing; the list just closes.
        if (row >= 0 && row != m_curSel) {
            m_curSel = row;
            if (m_commitOnChoice) {
                CString error;
                StoreSel(row, error);
            }
            Invalidate();
        }
        return TRUE;
    }
    default:
        return CRGui::OnCommand(code, arg, data);
    }
}

void CRGuiCombo::OnFocusChange(const CRGuiPath&, const CRGuiPath&)
{
    if (m_root && m_root->GetFocusWidget() == this) {
        m_root->TakeWindowFocus();
        // Taken on gaining the focus, this is the selection Escape returns to and the one leaving
        // compares with.
        m_committedSel = m_curSel;
    }
    Invalidate();
}

BOOL CRGuiCombo::OnChar(UINT ch)
{
    if (m_readOnly)
        return CRGui::OnChar(ch);
    if (m_root)
        m_root->DispatchCommand(RGC_SHOWFOCUS, 0);
    if (ch == ' ') {
        OpenDropList();
        return TRUE;
    }
    return CRGui::OnChar(ch);
}

BOOL CRGuiCombo::OnMouse(int event, UINT flags, int x, int y)
{
    if (event != RGM_LDOWN)
        return CRGui::OnMouse(event, flags, x, y);
    PressDropButton(this, m_busy, &m_pressed, x, y);
    return TRUE;
}

BOOL CRGuiCombo::Refresh(int flags)
{
    // A choice made but not stored yet (it is stored when the focus leaves) is the user's: a
    // refresh (a catalogue list arriving from the portal, another part of the window
    // redrawn) re-reads the stored value as the committed selection and keeps the choice
    // current, found again by its texts since the items may have been rebuilt. A choice the
    // new items no longer hold cannot be kept, and the field shows the stored value.
    const BOOL pending = m_root && m_root->GetFocusWidget() == this && !m_readOnly && m_curSel != m_committedSel &&
                         m_curSel >= 0 && m_curSel < GetItemCount();
    const int chosen = m_curSel;
    // Both texts are kept because two items may share a label and differ only in value. They must
    // be read before LoadSel, while the index still refers to the old items.
    CString chosenText, chosenValue;
    if (pending) {
        GetItemText(chosen, chosenText);
        GetItemValue(chosen, chosenValue);
    }
    // The reload starts from the committed selection, as if nothing had been chosen: a load
    // that keeps the selection when the stored value is no item then keeps that one.
    if (pending)
        m_curSel = m_committedSel;
    const BOOL changed = LoadSel(flags);
    // m_readOnly is tested again after the load: a combo that is read-only by now drops the
    // pending choice. The repaint is needed because m_curSel was moved back above.
    if (!pending || m_readOnly) {
        if (pending)
            Invalidate();
        return changed;
    }
    const auto same = [&](int i) {
        CString text, value;
        GetItemText(i, text);
        GetItemValue(i, value);
        return text == chosenText && value == chosenValue;
    };
    const int n = GetItemCount();
    // The old index is tried first so that, among identical items, the one chosen stays chosen. If
    // C was chosen at index 2 of A, B, C and the list becomes X, A, B, C, index 2 now holds B and
    // the scan finds C at 3.
    int found = chosen < n && same(chosen) ? chosen : -1;
    for (int i = 0; i < n && found < 0; ++i)
        if (same(i))
            found = i;
    if (found >= 0)
        m_curSel = found;
    Invalidate();
    // Reports only what LoadSel answered; putting the pending choice back does not count as a
    // change.
    return changed;
}

BOOL CRGuiCombo::LoadProperty(CRStrmIn* in)
{
    // This 0 belongs to kComboProperties, which is numbered separately from the base's table; the
    // base is asked only when the name is not found here.
    if (in->MatchName(kComboProperties) == 0) {
        m_maxRows = in->GetInt();
        return TRUE;
    }
    return CRGui::LoadProperty(in);
}

void CRGuiCombo::CalcSize(int cx, int)
{
    // The offered height is ignored: a line height of 18 with a frame of 1 takes 20 even where
    // only 15 is offered.
    int h = Metric(RGM_LINEHEIGHT);
    if (GetDrawState() & RGS_FRAMED)
        h += 2 * Metric(RGM_FRAMEWIDTH);
    m_cx = cx;
    m_cy = h;
}

void CRGuiCombo::Accept(CRGuiVisitor* v)
{
    v->VisitCombo(this);
}
