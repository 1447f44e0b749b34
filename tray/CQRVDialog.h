// CQRVDialog.h: the main panel: a small always-on-top dialog (template 131, menu 101) with five
// shaded buttons that open the data manager's windows through the tray frame, and the frame's
// setup, keynote and update commands in its menu. It is made once, hidden, on the first click on
// the tray icon; closing it only hides it.
#pragma once

#include "platform/mfc/CDialog.h"
#include "tray/CShadedButton.h"
#include "tray/ShadedFace.h"

class CMainFrame;

// The panel's buttons, left to right: Project, Catalogue, WorkSheets, Schedule, Specifications.
#define PANEL_BUTTON_PROJECT 1001
#define PANEL_BUTTON_WORKSHEETS 1003
#define PANEL_BUTTON_SPECIFICATIONS 1004
#define PANEL_BUTTON_CATALOGUE 1005
#define PANEL_BUTTON_SCHEDULE 1006
// The timer the panel starts; its ticks change nothing.
#define PANEL_TIMER_ID 32773

class CQRVDialog : public CDialog {
public:
    // Makes the hidden panel window with the frame as owner, then puts it on top of others.
    explicit CQRVDialog(CMainFrame* frame);
    ~CQRVDialog() override;

    void SetTopMost(BOOL on);
    // TRUE only when the frame holds a client and the data manager says it is activated.
    BOOL IsDataManagerActive() const;
    // Enables WorkSheets, Specifications, Schedule and Catalogue when the data manager is active;
    // Project stays enabled.
    void UpdateButtons();

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Enter, Escape and the close box hide the panel; the next click on the icon shows it.
    void OnOK() override;
    void OnCancel() override;

    afx_msg void OnProject();
    afx_msg void OnWorkSheets();
    afx_msg void OnCatalogue();
    afx_msg void OnSchedule();
    afx_msg void OnSpecifications();
    afx_msg void OnUserPrefs();
    afx_msg void OnSetup();
    afx_msg void OnExitServer();
    afx_msg void OnConfigure();
    afx_msg void OnLaunchKeynotes();
    afx_msg void OnCheckUpdates();
    afx_msg void OnForceReinstall();
    afx_msg void OnAbout();
    afx_msg void OnShowOnTop();
    afx_msg void OnPaint();
    afx_msg HCURSOR OnQueryDragIcon();

    CMainFrame* m_pFrame = nullptr;
    // In the order of the controls 1001, 1003, 1005, 1004, 1006.
    CShadedButton m_buttons[5];
    FaceStyle m_styles[5];
    HICON m_hIcon = nullptr;
    BOOL m_bTopMost = FALSE;

protected:
    DECLARE_MESSAGE_MAP()
};
