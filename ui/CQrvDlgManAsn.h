// CQrvDlgManAsn.h: "Manual Entity Assignment" (template 534): for the entities a manual
// assignment run collected, each worksheet of their mapping with its pages as check rows (one
// tick per worksheet), and the copy direction: the CAD entities' values into the page (5098),
// or the page's values into the CAD entities (5099). The first is offered only when every
// worksheet entry allows copying CAD values. "assign" (OK) lets the caller apply the choices,
// which the rows write straight into the run's entries; "cancel" applies nothing.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

class CQrvManAsn;
class CRGuiList;

class CQrvDlgManAsn : public CQrvDlg {
public:
    // Builds the list from the run (not owned); a worksheet entry that does not allow copying
    // CAD values sets the run's direction to page values into the CAD entities.
    CQrvDlgManAsn(CQrvManAsn* run, CWnd* parent);
    BOOL OnInitDialog() override;

    // The list of rows (owned by the widget tree).
    CRGuiList* List() const { return m_list; }

    BOOL m_canCopyCad = TRUE;
    int m_radio = 0; // 0: 5098 (CAD values to the page), 1: 5099 (page values to the CAD entities)
    CString m_heading;
    CQrvButton m_assign, m_cancel;
    CQrvManAsn* m_run; // not owned

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    afx_msg void OnDirection();
    DECLARE_MESSAGE_MAP()

private:
    CRGuiList* m_list = nullptr;
};
