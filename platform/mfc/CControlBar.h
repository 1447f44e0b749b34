// CControlBar.h: control bars that dock on the sides of a frame window or float in a small
// frame of their own: CControlBar, CDialogBar (a bar made from a dialog template), the dock
// bars a frame makes with EnableDocking, and the floating frame.
//
// A bar created with a frame as its parent belongs to that frame (m_pDockSite). The frame's
// DockControlBar puts it into one of its four dock bars (children of the frame, laid out by
// RecalcLayout along the frame's edges), FloatControlBar into a floating frame (a pop-up owned
// by the frame). A dock bar is as thick as its visible bars ask through CalcFixedLayout(TRUE,
// horizontal), each bar taking a row (top, bottom) or a column (left, right) of its own; the
// floating frame's client area is what the bar's CalcDynamicLayout answers, asked again when
// the floating frame is sized (LM_HORZ with the new width, LM_HORZ | LM_LENGTHY with the new
// height).
//
// A press of the left button on a bar that no handler of the bar takes starts a docking drag:
// the bar follows the pointer until the release, then docks on the side of the frame whose
// edge (32 pixels of the frame's docking area) the pointer is over, when both the bar and the
// frame allow that side, or else floats there. With the Ctrl key down at the release it floats.
#pragma once

#include <memory>
#include <vector>

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CRect.h"

// Bar styles (the CBRS_ bits of m_dwStyle and of the style given to Create).
#define CBRS_FLOATING 0x0001u
#define CBRS_SIZE_FIXED 0x0002u
#define CBRS_SIZE_DYNAMIC 0x0004u
#define CBRS_HIDE_INPLACE 0x0008u
#define CBRS_TOOLTIPS 0x0010u
#define CBRS_FLYBY 0x0020u
#define CBRS_FLOAT_MULTI 0x0040u
#define CBRS_BORDER_3D 0x0080u
#define CBRS_BORDER_LEFT 0x0100u
#define CBRS_BORDER_TOP 0x0200u
#define CBRS_BORDER_RIGHT 0x0400u
#define CBRS_BORDER_BOTTOM 0x0800u
#define CBRS_BORDER_ANY 0x0F00u
#define CBRS_ALIGN_LEFT 0x1000u
#define CBRS_ALIGN_TOP 0x2000u
#define CBRS_ALIGN_RIGHT 0x4000u
#define CBRS_ALIGN_BOTTOM 0x8000u
#define CBRS_ALIGN_ANY 0xF000u
#define CBRS_ORIENT_HORZ (CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM)
#define CBRS_ORIENT_VERT (CBRS_ALIGN_LEFT | CBRS_ALIGN_RIGHT)
#define CBRS_GRIPPER 0x00400000u
#define CBRS_ALL 0x0040FFFFu
#define CBRS_TOP (CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM)
#define CBRS_BOTTOM (CBRS_ALIGN_BOTTOM | CBRS_BORDER_TOP)
#define CBRS_LEFT (CBRS_ALIGN_LEFT | CBRS_BORDER_RIGHT)
#define CBRS_RIGHT (CBRS_ALIGN_RIGHT | CBRS_BORDER_LEFT)

// Layout modes of CalcDynamicLayout.
#define LM_STRETCH 0x01u
#define LM_HORZ 0x02u
#define LM_MRUWIDTH 0x04u
#define LM_HORZDOCK 0x08u
#define LM_VERTDOCK 0x10u
#define LM_LENGTHY 0x20u
#define LM_COMMIT 0x40u

// Window ids of the frame's dock bars, and the first id of control bars.
#define AFX_IDW_CONTROLBAR_FIRST 0xE800u
#define AFX_IDW_DOCKBAR_TOP 0xE81Bu
#define AFX_IDW_DOCKBAR_LEFT 0xE81Cu
#define AFX_IDW_DOCKBAR_RIGHT 0xE81Du
#define AFX_IDW_DOCKBAR_BOTTOM 0xE81Eu
#define AFX_IDW_DOCKBAR_FLOAT 0xE81Fu

// Resource types of the resource search.
#ifndef RT_CURSOR
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_BITMAP MAKEINTRESOURCE(2)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_DIALOG MAKEINTRESOURCE(5)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_GROUP_CURSOR MAKEINTRESOURCE(12)
#define RT_GROUP_ICON MAKEINTRESOURCE(14)
#endif

// The framework's split-bar cursors (found through the resource search when a module has them).
#define AFX_IDC_HSPLITBAR 30980
#define AFX_IDC_VSPLITBAR 30981

class CDockBar;
class CMiniDockFrameWnd;

class CControlBar : public CWnd {
public:
    CControlBar() = default;
    ~CControlBar() override;

    // The bar's size when docked (stretch: as long as the dock bar; horz: docked at the top or
    // bottom) and while floating (nLength in the dimension LM_ mode names). The base answers the
    // window's size, stretched to 32767 along the dock bar.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    virtual CSize CalcDynamicLayout(int nLength, DWORD nMode);

