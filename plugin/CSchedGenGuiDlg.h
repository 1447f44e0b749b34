// CSchedGenGuiDlg.h: the schedule file dialog (template 24): the drawing file a worksheet's
// schedule is generated into (edit 114, browse button 109). It offers the file last used for
// the schedule, which the current drawing keeps in its named data under "Sched_<title>"
// (blanks of the title as "_"), and on OK writes the schedule as a table into a new drawing of
// that path, then keeps the path in the table source and in the current drawing.
//
// OK keeps the dialog open, with a message, for a path that is not a ".dwg" (in any case), for a
// drawing open in the host (it would be written behind the open document, whose next save
// would put the old schedule back), for an existing file the user does not want overwritten,
// and for a drawing that could not be written ("Error saving to %s").
#pragma once

#include "platform/mfc/CDialog.h"

class CQrvSchedTbl;

#define IDD_SCHEDGEN 24
#define IDC_SCHEDFILE 114
#define IDC_SCHEDBROWSE 109

class CSchedGenGuiDlg : public CDialog {
public:
    explicit CSchedGenGuiDlg(CQrvSchedTbl* table, CWnd* parent = nullptr);
    ~CSchedGenGuiDlg() override;

    BOOL OnInitDialog() override;
    void OnOK() override;

    CString m_path;          // edit 114
    CQrvSchedTbl* m_table;   // not owned
    CString m_scheduleKey;   // "Sched_" and the title

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnBrowse();
    DECLARE_MESSAGE_MAP()
};
