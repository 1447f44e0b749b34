// CRGuiVisitorQrvWksSelCat.cpp: the catalogue browser and the specification view that follow
// the selected worksheet.
#include "ui/CRGuiVisitorQrvWksSel.h"

#include "ui/CRGuiCatSwap.h"
#include "widgets/CRGuiHtml.h"
#include "widgets/CRHtmlCtrl.h"

#include "coordination/CQrvProjectPortal.h"
#include "datastore/CQrvSheet.h"
#include "portal/CQrvSpecMgr.h"

void CRGuiVisitorQrvWksSel::VisitCatSwap(CRGuiCont* w)
{
    auto* swap = dynamic_cast<CRGuiCatSwap*>(w);
    if (!swap)
        return;
    if (m_sheet)
        swap->SetSheet(m_sheet);
    else
        swap->Clear();
}

void CRGuiVisitorQrvWksSel::VisitHtml(CRGuiHtml* w)
{
    if (!w)
        return;
    CString url;
    if (m_sheet && m_project) {
        CQrvProjectPortal portal(m_project);
        CQrvSpecMgr spec(&portal);
        spec.ProjInfoCheck();
        spec.UrlPreviewGet(m_sheet->SheetID, url);
    }
    w->SetUrl(url);
    // The view shows an empty page for no worksheet instead of keeping the one before.
    if (url.IsEmpty() && w->m_view && w->m_view->m_hWnd)
        w->m_view->Navigate2("about:blank");
}
