// CRGuiVisitorQrvPageDlt.h: a page is about to be deleted (or marked deleted); panels showing it let it go.
// It carries the page and the page's worksheet.
#pragma once

#include "ui/CRGuiVisitorQrv.h"

#include "datastore/CQrvSheetPage.h"

class CRGuiVisitorQrvPageDlt : public CRGuiVisitorQrv {
public:
    CRGuiVisitorQrvPageDlt(CRGui* source, CQrvSheetPage* page)
        : CRGuiVisitorQrv(source), m_page(page), m_sheet(page ? page->Sheet : nullptr)
    {
    }
    void VisitListProp(CRGuiList* w) override;
    void VisitListDivTree(CRGuiList* w) override;
    void VisitLRowDivTree(CRGuiCont* w) override;
    void VisitContSched(CRGuiCont* w) override;
    void VisitMinBottomWks(CRGuiCont* w) override;

    CQrvSheetPage* m_page; // not owned; valid for the walk
    CQrvSheet* m_sheet;
};
