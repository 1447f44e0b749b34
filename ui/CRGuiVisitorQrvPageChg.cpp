// CRGuiVisitorQrvPageChg.cpp: a property list showing the changed page (same worksheet and page
// number) takes the new values, unless it lies inside the panel that saved them; division
// trees refresh their captions; other schedule panels and previews of its worksheet read
// their rows again.
#include "ui/CRGuiVisitorQrvPageChg.h"

#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiContSched.h"
#include "ui/CRGuiMinBottomWks.h"
#include "ui/CRGuiListProp.h"

#include "datastore/CQrvSheetPage.h"

void CRGuiVisitorQrvPageChg::VisitListProp(CRGuiList* w)
{
    auto* list = dynamic_cast<CRGuiListProp*>(w);
    if (!list || !m_page || IsInsideSource(list))
        return;
    const CQrvSheetPage* shown = list->PageGet();
    if (shown && shown->SheetID == m_page->SheetID && shown->Page == m_page->Page)
        list->SetPage(m_page, m_page->Sheet);
}

void CRGuiVisitorQrvPageChg::VisitListDivTree(CRGuiList* w)
{
    if (auto* tree = dynamic_cast<CRGuiListDivTree*>(w)) {
        tree->Refresh(0);
        tree->Invalidate();
    }
}

// Another schedule panel showing the page's worksheet reads its rows again.
void CRGuiVisitorQrvPageChg::VisitContSched(CRGuiCont* w)
{
    auto* panel = dynamic_cast<CRGuiContSched*>(w);
    if (!panel || !m_page || panel == GetSource() || panel->GetSheetId().IsEmpty() ||
        panel->GetSheetId() != m_page->SheetID)
        return;
    panel->Refresh(0);
    panel->Invalidate();
}

// A schedule preview showing the page's worksheet reads its rows again.
void CRGuiVisitorQrvPageChg::VisitMinBottomWks(CRGuiCont* w)
{
    auto* pane = dynamic_cast<CRGuiMinBottomWks*>(w);
    if (!pane || !m_page || pane == GetSource() || pane->GetSheetId().IsEmpty() ||
        pane->GetSheetId() != m_page->SheetID)
        return;
    pane->Refresh(0);
    pane->Invalidate();
}
