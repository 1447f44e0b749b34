// CRGuiVisitorQrvPageUnDlt.cpp: a restored page is shown again by the property list of the
// window that asked for it.
#include "ui/CRGuiVisitorQrvPageUnDlt.h"

#include "ui/CRGuiListProp.h"

void CRGuiVisitorQrvPageUnDlt::VisitListProp(CRGuiList* w)
{
    auto* list = dynamic_cast<CRGuiListProp*>(w);
    if (list && IsSameWindow(list))
        list->SetPage(m_page, m_sheet);
}
