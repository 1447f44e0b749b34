// CRHtmlCtrl.h: the HTML view as a plain child control of a dialog or a root window. It
// never deletes itself (its owner deletes it, or it is a member of its dialog), releases the
// browser object when its window goes, and turns links whose address begins with "app:" (in
// any case) into OnAppLink instead of a navigation.
#pragma once

#include "platform/html/CHtmlView.h"

class CRHtmlCtrl : public CHtmlView {
    DECLARE_DYNAMIC(CRHtmlCtrl)
public:
    // WS_CHILD | WS_VISIBLE at the rectangle.
    BOOL CreateAt(const RECT* rect, CWnd* parent, UINT id);
    // Replaces the dialog's placeholder control `nID` by the view, at its place and with its
    // id; FALSE when the dialog has no such control.
    BOOL CreateFromStatic(UINT nID, CWnd* dialog);
    // The rest of a clicked "app:" address; nothing here.
    virtual void OnAppLink(const char* text);

    void OnBeforeNavigate2(LPCTSTR url, DWORD flags, LPCTSTR targetFrameName, CByteArray& postedData,
                           LPCTSTR headers, BOOL* cancel) override;

protected:
    void PostNcDestroy() override;
    afx_msg void OnDestroy();
    DECLARE_MESSAGE_MAP()
};
