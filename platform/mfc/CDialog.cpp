// CDialog.cpp: modal and modeless dialogs from resource templates.
#include "platform/mfc/CDialog.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/dialog.h"
#include "platform/win32/resources.h"
#include "platform/win32/ui.h"

#include <typeinfo>

// Makes dialogs from templates and runs them modal or modeless. Both ways create the window
// through CreateDlgIndirect, and WM_INITDIALOG brings HandleInitDialog and then OnInitDialog into
// play. A modal run lasts while WF_CONTINUEMODAL is set: EndDialog clears it through EndModalLoop,
// or ContinueModal does so when it finds a result left by ::EndDialog. Either way the result waits
// in m_nModalResult until DoModal has taken the window down.
IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, &CDialog::OnOK)
    ON_COMMAND(IDCANCEL, &CDialog::OnCancel)
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent)
    : m_nIDHelp(templateId), m_lpszTemplateName(MAKEINTRESOURCE(templateId)), m_pParentWnd(parent)
{
}

CDialog::CDialog(LPCTSTR templateName, CWnd* parent) : m_pParentWnd(parent)
{
    // A symbol name is copied and the pointer aimed at the copy, so the caller's buffer need not
    // outlive this call. An id packed into the pointer has no text to copy.
    if (templateName && !IS_INTRESOURCE(templateName)) {
        m_templateNameText = templateName;
        m_lpszTemplateName = m_templateNameText.c_str();
    } else {
        m_lpszTemplateName = templateName;
        m_nIDHelp = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName));
    }
}

CDialog::~CDialog()
{
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::DestroyWindow(m_hWnd); // WM_NCDESTROY lets go of the handle while this is still a CDialog
}

bool CDialog::FindTemplate(vt::win32::DialogTemplate& out) const
{
    if (!m_lpszTemplateName)
        return false;
    HINSTANCE module = AfxGetResourceHandle();
    UINT id = 0;
    if (IS_INTRESOURCE(m_lpszTemplateName)) {
        id = static_cast<UINT>(reinterpret_cast<ULONG_PTR>(m_lpszTemplateName));
    } else {
        // Templates are looked up by number, so a symbol name is first resolved to its value.
        long value = 0;
        if (!vt::win32::FindResourceSymbol(module, m_lpszTemplateName, value))
            return false;
        id = static_cast<UINT>(value);
    }
    return vt::win32::FindDialogTemplate(module, id, out);
}

