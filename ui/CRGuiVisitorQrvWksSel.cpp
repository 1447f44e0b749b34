// CRGuiVisitorQrvWksSel.cpp: the panels that follow the selected worksheet.
#include "ui/CRGuiVisitorQrvWksSel.h"

#include "ui/CRGuiContSched.h"

void CRGuiVisitorQrvWksSel::VisitContSched(CRGuiCont* w)
{
    if (auto* panel = dynamic_cast<CRGuiContSched*>(w))
        panel->SetSheet(m_sheet);
}
