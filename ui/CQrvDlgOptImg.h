// CQrvDlgOptImg.h: the option picture chooser ("Product Catalog", template 507): every item of
// a pick list as a picture with its label and "Select". "Select" ends the dialog with IDOK and
// the item's index once the tree gave up its pending edit; the close box ends it with IDCANCEL
// and the index stays -1. "Print" and "Help" do nothing here.
#pragma once

#include "ui/CQrvDlg.h"

class CQrvList;
class CQrvProject;
class CRGuiContOptImg;

// The template the product and option picture choosers share.
enum { IDD_QRV_CATALOG = 507 };

class CQrvDlgOptImg : public CQrvDlg {
public:
    // The list must live until the dialog is gone.
    CQrvDlgOptImg(CQrvProject* project, CQrvList* list, CWnd* parent);

    BOOL OnInitDialog() override;
    CRGuiContOptImg* ContGet() const;

    int m_chosen = -1;

protected:
    afx_msg LRESULT OnRGuiCommand(WPARAM id, LPARAM data);
    DECLARE_MESSAGE_MAP()
};
