// CRGuiCtrlEdit.cpp: the in-place EDIT editor: showing and restyling it over a field, text
// transfer, key routing and its own caret.
#include "widgets/CRGuiCtrlEdit.h"

#include "widgets/CRGuiEdit.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/sysparams.h"

#ifndef ID_EDIT_CUT
#define ID_EDIT_CUT 0xE123
#endif
#ifndef ID_EDIT_PASTE
#define ID_EDIT_PASTE 0xE125
#endif

namespace {

// The styles Show compares to decide whether the window must be made again, as an EDIT does not
// take most of them after creation. ES_WANTRETURN is left out because each window gets it.
const DWORD kStyleBits = ES_CENTER | ES_RIGHT | ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL;

// Navigation keys reach the field; the others are the EDIT's own.
BOOL IsNavigation(UINT vk)
{
    // The range from VK_PRIOR to VK_DOWN covers Page Up, Page Down, End, Home and the four arrows.
    return vk == VK_TAB || vk == VK_RETURN || vk == VK_ESCAPE || (vk >= VK_PRIOR && vk <= VK_DOWN) ||
           vk == VK_INSERT || vk == VK_DELETE || (vk >= VK_F1 && vk <= VK_F24);
}

} // namespace

BEGIN_MESSAGE_MAP(CRGuiCtrlEdit, CEdit)
    ON_COMMAND(ID_EDIT_COPY, &CRGuiCtrlEdit::OnEditCopy)
    ON_COMMAND(ID_EDIT_CUT, &CRGuiCtrlEdit::OnEditCut)
    ON_COMMAND(ID_EDIT_PASTE, &CRGuiCtrlEdit::OnEditPaste)
    ON_CONTROL_REFLECT(EN_CHANGE, &CRGuiCtrlEdit::OnChange)
    ON_WM_CHAR()
    ON_WM_KEYDOWN()
    ON_WM_GETDLGCODE()
    ON_WM_SETFOCUS()
    ON_WM_KILLFOCUS()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

CRGuiCtrlEdit::CRGuiCtrlEdit(CRGuiRoot* root)
{
    m_root = root;
}

// Destroyed here while the object is still whole, so its own message handlers run. They may call
// the root, which must therefore still exist.
CRGuiCtrlEdit::~CRGuiCtrlEdit()
{
    if (m_hWnd)
        DestroyWindow();
}

CRGuiCtrl* CRGuiCtrlEdit::Make(CRGuiRoot* root)
{
    return new CRGuiCtrlEdit(root);
}

void CRGuiCtrlEdit::Bind(CRGui* widget)
{
    // A widget that is not an edit field binds as null. The text is not loaded here; that takes a
    // separate LoadText.
    m_widget = dynamic_cast<CRGuiEdit*>(widget);
}

CRGui* CRGuiCtrlEdit::GetWidget()
{
    return m_widget;
}

// Drops unsaved text, so a Commit that matters has to come first.
void CRGuiCtrlEdit::Detach()
{
    if (m_hWnd)
        SetModify(FALSE);
    m_widget = nullptr;
}

BOOL CRGuiCtrlEdit::GetSelText(CString& text)
{
    text.Empty();
    if (!m_hWnd)
        return FALSE;
    int start = 0, end = 0;
    GetSel(start, end);
    if (start >= end)
        return FALSE;
    CString all;
    GetWindowText(all);
    // Keeps the range inside the text that was read. In "hello", a selection from 1 to 3 gives
    // "el".
    if (end > all.GetLength())
        end = all.GetLength();
    text = all.Mid(start, end - start);
    return TRUE;
}

void CRGuiCtrlEdit::LoadText()
{
    if (!m_hWnd)
        return;
    // The change notice arrives while the text is being set, and OnChange passes this value on: 2
    // for text put in by the editor itself, 1 for a paste command or ReplaceSel, 0 otherwise.
    m_changeOrigin = 2;
    SetWindowText(m_widget ? static_cast<const char*>(m_widget->GetEditText()) : "");
    m_changeOrigin = 0;
    SetSel(0, -1);
    SetModify(FALSE);
}

void CRGuiCtrlEdit::GetText(CString& text)
{
    text.Empty();
    if (m_hWnd)
        GetWindowText(text);
}

