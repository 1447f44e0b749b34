// CRGuiVisitorQrvPageDlt.cpp: a property list showing the page about to be deleted (the same
// stored page, by PageDBID) empties itself; an expanded worksheet of a division tree moves or
// drops the page's row; schedule panels and previews drop its grid row.
#include "ui/CRGuiVisitorQrvPageDlt.h"

#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiListDivTree.h"
#include "ui/CRGuiContSched.h"
#include "ui/CRGuiMinBottomWks.h"
#include "ui/CRGuiListProp.h"

#include "datastore/CQrvSheetPage.h"

void CRGuiVisitorQrvPageDlt::VisitListProp(CRGuiList* w)
{
    auto* list = dynamic_cast<CRGuiListProp*>(w);
    if (!list || !m_page || !list->PageGet())
        return;
    if (list->PageGet()->PageDBID == m_page->PageDBID)
        list->SetPage(nullptr, m_sheet);
}

void CRGuiVisitorQrvPageDlt::VisitListDivTree(CRGuiList* w)
{
    if (auto* tree = dynamic_cast<CRGuiListDivTree*>(w)) {
        tree->Refresh(0);
        tree->Invalidate();
    }
}

// The page leaves the live rows of an expanded worksheet (before the project changes it).
void CRGuiVisitorQrvPageDlt::VisitLRowDivTree(CRGuiCont* w)
{
    auto* row = dynamic_cast<CRGuiLRowDivTree*>(w);
    CRGuiListDivTree* tree = row ? row->GetTree() : nullptr;
    if (!tree || !m_page || tree->GetMode() != CRGuiListDivTree::MODE_WORKSHEETS)
        return;
    if (row->m_kind == CRGuiLRowDivTree::KIND_NODE && row->m_expanded && row->GetSheetId() == m_page->SheetID)
        tree->RemovePageRow(m_page->Page, row->m_index);
}

// A schedule panel showing the page's worksheet drops its row.
void CRGuiVisitorQrvPageDlt::VisitContSched(CRGuiCont* w)
{
    auto* panel = dynamic_cast<CRGuiContSched*>(w);
    if (panel && m_page && !panel->GetSheetId().IsEmpty() && panel->GetSheetId() == m_page->SheetID)
        panel->RemovePageRow(m_page->Page);
}

// The schedule preview showing the page's worksheet drops its row.
void CRGuiVisitorQrvPageDlt::VisitMinBottomWks(CRGuiCont* w)
{
    auto* pane = dynamic_cast<CRGuiMinBottomWks*>(w);
    if (pane && m_page && !pane->GetSheetId().IsEmpty() && pane->GetSheetId() == m_page->SheetID)
        pane->RemovePageRow(m_page->Page);
}
