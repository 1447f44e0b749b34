// CDialog.h: CDialog, a dialog made from a template of the current resource module: modal
// (DoModal) or modeless (Create).
//
// DoModal: a template the module lacks answers -1 and makes nothing. Otherwise the parent (or
// the active window) is disabled, the dialog is made, OnInitDialog runs (its answer decides
// whether the first tab stop gets the focus), the dialog is centred unless OnInitDialog moved
// it, then it is offered to the UI backend (ModalDialogRequest with the object and its class:
// a test script receives it there) and its modal loop runs until EndDialog; the parent is
// enabled again and the window destroyed; DoModal answers EndDialog's result. Enter presses the
// default button (IDOK: OnOK reads the controls with UpdateData(TRUE) and ends only when that
// succeeds), Escape and the close box send IDCANCEL (OnCancel ends with IDCANCEL). EndDialog
// may also come from another thread (::EndDialog on the window).
#pragma once

#include "platform/mfc/CWnd.h"
#include "platform/win32/dialog.h"

#include <string>
#include <thread>

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    explicit CDialog(LPCTSTR templateName, CWnd* parent = nullptr);
    ~CDialog() override;

    // Modal: answers the result given to EndDialog, -1 when the dialog could not be made.
    virtual INT_PTR DoModal();
    // Modeless: FALSE (and no window) when the template is missing or the dialog is refused.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    BOOL Create(LPCTSTR templateName, CWnd* parent = nullptr);
    BOOL CreateIndirect(const vt::win32::DialogTemplate& tmpl, CWnd* parent = nullptr);
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void GotoDlgCtrl(CWnd* control);
    void SetDefID(UINT id);
    DWORD GetDefID() const;
    void MapDialogRect(LPRECT rect) const { ::MapDialogRect(m_hWnd, rect); }

    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL ContinueModal() override;
    void EndModalLoop(int result) override;

    UINT m_nIDHelp = 0;
    LPCTSTR m_lpszTemplateName = nullptr; // MAKEINTRESOURCE(id) or a symbol name
    CWnd* m_pParentWnd = nullptr;

protected:
    afx_msg LRESULT HandleInitDialog(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    bool FindTemplate(vt::win32::DialogTemplate& out) const;
    BOOL CreateDlgIndirect(const vt::win32::DialogTemplate& tmpl, HWND parent);
    std::string m_templateNameText;
    std::thread::id m_thread;
    RECT m_rectBeforeInit{};
};
