// CQrvDlgCatalog.cpp: the product chooser: its tree on control 5000, stretched with the dialog,
// and the choice that ends it.
#include "ui/CQrvDlgCatalog.h"

#include "ui/CQrvDlgOptImg.h"
#include "ui/CRGuiCatCont.h"
#include "ui/CRGuiCatProd.h"
#include "widgets/CRGuiRoot.h"

#include "platform/win32/ui.h"

BEGIN_MESSAGE_MAP(CQrvDlgCatalog, CQrvDlg)
ON_MESSAGE(WM_RGUI_COMMAND, &CQrvDlgCatalog::OnRGuiCommand)
END_MESSAGE_MAP()

CQrvDlgCatalog::CQrvDlgCatalog(CWnd* parent) : CQrvDlg(IDD_QRV_CATALOG, "DlgCatalogPos", parent) {}

void CQrvDlgCatalog::Setup(CQrvProject* project, CQrvMemMfg* mfg)
{
    m_mfg = mfg;
    delete m_root;
    m_root = new CRGuiRoot;
    auto* view = new CRGuiCatCont(project);
    m_root->Add(view);
    view->m_selectMode = TRUE;
    view->SetMfg(mfg, "");
}

CRGuiCatCont* CQrvDlgCatalog::ViewGet() const
{
    return m_root ? static_cast<CRGuiCatCont*>(m_root->GetChild(0)) : nullptr;
}

BOOL CQrvDlgCatalog::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(RGUI_ROOT_CONTROL_ID, 10);
    InitLayout();
    return FALSE;
}

LRESULT CQrvDlgCatalog::OnRGuiCommand(WPARAM id, LPARAM data)
{
    if (id == 2) {
        EndDialog(IDCANCEL);
    } else if (id == CRGuiCatProd::CMD_SELECT && m_root && m_root->CanLoseFocus()) {
        // Only a product of the manufacturer shown: the data comes from one of its cards.
        CRGuiCatCont* view = ViewGet();
        for (int i = 0; view && i < view->CardCount(); ++i) {
            if (reinterpret_cast<LPARAM>(view->CardGet(i)->m_product) == data) {
                m_product = view->CardGet(i)->m_product;
                OnOK();
                break;
            }
        }
    }
    return 1;
}
