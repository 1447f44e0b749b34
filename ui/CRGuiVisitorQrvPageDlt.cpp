// CRGuiVisitorQrvPageDlt.cpp: a property list showing the page about to be deleted (the same
// stored page, by PageDBID) empties itself.
#include "ui/CRGuiVisitorQrvPageDlt.h"

#include "ui/CRGuiListProp.h"

void CRGuiVisitorQrvPageDlt::VisitListProp(CRGuiList* w)
{
    auto* list = dynamic_cast<CRGuiListProp*>(w);
    if (!list || !m_page || !list->PageGet())
        return;
    if (list->PageGet()->PageDBID == m_page->PageDBID)
        list->SetPage(nullptr, m_sheet);
}
