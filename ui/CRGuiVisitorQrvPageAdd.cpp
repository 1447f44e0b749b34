// CRGuiVisitorQrvPageAdd.cpp: a new page is shown by the property list of the window that
// made it, gets its row under an expanded worksheet of a division tree, and shows its
// worksheet in the schedule and specification menus that hid it; schedule panels and
// previews showing its worksheet build their grids again.
#include "ui/CRGuiVisitorQrvPageAdd.h"

#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiContSched.h"
#include "ui/CRGuiMinBottomWks.h"
#include "ui/CRGuiListProp.h"

void CRGuiVisitorQrvPageAdd::VisitListProp(CRGuiList* w)
{
    auto* list = dynamic_cast<CRGuiListProp*>(w);
    if (list && IsSameWindow(list))
        list->SetPage(m_page, m_sheet);
}

// Schedule and specification menus show a worksheet that got its first page; every tree
// refreshes captions and counts.
void CRGuiVisitorQrvPageAdd::VisitListDivTree(CRGuiList* w)
{
    auto* tree = dynamic_cast<CRGuiListDivTree*>(w);
    if (!tree || !m_page)
        return;
    tree->ExpandPath(m_page->SheetID);
    tree->Refresh(0);
    tree->Relayout();
    tree->Invalidate();
}

// An expanded worksheet of a worksheet menu gets the page's row, selected in the window
// that made the page.
void CRGuiVisitorQrvPageAdd::VisitLRowDivTree(CRGuiCont* w)
{
    auto* row = dynamic_cast<CRGuiLRowDivTree*>(w);
    CRGuiListDivTree* tree = row ? row->GetTree() : nullptr;
    if (!tree || !m_page || tree->GetMode() != CRGuiListDivTree::MODE_WORKSHEETS)
        return;
    if (row->m_kind == CRGuiLRowDivTree::KIND_NODE && row->m_expanded && row->GetSheetId() == m_page->SheetID)
        row->AddPageRow(m_page, IsSameWindow(tree));
}

// A schedule panel showing the page's worksheet builds its grid again, with the new row.
void CRGuiVisitorQrvPageAdd::VisitContSched(CRGuiCont* w)
{
    auto* panel = dynamic_cast<CRGuiContSched*>(w);
    if (panel && m_page && !panel->GetSheetId().IsEmpty() && panel->GetSheetId() == m_page->SheetID)
        panel->RebuildGrid();
}

// The schedule preview takes the page's worksheet in again when it shows that worksheet, or
// when it shows none and the page was made in its own window; otherwise it stays as it is.
void CRGuiVisitorQrvPageAdd::VisitMinBottomWks(CRGuiCont* w)
{
    if (auto* pane = dynamic_cast<CRGuiMinBottomWks*>(w))
        pane->PageAdded(m_page, IsSameWindow(pane));
}
