// CQrvDlgEntPgSel.h: "Select Entity Assignment Pages" (template 539): for a CAD entity just
// added, the worksheets its mapping targets with their pages as check rows; per worksheet the
// user ticks a page, "New Page" or nothing. The choices go straight into the selection tree's
// worksheet mappings, which the caller reads afterwards: the dialog's answer says nothing.
#pragma once

#include "ui/CQrvButton.h"
#include "ui/CQrvDlg.h"

class CQrvEntPgSel;
class CQrvProject;
class CRGuiList;

class CQrvDlgEntPgSel : public CQrvDlg {
public:
    // Builds the list from the tree (neither is owned).
    CQrvDlgEntPgSel(CQrvEntPgSel* tree, CQrvProject* project, CWnd* parent);
    BOOL OnInitDialog() override;

    // The list of rows (owned by the widget tree).
    CRGuiList* List() const { return m_list; }

    CQrvButton m_ok;
    CQrvEntPgSel* m_tree; // not owned

protected:
    void DoDataExchange(CDataExchange* pDX) override;

private:
    CRGuiList* m_list = nullptr;
};
