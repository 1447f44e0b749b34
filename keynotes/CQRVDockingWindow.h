// CQRVDockingWindow.h: a dialog bar that docks on any side of the CAD host's frame or floats,
// and that, while docked, has a 6-pixel splitter strip on the edge facing the drawing: dragging
// the strip sets the bar's docked width (docked left or right) or height (top or bottom).
//
// The docked size is the dialog bar's m_sizeDefault (at first the template's size). A drag that
// would leave 18 pixels or less keeps the docked size and starts the next drag from 6 pixels;
// otherwise the size is at least the minimum tracking width (SM_CXMINTRACK), or three times
// the minimum tracking height. With the Ctrl key down, a press on the strip starts the bar's
// docking drag instead. A floating bar has no strip; its floating frame's sizing border sets
// its size through the dynamic layout.
//
// The content initialises on WM_USER + 1, posted when the window is made: the stored resource
// module is current meanwhile, the controls get their data (UpdateData(FALSE)), and OnInitBar
// runs.
#pragma once

#include "platform/mfc/CControlBar.h"

#define WM_QRV_INITBAR (WM_USER + 1)

class CQRVDockingWindow : public CDialogBar {
public:
    CQRVDockingWindow() = default;
    ~CQRVDockingWindow() override = default;

    // Creates the bar from the template; FALSE when that fails. The current size becomes the
    // docked size, and the host's command line keeps the keyboard.
    virtual BOOL Create(CFrameWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    // The content's initialisation (on WM_USER + 1); nothing in the base.
    virtual void OnInitBar() {}
    // Asked when the bar is told to close; nothing in the base, and the bar stays.
    virtual void OnCloseBar() {}

    CSize CalcDynamicLayout(int nLength, DWORD nMode) override;

    // The strip in client coordinates; false when there is none (floating, or no side).
    bool GetSplitterRect(CRect& rect);

    // The module made current while the content initialises.
    HINSTANCE m_hResource = nullptr;

    // The size a splitter drag starts from.
    CSize GetCurrentSize() const { return CSize(m_cxCurrent, m_cyCurrent); }
    DWORD GetEdge() const { return m_dwEdge; }
    BOOL IsSplitterDragging() const { return m_bDragging; }
    // The tracking line during a drag (client coordinates of the tracking frame).
    CRect GetTrackRect() const { return m_rcTrack; }

protected:
    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg LRESULT OnInitBarMessage(WPARAM, LPARAM);
    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    DECLARE_MESSAGE_MAP()

private:
    void SetSplitterCursor(CPoint client);
    void DrawTrack();
    void TrackTo(CPoint screen);

    DWORD m_dwEdge = CBRS_ALIGN_LEFT;
    int m_cxCurrent = 0;
    int m_cyCurrent = 0;
    CFrameWnd* m_pTrackFrame = nullptr;
    BOOL m_bDragging = FALSE;
    CRect m_rcTrack;
    CPoint m_ptStart;
    CPoint m_ptLast;
};
