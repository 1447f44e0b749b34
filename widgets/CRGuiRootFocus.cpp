// CRGuiRootFocus.cpp: the focus widget and path of a root, the notifications a focus change
// sends (leavers deepest first, then the root, then the new path outermost first), tab-stop
// navigation without wrap-around, and the placement of the in-place editor.
#include "widgets/CRGuiRoot.h"

#include "widgets/CRGuiCtrl.h"
#include "widgets/CRGuiRootDrop.h"

BOOL CRGuiRoot::SetFocusWidget(CRGui* widget, BOOL force)
{
    // A widget deeper than a focus path can name cannot hold the focus.
    if (widget && (widget->m_level > RGUI_MAX_LEVEL || widget->GetRoot() != this))
        return FALSE;
    if (m_focus) {
        // The old widget is asked even when force is set; force only overrides a refusal.
        const BOOL ok = m_focus->CanLoseFocus();
        if (!ok && !force)
            return FALSE;
    }
    m_pendingFocus = widget;
    // A handler notified by ApplyFocus may call SetFocusLater, which sets m_pendingFocus again;
    // the loop then applies that target too. The body runs at least once, so a null widget clears
    // the focus.
    do {
        CRGui* next = m_pendingFocus;
        m_pendingFocus = nullptr;
        ApplyFocus(next);
    } while (m_pendingFocus);
    return TRUE;
}

// Only the last target counts: a second call before the change is applied replaces the first.
void CRGuiRoot::SetFocusLater(CRGui* widget)
{
    m_pendingFocus = widget;
    PostCommand(RGC_FOCUSDEFERRED, 0);
}

// Does not ask CanLoseFocus; SetFocusWidget and MoveFocus do so beforehand. A widget the path
// cannot hold is treated as null and clears the focus.
void CRGuiRoot::ApplyFocus(CRGui* widget)
{
    if (!m_path)
        return;
    // Both paths are copied, so every notification of this change gets the same pair even if a
    // handler changes m_path. m_focus is already the new widget when the first one goes out.
    const CRGuiPath old = *m_path;
    if (widget && !m_path->Set(widget))
        widget = nullptr;
    if (!widget)
        m_path->Clear();
    m_focus = widget;
    if (widget)
        m_focusFirst = FALSE;
    const CRGuiPath now = *m_path;
    for (int depth = RGUI_MAX_LEVEL; depth >= 1; --depth) {
        CRGui* before = old.GetAncestor(depth);
        CRGui* after = now.GetAncestor(depth);
        // From the first shared ancestor outwards nothing is left. Going from A/B/C to A/B/D
        // notifies only C here, while the loop below notifies A, B and D.
        if ((before || after) && before == after)
            break;
        if (before)
            before->OnFocusChange(old, now);
    }
    OnFocusChange(old, now); // the container part
    for (int depth = 1; depth <= RGUI_MAX_LEVEL; ++depth) {
        CRGui* w = now.GetAncestor(depth);
        if (!w)
            break;
        w->OnFocusChange(old, now);
    }
    ShowFocus(TRUE);
}

// Returns FALSE both when the focus widget refuses to let go and when no tab stop is left in that
// direction. Without a focus, the search starts at the beginning for FOCUS_NEXT and at the end
// otherwise.
BOOL CRGuiRoot::MoveFocus(int dir)
{
    CRGuiPath path(this);
    if (m_focus) {
        if (!m_focus->CanLoseFocus())
            return FALSE;
        EndEdit();
        path.Set(m_focus);
    } else if (dir == FOCUS_NEXT) {
        path.SetBegin(this);
    } else {
        path.SetEnd(this);
    }
    CRGui* w = path.Step(dir);
    while (w && !w->IsTabStop())
        w = path.Step(dir);
    if (w) {
        ApplyFocus(w);
        return TRUE;
    }
    // EndEdit has already hidden the editor, so the old focus is applied again; its widget is
    // notified as if newly focused.
    if (m_focus)
        ApplyFocus(m_focus);
    return FALSE;
}

BOOL CRGuiRoot::ClearFocusWithin(const CRGui* widget)
{
    if (!m_focus || !m_focus->IsWithin(widget))
        return FALSE;
    // Forced, so a widget that refuses to lose the focus cannot keep it.
    SetFocusWidget(nullptr, TRUE);
    return TRUE;
}

CRGui* CRGuiRoot::GetFocusAncestor(int depth)
{
    return m_focus && m_path ? m_path->GetAncestor(depth) : nullptr;
}

