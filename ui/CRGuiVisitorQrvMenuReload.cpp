// CRGuiVisitorQrvMenuReload.cpp: the division tree rows re-bound to the reloaded menu.
#include "ui/CRGuiVisitorQrvMenuReload.h"

#include "coordination/CQrvProject.h"
#include "ui/CRGuiLRowDivTree.h"

// A menu row binds to the reloaded node of its SheetID; a row whose node is gone holds none.
void CRGuiVisitorQrvMenuReload::VisitLRowDivTree(CRGuiCont* w)
{
    auto* row = dynamic_cast<CRGuiLRowDivTree*>(w);
    if (!row || row->m_kind != CRGuiLRowDivTree::KIND_NODE || row->BoundId().IsEmpty())
        return;
    row->Rebind(m_project ? m_project->FindMenuNode(row->BoundId()) : nullptr);
}
