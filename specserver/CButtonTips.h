// CButtonTips.h: an owner-drawn push button that shows an icon (one while pressed or under the
// mouse, another otherwise) beside or above its text, flat or raised, with a tooltip.
//
// The button turns itself owner-drawn when it takes over its window. A flat button (or one
// with alwaysTrack) follows the mouse by holding the capture while the pointer is over it;
// the "in" look (iconIn, the "in" colours) shows while it is pressed or under the mouse. While
// keepLook is set the button ignores icon changes and mouse tracking and keeps its style.
#pragma once

#include "platform/mfc/CButton.h"
#include "platform/mfc/CToolTipCtrl.h"

class CButtonTips : public CButton {
    DECLARE_DYNAMIC(CButtonTips)
public:
    CButtonTips();
    ~CButtonTips() override;

    // Loads both icons of the resource module (the out icon is the in icon when idOut is 0);
    // FALSE, nothing changed, while keepLook is set or when these two ids are loaded already.
    BOOL SetIcon(HINSTANCE instance, UINT idIn, UINT idOut, int width, int height);
    void SetFlat(BOOL on);

    void PreSubclassWindow() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;

    CToolTipCtrl* tip = nullptr;
    CString tipText;
    HICON iconIn = nullptr;
    HICON iconOut = nullptr;
    UINT idIn = 0;
    UINT idOut = 0;
    int iconWidth = 0;
    int iconHeight = 0;
    BOOL flat = FALSE;
    BOOL drawBorder = TRUE;
    BOOL mouseOver = FALSE;
    BOOL showText = TRUE;
    int iconAlign = 0; // 0: icon left of the text, 1: icon above it
    BOOL alwaysTrack = FALSE;
    BOOL keepLook = FALSE;
    COLORREF backOut, textOut, backIn, textIn;

protected:
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnKillFocus(CWnd* newWnd);
    DECLARE_MESSAGE_MAP()
};
