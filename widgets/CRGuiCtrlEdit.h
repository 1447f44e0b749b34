// CRGuiCtrlEdit.h: the in-place editor: an EDIT window (control id 5001, a child of the root)
// laid over the focused text field. The root makes one on the first BeginEdit and reuses it;
// its style is rebuilt when the next field needs another justification or line mode. It
// routes Tab, Escape, pages and function keys (and Return, Up and Down of single-line fields)
// to the bound field, reports every change as RGC_EDITCHANGE with its origin (0 typing,
// 1 paste or ReplaceSel, 2 LoadText), and hands its text to the field only on Commit.
#pragma once

#include "widgets/CRGuiCtrl.h"

#include "platform/mfc/CEdit.h"

class CRGuiEdit;

#define RGUI_EDITOR_CONTROL_ID 5001

class CRGuiCtrlEdit : public CEdit, public CRGuiCtrl {
public:
    explicit CRGuiCtrlEdit(CRGuiRoot* root);
    ~CRGuiCtrlEdit() override;

    // The root's default editor factory.
    static CRGuiCtrl* Make(CRGuiRoot* root);

    void Bind(CRGui* widget) override;
    CRGui* GetWidget() override;
    void Detach() override;
    BOOL GetSelText(CString& text) override;
    void LoadText() override;
    void GetText(CString& text) override;
    BOOL IsModified() override;
    BOOL Commit(CString& error, BOOL force) override;
    void BeforePaint() override;
    void AfterPaint() override;
    void ReplaceSel(const char* text, BOOL all) override;
    void Focus() override;
    void Hide() override;
    void Show(const RECT& rect, BOOL force) override;
    HWND GetHwnd() override { return m_hWnd; }

    int m_caretHeight = -1;
    int m_changeOrigin = 0;
    BOOL m_created = FALSE;
    CRGuiEdit* m_widget = nullptr;

protected:
    afx_msg void OnEditCopy();
    afx_msg void OnEditCut();
    afx_msg void OnEditPaste();
    afx_msg void OnChange();
    afx_msg void OnChar(UINT ch, UINT repeat, UINT flags);
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg UINT OnGetDlgCode();
    afx_msg void OnSetFocus(CWnd* oldWnd);
    afx_msg void OnKillFocus(CWnd* newWnd);
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()

private:
    void MakeCaret();
    void DropCaret();
    BOOL HasKeyboardFocus() const;
};
