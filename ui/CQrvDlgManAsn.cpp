// CQrvDlgManAsn.cpp: the manual assignment dialog.
#include "ui/CQrvDlgManAsn.h"

#include "coordination/CQrvManAsn.h"
#include "datastore/PrefKeys.h"
#include "ui/CRGuiLRowManAsn.h"
#include "widgets/CRGuiList.h"
#include "widgets/CRGuiRoot.h"

#include "platform/mfc/CDataExchange.h"
#include "platform/win32/ui.h"

namespace {
// Lists the worksheets and pages of a manual assignment run and lets the user choose the copy
// direction. The constructor builds the rows from the run's entries and works out whether CAD
// values may be copied; OnInitDialog then sets up the radio buttons from that. Later clicks pass
// through OnDirection into the run.
const int kIdCadToPage = 5098, kIdPageToCad = 5099, kIdHeading = 5100;
} // namespace

BEGIN_MESSAGE_MAP(CQrvDlgManAsn, CQrvDlg)
ON_BN_CLICKED(kIdCadToPage, &CQrvDlgManAsn::OnDirection)
ON_BN_CLICKED(kIdPageToCad, &CQrvDlgManAsn::OnDirection)
END_MESSAGE_MAP()

CQrvDlgManAsn::CQrvDlgManAsn(CQrvManAsn* run, CWnd* parent)
    : CQrvDlg(534, kPrefDlgManAsnPos, parent), m_run(run)
{
    m_root = new CRGuiRoot;
    m_list = new CRGuiList;
    m_root->Add(m_list);
    // Without a run the list stays empty, and the heading later counts 0 entities.
    if (!run)
        return;
    const CQrvManAsnWksArray& entries = run->Worksheets();
    for (INT_PTR i = 0; i < entries.GetSize(); ++i) {
        CQrvManAsnWks* wks = entries[i];
        m_list->Add(new CRGuiLRowManAsn(wks, static_cast<int>(i)));
        for (INT_PTR j = 0; j < wks->m_pages.GetSize(); ++j)
            m_list->Add(new CRGuiLRowManAsn(wks->m_pages[j], static_cast<int>(i + j + 1), static_cast<int>(j)));
        // One such worksheet rules the CAD direction out for the whole run: with the flags TRUE,
        // FALSE, TRUE the result is FALSE.
        if (!wks->m_valuesAgree)
            m_canCopyCad = FALSE;
    }
    if (!m_canCopyCad)
        run->SetMode(QRV_MANASN_PAGE_TO_CAD);
}

void CQrvDlgManAsn::DoDataExchange(CDataExchange* pDX)
{
    CQrvDlg::DoDataExchange(pDX);
    DDX_Text(pDX, kIdHeading, m_heading);
    DDX_Radio(pDX, kIdCadToPage, m_radio);
    DDX_Control(pDX, IDOK, m_assign);
    DDX_Control(pDX, IDCANCEL, m_cancel);
}

BOOL CQrvDlgManAsn::OnInitDialog()
{
    CDialog::OnInitDialog();
    m_anchors.Add(RGUI_ROOT_CONTROL_ID, 10);
    m_anchors.Add(kIdCadToPage, 4);
    m_anchors.Add(kIdPageToCad, 4);
    m_anchors.Add(IDOK, 5);
    m_anchors.Add(IDCANCEL, 5);
    InitLayout();
    m_radio = m_canCopyCad ? 0 : 1;
    m_heading.Format("%d Entities Selected for Re-assignment", m_run ? m_run->GetEntityCount() : 0);
    // CDialog::OnInitDialog has already filled the controls, so the heading and radio index set
    // since then need a second transfer.
    UpdateData(FALSE);
    if (CWnd* cadToPage = GetDlgItem(kIdCadToPage))
        cadToPage->EnableWindow(m_canCopyCad);
    // The widget tree keeps the focus.
    return FALSE;
}

void CQrvDlgManAsn::OnDirection()
{
    // m_radio still holds the previous direction until the controls are read.
    UpdateData(TRUE);
    if (m_run)
        m_run->SetMode(m_radio == 0 ? QRV_MANASN_CAD_TO_PAGE : QRV_MANASN_PAGE_TO_CAD);
    // The rows show what the new direction lets them be.
    if (m_root)
        m_root->Invalidate();
}
