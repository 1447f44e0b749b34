// CQrvDlgOptImg.cpp: the option picture chooser: its tree on control 5000, stretched with the
// dialog, and the choice that ends it.
#include "ui/CQrvDlgOptImg.h"

#include "ui/CRGuiContOptImg.h"
#include "widgets/CRGuiRoot.h"

BEGIN_MESSAGE_MAP(CQrvDlgOptImg, CQrvDlg)
ON_MESSAGE(WM_RGUI_COMMAND, &CQrvDlgOptImg::OnRGuiCommand)
END_MESSAGE_MAP()

CQrvDlgOptImg::CQrvDlgOptImg(CQrvProject* project, CQrvList* list, CWnd* parent)
    : CQrvDlg(IDD_QRV_CATALOG, "DlgOptImgPos", parent)
{
    m_root = new CRGuiRoot;
    m_root->Add(new CRGuiContOptImg(project, list));
}

CRGuiContOptImg* CQrvDlgOptImg::ContGet() const
{
    return static_cast<CRGuiContOptImg*>(m_root->GetChild(0));
}

BOOL CQrvDlgOptImg::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(RGUI_ROOT_CONTROL_ID, 10);
    InitLayout();
    return FALSE;
}

LRESULT CQrvDlgOptImg::OnRGuiCommand(WPARAM id, LPARAM data)
{
    if (id == CRGuiContOptImg::CMD_SELECT && m_root->CanLoseFocus()) {
        m_chosen = static_cast<int>(data);
        OnOK();
    }
    return 1;
}