BOOL CRGuiCtrlEdit::IsModified()
{
    return m_hWnd && GetModify();
}

// TRUE also when there is nothing to store. A refused text keeps its modified flag, so the next
// Commit tries it again.
BOOL CRGuiCtrlEdit::Commit(CString& error, BOOL force)
{
    if (!m_hWnd || !m_widget)
        return TRUE;
    const BOOL modified = GetModify();
    if (!modified && !force)
        return TRUE;
    CString text;
    GetWindowText(text);
    const BOOL ok = m_widget->StoreText(text, error);
    if (ok)
        SetModify(FALSE);
    return ok;
}

void CRGuiCtrlEdit::ReplaceSel(const char* text, BOOL all)
{
    if (!m_hWnd)
        return;
    m_changeOrigin = 1;
    if (all)
        SetWindowText(text);
    else
        CEdit::ReplaceSel(text, TRUE);
    m_changeOrigin = 0;
    // Setting the window text does not mark it as changed; without this, Commit would skip the new
    // text unless forced.
    SetModify(TRUE);
}

BOOL CRGuiCtrlEdit::HasKeyboardFocus() const
{
    return m_hWnd && ::GetFocus() == m_hWnd;
}

// Replaces the EDIT's caret with one of the height found in Show. A thread has one caret, so
// callers make sure this window has the keyboard focus.
void CRGuiCtrlEdit::MakeCaret()
{
    if (!m_hWnd)
        return;
    if (m_caretHeight < 0)
        m_caretHeight = 0;
    ::CreateCaret(m_hWnd, nullptr, ::GetSystemMetrics(SM_CXBORDER), m_caretHeight);
    ::ShowCaret(m_hWnd);
}

void CRGuiCtrlEdit::DropCaret()
{
    ::HideCaret(m_hWnd);
    ::DestroyCaret();
}

// Takes the caret off the screen so that painting does not leave traces of it; AfterPaint puts it
// back.
void CRGuiCtrlEdit::BeforePaint()
{
    if (HasKeyboardFocus())
        DropCaret();
}

void CRGuiCtrlEdit::AfterPaint()
{
    if (HasKeyboardFocus())
        MakeCaret();
}

void CRGuiCtrlEdit::Focus()
{
    if (!m_hidden && m_hWnd)
        CEdit::SetFocus();
}

void CRGuiCtrlEdit::Hide()
{
    if (m_hWnd && IsWindowVisible())
        ShowWindow(SW_HIDE);
    // Set even without a window, so a later Show does nothing unless forced.
    m_hidden = TRUE;
}

void CRGuiCtrlEdit::Show(const RECT& rect, BOOL force)
{
    if (m_hidden && !force)
        return;
    const int justify = m_widget ? m_widget->m_justify : 0;
    const BOOL multi = m_widget ? m_widget->m_multiLine : FALSE;
    DWORD want = justify == 1 ? ES_CENTER : justify == 2 ? ES_RIGHT : ES_LEFT;
    want |= multi ? (ES_MULTILINE | ES_AUTOVSCROLL) : ES_AUTOHSCROLL;
    CString saved;
    BOOL restore = FALSE;
    // A field with other justification or line mode needs a new window. Going from centred
    // single-line to centred multi-line swaps ES_AUTOHSCROLL for the two multi-line bits, so the
    // window is destroyed and its text carried over.
    if (m_hWnd && (GetStyle() & kStyleBits) != want) {
        GetWindowText(saved);
        restore = TRUE;
        DestroyWindow();
    }
    if (!m_hWnd) {
        CWnd* parent = m_root;
        // On failure m_hidden keeps its value, so the editor is not reported as shown.
        if (!parent || !parent->m_hWnd || !Create(WS_CHILD | ES_WANTRETURN | want, rect, parent, RGUI_EDITOR_CONTROL_ID))
            return;
        m_created = TRUE;
        if (restore) {
            m_changeOrigin = 2;
            SetWindowText(saved);
            m_changeOrigin = 0;
        }
    }
    // An EDIT takes a limit of 0 as its own maximum.
    LimitText(m_widget ? m_widget->GetMaxLength() : 0);
    MoveWindow(&rect, TRUE);
    ShowWindow(SW_SHOW);
    CEdit::SetFocus();
    if (multi) {
        TEXTMETRIC tm{};
        if (HDC dc = ::GetDC(m_hWnd)) {
            HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessage(WM_GETFONT));
            // A fresh device context has the system font, so the control's font must be selected
            // before measuring. A height of 16 gives a caret of 18.
            HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
            ::GetTextMetrics(dc, &tm);
            if (old)
                ::SelectObject(dc, old);
            ::ReleaseDC(m_hWnd, dc);
        }
        m_caretHeight = tm.tmHeight + 2;
    } else {
        RECT client{};
        ::GetClientRect(m_hWnd, &client);
        m_caretHeight = client.bottom - client.top;
    }
    // SetFocus above may already have made a caret with the previous field's height, so it is made
    // again.
    if (HasKeyboardFocus())
        MakeCaret();
    m_hidden = FALSE;
}

