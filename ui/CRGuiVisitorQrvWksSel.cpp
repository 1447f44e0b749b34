// CRGuiVisitorQrvWksSel.cpp: the panels that follow the selected worksheet.
#include "ui/CRGuiVisitorQrvWksSel.h"

#include "ui/CRGuiContSched.h"
#include "ui/CRGuiMinBottomWks.h"

// Hands the visitor's worksheet to schedule panels and schedule previews alike; a widget of
// another type is skipped, and a null worksheet is passed on unchanged.
void CRGuiVisitorQrvWksSel::VisitContSched(CRGuiCont* w)
{
    if (auto* panel = dynamic_cast<CRGuiContSched*>(w))
        panel->SetSheet(m_sheet);
}

void CRGuiVisitorQrvWksSel::VisitMinBottomWks(CRGuiCont* w)
{
    if (auto* pane = dynamic_cast<CRGuiMinBottomWks*>(w))
        pane->SetSheet(m_sheet);
}
