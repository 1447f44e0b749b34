// CRGuiVisitorQrvPageChg.h: a page's values changed (saved in a panel, or changed by the
// project); other panels showing the page refresh.
#pragma once

#include "ui/CRGuiVisitorQrv.h"

class CQrvSheetPage;

class CRGuiVisitorQrvPageChg : public CRGuiVisitorQrv {
public:
    CRGuiVisitorQrvPageChg(CRGui* source, CQrvSheetPage* page) : CRGuiVisitorQrv(source), m_page(page) {}
    void VisitListProp(CRGuiList* w) override;
    void VisitListDivTree(CRGuiList* w) override;
    void VisitContSched(CRGuiCont* w) override;
    void VisitMinBottomWks(CRGuiCont* w) override;

    CQrvSheetPage* m_page; // not owned; valid for the walk
};
