// CQrvDlgAttach.h: the "Attach Documents" dialog (template 530): the documents attached to one
// worksheet. Add (optionally copying the file first), Delete and Open act at once through the
// project, which stores the worksheet; Close ends the dialog.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

#include "platform/mfc/CListBox.h"

class CQrvProject;
class CQrvSheet;

class CQrvDlgAttach : public CQrvDlg {
public:
    CQrvDlgAttach(CQrvProject* project, CQrvSheet* sheet, CWnd* parent);
    BOOL OnInitDialog() override;
    void OnOK() override;

    // "Delete" and "Open" enabled exactly while an item is selected.
    void UpdateButtons();

    CQrvButton m_add, m_delete, m_open, m_closeBtn;
    CListBox m_list;
    CQrvProject* m_project; // not owned
    CQrvSheet* m_sheet;     // not owned

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnAdd();
    afx_msg void OnDelete();
    afx_msg void OnOpen();
    afx_msg void OnDblClkList();
    afx_msg void OnSelChangeList();
    DECLARE_MESSAGE_MAP()
};
