// CMainFrame.h: the tray program's hidden main frame: its icon in the notification area, the
// icon's pop-up menu, the settings, update and exit commands, and the frame's own painting
// for when an automation client shows it.
//
// The panel, the keynote dialog and the data-manager client of the frame belong to a later
// part of the program; their members are kept null here.
#pragma once

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/win32/shellnotify.h"

class CPlansmithDlgAutoProxy;
class CQRVDialog;

// The tray icon's callback message and id.
#define PLANSMITH_TRAY_MESSAGE 0x83F1u
#define PLANSMITH_TRAY_ICON_ID 101u
// The menu whose first pop-up is the tray icon's menu.
#define PLANSMITH_TRAY_MENU 111u

class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // Shows the tray menu at the cursor; its choice comes back as WM_COMMAND. FALSE (with
    // ERROR_RESOURCE_NAME_NOT_FOUND) when the resources hold no such menu.
    BOOL ShowTrayMenu();
    BOOL CanExit();
    BOOL Shutdown();
    // The tray icon record: owner, id 101, callback 0x83F1, icon 101, "QRV Server " + version
    // cut to the 127 characters of the tip.
    void FillIconData(NOTIFYICONDATA& data) const;

    afx_msg int OnCreate(LPCREATESTRUCT cs);
    afx_msg void OnClose();
    afx_msg void OnDestroy();
    afx_msg void OnPaint();
    afx_msg BOOL OnEraseBkgnd(CDC* dc);
    afx_msg LRESULT OnGetMinMaxInfo(WPARAM, LPARAM lParam);
    afx_msg void OnConfigure();
    afx_msg void OnCheckUpdates();
    afx_msg void OnForceReinstall();
    afx_msg void OnExit();
    afx_msg void OnAbout();

    CPlansmithDlgAutoProxy* m_pAutoProxy = nullptr;
    int m_colourScheme = 2;
    CQRVDialog* m_pPanel = nullptr;
    CBitmap m_titleBitmap;
    HICON m_hIcon = nullptr;
    bool m_iconAdded = false;

protected:
    void PostNcDestroy() override;
    DECLARE_MESSAGE_MAP()
};

// The colour table: four schemes of five colours, darkest first.
COLORREF SchemeColour(int scheme, int index);
