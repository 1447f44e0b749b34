// CQrvDlgDivTree.h: "Division Tree" (template 510): picks a worksheet from the project's
// division tree. The tree (mode 2) opens on the caller's worksheet; activating a worksheet
// row, or OK with one focused, ends with IDOK, and GetSelection gives its id. A division
// row is no answer: OK on it says so and the dialog stays.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

#include "platform/mfc/CString.h"

class CQrvProject;
class CRGui;
class CRGuiListDivTree;

class CQrvDlgDivTree : public CQrvDlg {
public:
    CQrvDlgDivTree(CQrvProject* project, const char* worksheetId, CWnd* parent);
    BOOL OnInitDialog() override;
    // Ends with IDOK on a worksheet; "Select an ENDING branch" otherwise.
    void OnOK() override;
    // The id of the worksheet whose row last had the focus; empty when the focused row is a
    // division.
    const char* GetSelection() const;

    CString m_selection;           // the caller's worksheet id
    CQrvProject* m_project;        // not owned
    CRGui* m_initialRow = nullptr; // focused at opening; owned by the tree
    CRGuiListDivTree* m_tree;      // owned by the root
    CQrvButton m_submit, m_cancel;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    // 1: a row was activated (the OK check, once the focused widget lets go); 2: cancel.
    afx_msg LRESULT OnRGuiCommand(WPARAM id, LPARAM data);
    DECLARE_MESSAGE_MAP()
};
