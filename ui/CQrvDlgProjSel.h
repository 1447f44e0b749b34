// CQrvDlgProjSel.h: the two project selection dialogs of a drawing. "Project Selection"
// (template 521) for a drawing without a project: an existing project, a new project, or not
// using the data manager for it; "Select a Project for the New File" (template 533) for a
// drawing saved under a new name whose worksheet data goes to another project: an existing
// project of the current project's active system (not the current project), or a new one.
// Neither has a cancel button; the caller reads m_choice (-1 nothing, 0 existing, 1 new, 2 none)
// and m_projectId (the existing project's number) whatever the dialog ended with.
#pragma once

#include "ui/CQrvButton.h"

#include "platform/mfc/CDialog.h"
#include "platform/mfc/CListBox.h"

class CQrvProject;

class CQrvDlgProjSel : public CDialog {
public:
    explicit CQrvDlgProjSel(CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;
    // OK is enabled for an existing project with one selected, a new project, or (521) none.
    void UpdateOkButton();

    int m_choice = -1;
    int m_projectId = -1;
    BOOL m_hasProjects = FALSE;
    CQrvButton m_ok;
    CListBox m_list;

protected:
    CQrvDlgProjSel(UINT templateId, CWnd* parent);
    void DoDataExchange(CDataExchange* pDX) override;
    // The projects the list offers (every one here).
    virtual void FillList();
    // The last choice the dialog accepts: 2 here (no data manager), 1 for a copy.
    virtual int LastChoice() const { return 2; }
    afx_msg void OnChoice();
    afx_msg void OnSelChangeList();
    afx_msg void OnDblClkList();
    DECLARE_MESSAGE_MAP()
};

class CQrvDlgProjSelCpy : public CQrvDlgProjSel {
public:
    CQrvDlgProjSelCpy(CQrvProject* current, CWnd* parent);

    CQrvProject* m_current; // not owned

protected:
    // The other projects of the current project's active system.
    void FillList() override;
    int LastChoice() const override { return 1; }
};
