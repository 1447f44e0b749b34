// CQrvDlgProjVal.h: "Project Validation" (template 525): up to four repairs of one project run
// one after the other on the user-interface thread: resend every worksheet to the portal,
// download the worksheet tree again, synchronise every drawing with the worksheets, check that
// every drawing file exists. Messages are pumped between and inside the steps, so the window
// stays alive and Cancel stops the run at the next check; what happened goes into the
// validation log, which Review shows at the end.
//
// Run state: 0 ready (steps chosen, Validate), 1 running, 2 finished (Review, Close).
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CRLogSetVal.h"

#include "platform/mfc/CDialog.h"

class CQrvProject;

class CQrvDlgProjVal : public CDialog {
public:
    CQrvDlgProjVal(CQrvProject* project, CWnd* parent);
    BOOL OnInitDialog() override;
    // Ready: runs the chosen steps; finished: shows the log; running: nothing.
    void OnOK() override;
    // Running: stops the run at its next check; otherwise closes the dialog.
    void OnCancel() override;

    // Runs steps from the one after the current while the run goes on.
    void RunSteps();
    void RunStep(int step);
    // Step 3: one log line per drawing of the project, an error for a missing file.
    void CheckDwgFiles();
    // Handles the waiting messages (a WM_QUIT met is posted again and stops the run), then
    // gives the application idle time while running; TRUE while the run goes on.
    BOOL PumpMessages();
    // The check boxes, buttons and status texts for the run state.
    void UpdateControls();

    int m_runState = 0;
    BOOL m_steps[4] = {FALSE, FALSE, FALSE, FALSE};
    int m_step = -1;
    CString m_status;
    CQrvProject* m_project; // not owned
    CQrvButton m_ok, m_cancel;
    CRLogSetVal m_log;
    CString m_published; // the last file Review showed

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnStepCheck();
    DECLARE_MESSAGE_MAP()
};
