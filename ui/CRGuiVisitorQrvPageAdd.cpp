// CRGuiVisitorQrvPageAdd.cpp: a new page is shown by the property list of the window that
// made it.
#include "ui/CRGuiVisitorQrvPageAdd.h"

#include "ui/CRGuiListProp.h"

void CRGuiVisitorQrvPageAdd::VisitListProp(CRGuiList* w)
{
    auto* list = dynamic_cast<CRGuiListProp*>(w);
    if (list && IsSameWindow(list))
        list->SetPage(m_page, m_sheet);
}
