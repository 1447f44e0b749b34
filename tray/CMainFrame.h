// CMainFrame.h: the tray program's hidden main frame: its icon in the notification area, the
// icon's pop-up menu, the main panel that a click on the icon opens and hides, the connection
// to the data manager (made on first need) with the commands that open its windows, the
// settings, update and exit commands, and the frame's own painting for when an automation
// client shows it.
#pragma once

#include "platform/mfc/CFrameWnd.h"
#include "platform/mfc/CGdiObject.h"
#include "platform/win32/shellnotify.h"

class CDoorwayClient;
class CPlansmithDlg;
struct IDoorway;
class CPlansmithDlgAutoProxy;
class CQRVDialog;

// The tray icon's callback message and id.
#define PLANSMITH_TRAY_MESSAGE 0x83F1u
#define PLANSMITH_TRAY_ICON_ID 101u
// The menu whose first pop-up is the tray icon's menu.
#define PLANSMITH_TRAY_MENU 111u
// The keynote dialog's request to map a keynote.
#define PLANSMITH_WM_MAPKEYNOTE (WM_USER + 65)

class CMainFrame : public CFrameWnd {
public:
    CMainFrame();
    ~CMainFrame() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // A menu command no handler takes (a typed "command N" of a number the menu does not have)
    // is said on standard error instead of being dropped.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    // Shows the tray menu at the cursor; its choice comes back as WM_COMMAND. FALSE (with
    // ERROR_RESOURCE_NAME_NOT_FOUND) when the resources hold no such menu.
    BOOL ShowTrayMenu();
    BOOL CanExit();
    BOOL Shutdown();

    // A left click on the icon: connects to the data manager when there is no usable
    // connection (string 150 and nothing more when that fails), makes the panel on first use,
    // then shows it when hidden and hides it when shown.
    void TogglePanel();
    // TRUE when a client is held that connected.
    BOOL HasDataManager() const;
    // Replaces any client by a new one; a connected one is given the frame's window to talk
    // back to. Answers whether it connected.
    BOOL ConnectDataManager();
    // Deletes the client (releasing the data manager) and unloads servers no longer used.
    void ReleaseDataManager();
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
    afx_msg void OnShowPanel();
    // The data manager's windows (the panel's buttons and menu).
    afx_msg void OnProject();
    afx_msg void OnWorkSheets();
    afx_msg void OnCatalogue();
    afx_msg void OnSchedule();
    afx_msg void OnSpecifications();
    afx_msg void OnUserPrefs();
    afx_msg void OnSetup();
    // The keynote dialog: made and filled on first use, later only shown again.
    afx_msg void OnLaunchKeynotes();
    // The tray's "Qrv KeyNotes": the keynote dialog reloaded and shown on top (made when new).
    afx_msg void OnShowKeynotes();
    // WM_USER + 65: wParam and lParam are heap CStrings (key, title), deleted here on every path.
    afx_msg LRESULT OnMapKeynote(WPARAM wParam, LPARAM lParam);

    CPlansmithDlgAutoProxy* m_pAutoProxy = nullptr;
    int m_colourScheme = 2;
    CQRVDialog* m_pPanel = nullptr;
    CDoorwayClient* m_pDataManager = nullptr;
    CPlansmithDlg* m_pKeynoteDlg = nullptr;
    CBitmap m_titleBitmap;
    HICON m_hIcon = nullptr;
    bool m_iconAdded = false;

protected:
    void PostNcDestroy() override;
    // Connects when there is no usable connection; string 150 in a message box when that fails.
    BOOL EnsureDataManager();
    // The panel (made on first use) once there is a connection; null without one.
    CQRVDialog* OpenPanel();
    // One of the data manager's windows, only when connected; its short answer is not looked at.
    void ShowDataManagerWindow(HRESULT (IDoorway::*member)(short*), const char* name);
    DECLARE_MESSAGE_MAP()
};

// The colour table: four schemes of five colours, darkest first.
COLORREF SchemeColour(int scheme, int index);
