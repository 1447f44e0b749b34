// CQrvDlgProjDwgs.h: "Project Drawings" (template 524): the drawing files the project database
// records for one project. Remove detaches the selected drawing from the project through the
// project manager (the file itself stays) and drops it from the list when that succeeded.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

#include "datastore/CQrvDwgInfo.h"
#include "platform/mfc/CListBox.h"

class CQrvProjInfo;

class CQrvDlgProjDwgs : public CQrvDlg {
public:
    CQrvDlgProjDwgs(CQrvProjInfo* project, CWnd* parent);
    // Frees the drawing records.
    ~CQrvDlgProjDwgs() override;
    BOOL OnInitDialog() override;

    CQrvProjInfo* m_project; // not owned
    CListBox m_list;
    CQrvButton m_close, m_remove;
    CQrvDwgInfoArray m_dwgs; // owned; the list items point into it

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnSelChangeList();
    afx_msg void OnRemove();
    DECLARE_MESSAGE_MAP()
};