// Messages.

void CRGuiCtrlEdit::OnEditCopy()
{
    SendMessage(WM_COPY);
}

void CRGuiCtrlEdit::OnEditCut()
{
    SendMessage(WM_CUT);
}

void CRGuiCtrlEdit::OnEditPaste()
{
    // SendMessage returns after the paste is done, so the change notice falls between these two
    // assignments.
    m_changeOrigin = 1;
    SendMessage(WM_PASTE);
    m_changeOrigin = 0;
}

void CRGuiCtrlEdit::OnChange()
{
    if (m_root)
        m_root->DispatchCommand(RGC_EDITCHANGE, m_changeOrigin);
}

void CRGuiCtrlEdit::OnChar(UINT ch, UINT, UINT)
{
    // Tab and Escape never reach the EDIT; Return only in a multi-line field, where it breaks
    // the line (its key stays with the EDIT there).
    if (ch == 9 || ch == 27 || (ch == 13 && !(m_widget && m_widget->m_multiLine)))
        return;
    if (m_root)
        m_root->DispatchCommand(RGC_SHOWFOCUS, 0);
    // Hands the message being handled to the EDIT with its original parameters.
    Default();
}

// Offers a navigation key first to the drop list, then to the widget, and last to the EDIT; the
// first to take it ends the routing. Other keys go straight to the EDIT.
void CRGuiCtrlEdit::OnKeyDown(UINT vk, UINT, UINT)
{
    if (!IsNavigation(vk)) {
        Default();
        return;
    }
    if (m_root) {
        m_root->DispatchCommand(RGC_SHOWFOCUS, 0);
        if (m_root->ForwardKeyToDrop(vk))
            return;
    }
    if (m_widget) {
        BOOL toWidget;
        switch (vk) {
        // These move the caret or delete within the text, so the widget does not see them.
        case VK_END: case VK_HOME: case VK_LEFT: case VK_RIGHT: case VK_DELETE:
            toWidget = FALSE;
            break;
        case VK_RETURN: case VK_UP: case VK_DOWN:
            // In a multi-line field Return breaks the line and the arrows move between lines, so
            // the EDIT keeps them. In a single-line field the widget gets them.
            toWidget = !m_widget->m_multiLine;
            break;
        default:
            toWidget = TRUE;
            break;
        }
        if (toWidget && m_widget->OnKeyDown(vk))
            return;
    }
    Default();
}

UINT CRGuiCtrlEdit::OnGetDlgCode()
{
    // Without this a dialog would use Tab, Return and the arrows itself, and OnKeyDown would not
    // get them.
    return DLGC_WANTALLKEYS;
}

void CRGuiCtrlEdit::OnSetFocus(CWnd* oldWnd)
{
    // The EDIT makes its own caret while gaining the focus, so ours must come after it.
    CEdit::OnSetFocus(oldWnd);
    MakeCaret();
}

void CRGuiCtrlEdit::OnKillFocus(CWnd* newWnd)
{
    CEdit::OnKillFocus(newWnd);
    // The root is told which window takes the focus before the caret goes.
    if (m_root)
        m_root->OnEditKillFocus(this, newWnd);
    DropCaret();
}

void CRGuiCtrlEdit::OnDestroy()
{
    CEdit::OnDestroy();
    // Also reached when Show replaces the window, which then sets the flag again.
    m_created = FALSE;
}
