// CQrvDlgCatalog.h: the product chooser ("Product Catalog", template 507): the product view of
// one manufacturer in select mode. "Select" on a card ends the dialog with IDOK and that
// product once the tree gave up its pending edit; the close box ends it with IDCANCEL. "Back",
// "Print" and "Help" do nothing here. The caller keeps the manufacturer's document and frees it
// after reading the chosen product.
#pragma once

#include "ui/CQrvDlg.h"

class CQrvMemMfg;
class CQrvMemPmNode;
class CQrvProject;
class CRGuiCatCont;

class CQrvDlgCatalog : public CQrvDlg {
public:
    explicit CQrvDlgCatalog(CWnd* parent);

    // The tree: one product view in select mode showing the manufacturer.
    void Setup(CQrvProject* project, CQrvMemMfg* mfg);
    BOOL OnInitDialog() override;
    CRGuiCatCont* ViewGet() const;

    CQrvMemMfg* m_mfg = nullptr;
    CQrvMemPmNode* m_product = nullptr;

protected:
    afx_msg LRESULT OnRGuiCommand(WPARAM id, LPARAM data);
    DECLARE_MESSAGE_MAP()
};