    // Sets the state of the bar's controls from the command handlers of `pTarget` (the frame
    // the bar belongs to); the base has no controls of its own to update.
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler);

    // The sides the bar may dock on (CBRS_ALIGN_ bits); 0: it only floats.
    void EnableDocking(DWORD dwDockStyle);
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD style) { m_dwStyle = style; }
    BOOL IsFloating() const { return (m_dwStyle & CBRS_FLOATING) ? TRUE : FALSE; }
    // The frame the bar lives in: its floating frame while floating, else the frame it belongs to.
    CFrameWnd* GetDockingFrame() const;
    BOOL IsVisible() const { return m_hWnd && (GetStyle() & WS_VISIBLE) ? TRUE : FALSE; }

    DWORD m_dwStyle = 0;     // CBRS_ bits
    DWORD m_dwDockStyle = 0; // sides it may dock on
    CFrameWnd* m_pDockSite = nullptr;
    CDockBar* m_pDockBar = nullptr;            // the dock bar holding it, null when not docked
    CMiniDockFrameWnd* m_pFloatFrame = nullptr; // its floating frame, null when not floating

protected:
    // Registers the bar with the frame it is created in (a frame parent) and keeps its styles.
    void AttachToFrame(CWnd* parent, DWORD style);

    afx_msg void OnLButtonDown(UINT flags, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnDestroy();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    // WM_IDLEUPDATECMDUI: wParam is bDisableIfNoHndler of OnUpdateCmdUI.
    afx_msg LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void EndDockingDrag(CPoint screen, bool ctrl);
    bool m_bDockDragging = false;
    POINT m_dockDragStart{};   // screen point of the press
    RECT m_dockDragBarRect{};  // the bar's screen rectangle at the press
};

// A bar made from a dialog template of the current resource module (or, when that module lacks
// it, of the extension libraries: the resource search). Its docked size m_sizeDefault starts as
// the template's size in pixels.
class CDialogBar : public CControlBar {
public:
    CDialogBar() = default;
    // FALSE (and no window) when the template is not found or the window cannot be made. The
    // CBRS_ bits of nStyle become m_dwStyle; the window is a child of pParentWnd, hidden unless
    // nStyle has WS_VISIBLE.
    virtual BOOL Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID);
    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    // UpdateDialogControls(pTarget, bDisableIfNoHndler).
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHndler) override;
    CSize m_sizeDefault;
};

// One side of a frame: holds the bars docked there, in order.
class CDockBar : public CControlBar {
public:
    CDockBar() = default;
    BOOL Create(CFrameWnd* frame, UINT id);
    // CBRS_ALIGN_ bit of the side.
    DWORD Side() const;
    bool Horizontal() const { return Side() == CBRS_ALIGN_TOP || Side() == CBRS_ALIGN_BOTTOM; }
    // How thick the visible bars make it.
    int Thickness();
    // Places the bars in the dock bar's client area.
    void PlaceBars();
    void AddBar(CControlBar* bar);
    void RemoveBar(CControlBar* bar);
    std::vector<CControlBar*> m_arrBars;

protected:
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    DECLARE_MESSAGE_MAP()
};

// The small frame in which a bar floats: a pop-up owned by the docking frame, with a caption
// and a sizing border; its client area is the bar.
//
// The border of a bar with CBRS_SIZE_DYNAMIC sizes it: over the left or right border the
// pointer shows IDC_SIZEWE, over the top or bottom one IDC_SIZENS (the corners belong to the
// left and right borders: one length changes at a time). A press there starts a border drag
// (the frame takes the capture); each pointer move asks the bar's CalcDynamicLayout for the
// length the pointer asks for (the width with LM_HORZ, the height with LM_HORZ | LM_LENGTHY),
// and the frame and the bar follow at once with the size the layout answered, the edge
// opposite the dragged one staying where it was. The release commits the width
// (LM_HORZ | LM_COMMIT); Escape or a loss of the capture gives the bar its size from before the
// drag back.
class CMiniDockFrameWnd : public CFrameWnd {
public:
    CMiniDockFrameWnd() = default;
    BOOL Create(CFrameWnd* owner, CControlBar* bar, CPoint topLeft);
    // Sizes the frame around the bar's floating layout.
    void FitToBar();
    // The border being dragged (HTLEFT, HTRIGHT, HTTOP or HTBOTTOM), 0 when none is.
    UINT GetSizingEdge() const { return m_nSizeHit; }
    CControlBar* m_pBar = nullptr;

protected:
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnClose();
    afx_msg LRESULT OnNcHitTest(CPoint point);
    afx_msg BOOL OnSetCursor(CWnd* wnd, UINT hitTest, UINT message);
    afx_msg void OnNcLButtonDown(UINT hitTest, CPoint point);
    afx_msg void OnMouseMove(UINT flags, CPoint point);
    afx_msg void OnLButtonUp(UINT flags, CPoint point);
    afx_msg void OnKeyDown(UINT vk, UINT repeat, UINT flags);
    afx_msg void OnCaptureChanged(CWnd* wnd);
    DECLARE_MESSAGE_MAP()

private:
    void StartResize(UINT hit, CPoint screen);
    void Stretch(CPoint screen);
    void EndResize(bool cancel);
    // Puts the frame around the bar's rectangle (screen) and the bar in its client area.
    void PlaceAround(const CRect& barRect);

    bool m_fitting = false;
    UINT m_nSizeHit = 0;
    CPoint m_ptSizeLast;
    CRect m_rectRequested; // the bar's rectangle as the pointer asks for it (screen)
    CRect m_rectActual;    // what the bar's layout made of it
    CRect m_rectStart;     // the bar's rectangle when the drag began
};

// The module among the current resource module and the extension libraries' that holds the
// resource (RT_DIALOG, RT_BITMAP, RT_CURSOR, RT_ICON, RT_STRING by id); the current resource
// module when none holds it.
HINSTANCE AfxFindResourceHandle(LPCTSTR name, LPCTSTR type);
