// CRGuiVisitorQrvPageUnDlt.cpp: a restored page is shown again by the property list of the
// window that asked for it and gets its row back under an expanded worksheet and in the
// grids of schedule panels and previews showing its worksheet.
#include "ui/CRGuiVisitorQrvPageUnDlt.h"

#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiContSched.h"
#include "ui/CRGuiMinBottomWks.h"
#include "ui/CRGuiListProp.h"

#include "datastore/CQrvSheetPage.h"

void CRGuiVisitorQrvPageUnDlt::VisitListProp(CRGuiList* w)
{
    auto* list = dynamic_cast<CRGuiListProp*>(w);
    if (list && IsSameWindow(list))
        list->SetPage(m_page, m_sheet);
}

void CRGuiVisitorQrvPageUnDlt::VisitListDivTree(CRGuiList* w)
{
    if (auto* tree = dynamic_cast<CRGuiListDivTree*>(w)) {
        tree->Refresh(0);
        tree->Relayout();
        tree->Invalidate();
    }
}

// The restored page gets its row back in an expanded worksheet, selected in the window that
// asked for it.
void CRGuiVisitorQrvPageUnDlt::VisitLRowDivTree(CRGuiCont* w)
{
    auto* row = dynamic_cast<CRGuiLRowDivTree*>(w);
    CRGuiListDivTree* tree = row ? row->GetTree() : nullptr;
    if (!tree || !m_page || tree->GetMode() != CRGuiListDivTree::MODE_WORKSHEETS)
        return;
    if (row->m_kind == CRGuiLRowDivTree::KIND_NODE && row->m_expanded && row->GetSheetId() == m_page->SheetID)
        tree->UndeletePageRow(m_page, row->m_index, IsSameWindow(tree));
}

// A schedule panel showing the page's worksheet builds its grid again, with the restored row.
void CRGuiVisitorQrvPageUnDlt::VisitContSched(CRGuiCont* w)
{
    auto* panel = dynamic_cast<CRGuiContSched*>(w);
    if (panel && m_page && !panel->GetSheetId().IsEmpty() && panel->GetSheetId() == m_page->SheetID)
        panel->RebuildGrid();
}

// The schedule preview takes a restored page in as it takes a new one.
void CRGuiVisitorQrvPageUnDlt::VisitMinBottomWks(CRGuiCont* w)
{
    if (auto* pane = dynamic_cast<CRGuiMinBottomWks*>(w))
        pane->PageAdded(m_page, IsSameWindow(pane));
}