BOOL CDialog::CreateDlgIndirect(const vt::win32::DialogTemplate& tmpl, HWND parent)
{
    // Set before the window exists, because OnInitDialog may already call EndDialog, which
    // compares the calling thread with this one.
    m_thread = std::this_thread::get_id();
    BeginCreateHook();
    HWND made = ::CreateDialogIndirectParam(AfxGetResourceHandle(), &tmpl, parent, nullptr, 0);
    if (!EndCreateHook(made)) {
        if (made && ::IsWindow(made))
            ::DestroyWindow(made);
        return FALSE;
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    vt::win32::DialogTemplate tmpl;
    if (m_hWnd || !FindTemplate(tmpl))
        return -1;
    // The program is ending or the command was cancelled: the dialog is not made (its
    // initialisation would start its work, a request to a server for example).
    if (vt::win32::ModalBreakRequested()) {
        m_nModalResult = IDCANCEL;
        return IDCANCEL;
    }
    HWND parent = m_pParentWnd ? m_pParentWnd->m_hWnd : ::GetActiveWindow();
    // A child window given as parent is replaced by its top-level window; disabling the child
    // alone would leave the rest of that window open to input.
    if (parent)
        parent = ::GetAncestor(parent, GA_ROOT);
    // Remembers whether the parent was enabled: one that was already disabled, say by an outer
    // modal dialog, must not be enabled when this one closes.
    const bool enableParent = parent && ::IsWindowEnabled(parent);
    if (enableParent)
        ::EnableWindow(parent, FALSE);

    m_nModalResult = -1;
    // Set before creation so that an EndDialog inside OnInitDialog can clear it; the ContinueModal
    // check below then skips the loop.
    m_nFlags |= WF_CONTINUEMODAL;
    if (CreateDlgIndirect(tmpl, parent)) {
        m_nFlags |= WF_MODALLOOP;
        if (ContinueModal()) {
            if (!::IsWindowVisible(m_hWnd))
                ::ShowWindow(m_hWnd, SW_SHOWNORMAL);
            // The loop's callbacks need a handle of their own, since m_hWnd is let go when the
            // window is destroyed.
            HWND self = m_hWnd;
            vt::win32::RunModalDialog(
                self, tmpl.id, dynamic_cast<void*>(this), &typeid(*this),
                [this, self] { return !::IsWindow(self) || !ContinueModal(); },
                [this](INT_PTR r) { EndDialog(static_cast<int>(r)); },
                [self](MSG& msg) { return WalkPreTranslateTree(self, &msg) != FALSE; });
            if (::IsWindow(self))
                ContinueModal(); // takes a result that ::EndDialog left
        }
        m_nFlags &= ~(WF_MODALLOOP | WF_CONTINUEMODAL);
    } else {
        m_nFlags &= ~WF_CONTINUEMODAL;
        // Overwrites a result that OnInitDialog may have set before the creation failed.
        m_nModalResult = -1;
    }
    // The parent comes back before the dialog goes, so that it is what becomes active.
    if (enableParent)
        ::EnableWindow(parent, TRUE);
    if (m_hWnd) {
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                       SWP_HIDEWINDOW | SWP_NOSIZE | SWP_NOMOVE | SWP_NOACTIVATE | SWP_NOZORDER);
        if (parent && ::IsWindow(parent) && ::GetActiveWindow() == m_hWnd)
            ::SetActiveWindow(parent);
        DestroyWindow();
    }
    return m_nModalResult;
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    m_lpszTemplateName = MAKEINTRESOURCE(templateId);
    m_nIDHelp = templateId;
    // A null parent keeps the one given to the constructor.
    if (parent)
        m_pParentWnd = parent;
    vt::win32::DialogTemplate tmpl;
    if (m_hWnd || !FindTemplate(tmpl))
        return FALSE;
    return CreateDlgIndirect(tmpl, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::Create(LPCTSTR templateName, CWnd* parent)
{
    if (templateName && !IS_INTRESOURCE(templateName)) {
        m_templateNameText = templateName;
        m_lpszTemplateName = m_templateNameText.c_str();
    } else {
        // A null name ends up here as id 0, which FindTemplate refuses.
        return Create(static_cast<UINT>(reinterpret_cast<ULONG_PTR>(templateName)), parent);
    }
    if (parent)
        m_pParentWnd = parent;
    vt::win32::DialogTemplate tmpl;
    if (m_hWnd || !FindTemplate(tmpl))
        return FALSE;
    return CreateDlgIndirect(tmpl, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

BOOL CDialog::CreateIndirect(const vt::win32::DialogTemplate& tmpl, CWnd* parent)
{
    if (parent)
        m_pParentWnd = parent;
    if (m_hWnd)
        return FALSE;
    return CreateDlgIndirect(tmpl, m_pParentWnd ? m_pParentWnd->m_hWnd : nullptr);
}

void CDialog::EndDialog(int result)
{
    if (!m_hWnd)
        return;
    ::EndDialog(m_hWnd, result); // any thread: sets the result and wakes the loop
    // On another thread the flags and m_nModalResult are left alone; the loop's own thread
    // collects the result in ContinueModal.
    if (std::this_thread::get_id() == m_thread && (m_nFlags & (WF_MODALLOOP | WF_CONTINUEMODAL)))
        EndModalLoop(result);
}

BOOL CDialog::ContinueModal()
{
    if (!(m_nFlags & WF_CONTINUEMODAL))
        return FALSE;
    INT_PTR r = 0;
    // After ::EndDialog(window, 5), r is 5: it becomes the modal result and the flag is cleared,
    // so later calls stop at the test above.
    if (m_hWnd && vt::win32::DialogEnded(m_hWnd, &r)) {
        // Ended with ::EndDialog (perhaps from another thread).
        m_nModalResult = static_cast<int>(r);
        m_nFlags &= ~WF_CONTINUEMODAL;
        return FALSE;
    }
    return TRUE;
}

void CDialog::EndModalLoop(int result)
{
    m_nModalResult = result;
    m_nFlags &= ~WF_CONTINUEMODAL;
}

LRESULT CDialog::HandleInitDialog(WPARAM, LPARAM)
{
    ::GetWindowRect(m_hWnd, &m_rectBeforeInit);
    const BOOL focusFirst = OnInitDialog();
    // OnInitDialog may have destroyed the window, hence the handle check.
    if (m_hWnd && !(GetStyle() & WS_CHILD)) {
        RECT now;
        ::GetWindowRect(m_hWnd, &now);
        // Only the top left corner counts: going from (100, 100) to (100, 120) is a move, while a
        // dialog that was merely resized is still centred.
        const bool moved = now.left != m_rectBeforeInit.left || now.top != m_rectBeforeInit.top;
        if (!moved && !(GetStyle() & DS_ABSALIGN))
            CenterWindow();
    }
    return focusFirst;
}

BOOL CDialog::OnInitDialog()
{
    // Members must have their values by now: an override that sets them after calling this has to
    // call UpdateData(FALSE) again.
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return; // the failing control has the focus; the dialog stays open
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::NextDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 0, 0); }

void CDialog::PrevDlgCtrl() const { ::SendMessage(m_hWnd, WM_NEXTDLGCTL, 1, 0); }

void CDialog::GotoDlgCtrl(CWnd* control)
{
    // TRUE in the last parameter makes the message take a window handle; NextDlgCtrl and
    // PrevDlgCtrl pass 0 there, so their 0 or 1 is a direction.
    if (control && control->m_hWnd)
        ::SendMessage(m_hWnd, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(control->m_hWnd), TRUE);
}

void CDialog::SetDefID(UINT id) { ::SendMessage(m_hWnd, DM_SETDEFID, id, 0); }

DWORD CDialog::GetDefID() const { return static_cast<DWORD>(::SendMessage(m_hWnd, DM_GETDEFID, 0, 0)); }

BOOL CDialog::PreTranslateMessage(MSG* msg)
{
    // The dialog keys: only keyboard input goes through the dialog manager here.
    if (msg->message < WM_KEYFIRST || msg->message > WM_KEYLAST || !m_hWnd)
        return FALSE;
    // Keys meant for windows outside this dialog are left for others to translate.
    if (msg->hwnd != m_hWnd && !::IsChild(m_hWnd, msg->hwnd))
        return FALSE;
    return ::IsDialogMessage(m_hWnd, msg);
}
