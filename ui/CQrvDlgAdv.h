// CQrvDlgAdv.h: the data manager's large windows: a resizable dialog on template 516 whose
// whole client area is one widget tree. The factories build one kind of window each; the
// window sizes itself to a minimum given in inches, remembers its position under a per-kind
// key, asks its widgets before it closes, tells the project that owns it, and deletes itself
// once its window is destroyed (unless it runs modally, when its caller deletes it).
#pragma once

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CString.h"

class CQrvProject;
class CQrvSheetPage;
class CRGui;
class CRGuiListDivTree;
class CRGuiRoot;

// Answers 1 when the mouse cursor lies inside the window's client area, else 0.
#define WM_QRV_CURSORINSIDE 0x7101
// Sent to the project's talk-back window when one of its windows closes.
#define WM_QRV_WNDCLOSED 0x0E01
#define QRV_DLGADV_TEMPLATE 516

class CQrvDlgAdv : public CDialog {
public:
    CQrvDlgAdv(CQrvProject* project, CWnd* parent);
    // Tells the project that the window is gone (when it still knows its project and is not
    // modal), then deletes the root.
    ~CQrvDlgAdv() override;

    static CQrvDlgAdv* CreateProjectList(CQrvProject* project, CWnd* parent);
    static CQrvDlgAdv* CreateCatalogue(CQrvProject* project, CWnd* parent);
    static CQrvDlgAdv* CreateWorksheetSchedules(CQrvProject* project, CWnd* parent);
    static CQrvDlgAdv* CreateSchedule(CQrvProject* project, CQrvSheetPage* page, CWnd* parent);
    static CQrvDlgAdv* CreateSpecifications(CQrvProject* project, const char* url, CWnd* parent);
    static CQrvDlgAdv* CreateSpecificationsMenu(CQrvProject* project, CWnd* parent);
    static CQrvDlgAdv* CreateWorksheets(CQrvProject* project, CWnd* parent);
    static CQrvDlgAdv* CreateWorksheet(CQrvProject* project, CQrvSheetPage* page, CWnd* parent);

    // Stores the minimum size; once the window exists, converts it to pixels at the screen's
    // resolution and enlarges the window to it when needed.
    void SetMinSize(double widthInches, double heightInches);
    // Makes the root fill the client area.
    void FitRoot();
    // Whether every page editor and schedule panel of the tree agrees to close.
    virtual BOOL CanClose();
    INT_PTR DoModal() override;
    // The reaction to WM_CLOSE: nothing when the tree refuses (CanClose). Otherwise a window of
    // a project (not modal) asks CQrvProject::OnWndClose: 2 hides it, 1 makes it forget the
    // project and destroy itself; a modal one (or one without a project) closes as a dialog
    // does. A window still knowing its project then sends the talk-back window 0x0E01.
    virtual void DoClose();
    // IDCANCEL (Escape that no widget of the tree took) closes as the close box does.
    void OnCancel() override;

    int m_startupCmd = 0;
    int m_minHeight = 0;
    int m_minWidth = 0;
    BOOL m_initialised = FALSE;
    BOOL m_modal = FALSE;
    BOOL m_pageWindow = FALSE; // a single page's editor (CreateWorksheet)
    double m_minHeightIn = 0;
    double m_minWidthIn = 0;
    CString m_positionKey;
    CString m_title;
    CQrvProject* m_project;  // not owned; may be null
    CRGui* m_mainWidget = nullptr; // not owned
    CRGuiRoot* m_root = nullptr;   // owned
    CWnd* m_parentWnd;

protected:
    BOOL OnInitDialog() override;
    void PostNcDestroy() override;
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnClose();
    afx_msg void OnMove(int x, int y);
    afx_msg void OnSize(UINT type, int cx, int cy);
    afx_msg void OnSizing(UINT side, LPRECT rect);
    afx_msg LRESULT OnCursorInside(WPARAM, LPARAM);
    DECLARE_MESSAGE_MAP()

private:
    void StorePosition();
    // A window of one template-516 root (holding `content` when given), titled, keyed and created.
    static CQrvDlgAdv* MakeEmpty(CQrvProject* project, CWnd* parent, const char* title, double minW, double minH,
                                 const char* key, bool create = true, CRGui* content = nullptr);
    // A window of a project panel around `content`, whose division tree gets filled.
    static CQrvDlgAdv* MakeMenuPanel(CQrvProject* project, CWnd* parent, const char* title, double minW, double minH,
                                     const char* key, CRGui* content, CRGuiListDivTree* tree);
};
