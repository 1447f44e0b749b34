// CRGuiVisitorQrvPageChg.cpp: a property list showing the changed page (same worksheet and page
// number) takes the new values, unless it lies inside the panel that saved them.
#include "ui/CRGuiVisitorQrvPageChg.h"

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