void CRGuiRoot::TakeWindowFocus()
{
    if (m_hWnd && ::GetFocus() != m_hWnd)
        ::SetFocus(m_hWnd);
}

// The widget must already have the focus, because PositionEditor places the editor over m_focus.
// The editor is created on first use and then rebound for each widget.
void CRGuiRoot::BeginEdit(CRGui* widget, BOOL dropButton)
{
    if (!widget)
        return;
    // Offsets added to the widget's rectangle, hence negative on the right and bottom. A frame of
    // 2 pixels all round makes them 4, 3, -3, -3, and a 16-pixel drop button makes the right one
    // -19.
    m_editInsets = {2, 1, -1, -1};
    const UINT state = widget->GetDrawState();
    if (state & RGS_FRAMED) {
        RECT frame = {0, 0, 0, 0};
        AdjustFrameRect(&frame, state);
        // AdjustFrameRect moved the empty rectangle's edges inward by the frame widths.
        m_editInsets.left += frame.left;
        m_editInsets.top += frame.top;
        m_editInsets.right += frame.right;
        m_editInsets.bottom += frame.bottom;
    }
    if (dropButton) {
        RECT button;
        GetDropButtonRect(widget, &button);
        m_editInsets.right -= button.right - button.left;
    }
    if (!m_editor && GetEditorFactory())
        m_editor = GetEditorFactory()(this);
    if (!m_editor)
        return;
    m_editor->m_root = this;
    m_editor->Bind(widget);
    // Must precede PositionEditor, which does nothing without an active control.
    m_activeCtrl = m_editor;
    PositionEditor(TRUE);
    if (HWND h = m_editor->GetHwnd()) {
        CFont* font = GetDefaultFont();
        ::SendMessage(h, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font->m_hObject : nullptr), TRUE);
    }
    m_editor->LoadText();
}

void CRGuiRoot::EndEdit()
{
    if (!m_activeCtrl)
        return;
    if (m_dropList)
        PostCommand(RGC_DROPSELECT, -1);
    CRGuiCtrl* control = m_activeCtrl;
    // Cleared before the window focus moves, so a nested EndEdit returns at once. The root takes
    // the focus before the control is hidden, so the focus is not lost with it.
    m_activeCtrl = nullptr;
    TakeWindowFocus();
    control->Hide();
}

void CRGuiRoot::OnEditKillFocus(CRGuiCtrl*, CWnd* newFocus)
{
    if (!GetDropOwner())
        return;
    // Focus moving into the list itself keeps it open; a move to any other window, or to none,
    // cancels it.
    if (!newFocus || newFocus->m_hWnd != m_dropList->m_hWnd)
        PostCommand(RGC_DROPSELECT, -1);
}

void CRGuiRoot::PositionEditor(BOOL force)
{
    if (!m_focus || !m_activeCtrl)
        return;
    // Without force, an editor that was hidden stays hidden.
    if (!force && m_activeCtrl->m_hidden)
        return;
    RECT r;
    m_focus->GetRect(&r);
    r.left += m_editInsets.left;
    r.top += m_editInsets.top;
    r.right += m_editInsets.right;
    r.bottom += m_editInsets.bottom;
    m_activeCtrl->Show(r, TRUE);
}

// Unlike EndEdit, this keeps m_activeCtrl, so PositionEditor can show the editor again once the
// widget is back in view.
void CRGuiRoot::HideEditor()
{
    if (m_activeCtrl)
        m_activeCtrl->Hide();
}

void CRGuiRoot::ShowFocus(BOOL scroll)
{
    if (!m_focus)
        return;
    if (scroll) {
        m_focus->EnsureVisible(nullptr);
        PositionEditor(TRUE);
    } else if (m_focus->IsRectVisible()) {
        PositionEditor(TRUE);
    } else {
        HideEditor();
    }
}

int CRGuiRoot::GetDropButtonRect(CRGui* w, RECT* out)
{
    RECT r;
    w->GetRect(&r);
    if (w->GetDrawState() & RGS_FRAMED) {
        const int fw = m_metrics[RGM_FRAMEWIDTH];
        r.top += fw;
        r.bottom -= fw;
        r.right -= fw;
    }
    // The button is a square as high as the field's inside: an unframed field from x 10 to 210 and
    // y 20 to 40 has its button from x 190 to 210.
    r.left = r.right - (r.bottom - r.top);
    *out = r;
    return r.left;
}
