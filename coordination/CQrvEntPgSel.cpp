// CQrvEntPgSel.cpp: building the page-selection tree from the project's menu tree and
// filling the selection list from it.
#include "coordination/CQrvEntPgSel.h"

#include "coordination/CQrvProject.h"
#include "coordination/CQrvUiSeam.h"
#include "datastore/CQrvEntMap.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvSheetPage.h"
#include "widgets/CRGuiCont.h"

namespace {

// A row the user interface made (none without one).
void AddRow(CRGuiCont* list, CRGui* row)
{
    if (row)
        list->Add(row);
}

} // namespace

CQrvEntPgSel::~CQrvEntPgSel()
{
    EntPgSelArrayFree(m_children);
}

void EntPgSelArrayFree(CQrvEntPgSelArray& array)
{
    // Deleting a node runs its destructor, which frees its own children through this function, so
    // a whole subtree goes with it; the menu nodes and mappings it points to are left alone.
    for (INT_PTR i = array.GetSize() - 1; i >= 0; --i)
        delete array[i];
    array.RemoveAll();
}

BOOL CQrvEntPgSel::Build(CQrvEntMap* map, CQrvProject* project)
{
    // The old tree goes before the map is checked, so a null map leaves the root empty and a
    // rebuild never mixes with earlier nodes.
    EntPgSelArrayFree(m_children);
    if (!map)
        return FALSE;
    BOOL any = FALSE;
    for (INT_PTR i = 0; i < map->Wks.GetSize(); ++i) {
        if (map->Wks[i]->PageAsn == QRV_PAGEASN_SELECT && BuildNode(map->Wks[i], project))
            any = TRUE;
    }
    return any;
}

// Walks down from menu level 1 to the mapping's own menu node, reusing a child that already
// mirrors the ancestor and adding one where there is none. Two worksheets below the same heading
// therefore share that heading's node.
BOOL CQrvEntPgSel::BuildNode(CQrvEntMapWks* wks, CQrvProject* project)
{
    CQrvMenuNode* menu = project ? project->FindMenuNodeFor(wks) : nullptr;
    if (!menu)
        return FALSE;
    const int n = menu->Level;
    CQrvEntPgSel* current = this;
    for (int level = 1; level <= n; ++level) {
        CQrvMenuNode* ancestor = menu->AncestorGet(level);
        if (!ancestor)
            return FALSE;
        CQrvEntPgSel* next = nullptr;
        // The insert position starts at the end and moves to the first sibling with a higher
        // index. With siblings of index 1, 4 and 6, an ancestor of index 5 gets position 2,
        // between 4 and 6. Stopping there is enough for the search too, because the siblings are
        // kept in index order.
        INT_PTR at = current->m_children.GetSize();
        for (INT_PTR i = 0; i < current->m_children.GetSize(); ++i) {
            CQrvEntPgSel* child = current->m_children[i];
            if (child->m_menu == ancestor) {
                next = child;
                break;
            }
            if (child->m_menu && child->m_menu->Index > ancestor->Index) {
                at = i;
                break;
            }
        }
        if (!next) {
            next = new CQrvEntPgSel(current);
            next->m_menu = ancestor;
            // Only the last node of the path gets the mapping; ListFill takes a node without one
            // for a heading.
            if (level == n)
                next->m_wks = wks;
            current->m_children.InsertAt(at, next);
        }
        current = next;
    }
    return TRUE;
}

void CQrvEntPgSel::ListFill(CRGuiCont* list, CQrvProject* project)
{
    if (!list)
        return;
    if (m_menu)
        AddRow(list, QrvUi()->NewEntPgSelRow(m_menu));
    // A heading only passes the call on to its children, depth first, so the rows come out in menu
    // order with each heading above what belongs to it.
    if (!m_wks) {
        for (INT_PTR i = 0; i < m_children.GetSize(); ++i)
            m_children[i]->ListFill(list, project);
        return;
    }
    // Page rows sit one level below their worksheet: a menu node of level 2 gives rows of level 3.
    const int level = m_menu ? m_menu->Level + 1 : 1;
    CQrvSheet* sheet = project && m_menu ? project->GetSheet(m_menu->SheetID) : nullptr;
    if (sheet) {
        for (INT_PTR i = 0; i < sheet->PageCount(); ++i) {
            CQrvSheetPage* page = sheet->PageAt(i);
            if (page->DltState == QRV_PAGE_LIVE)
                AddRow(list, QrvUi()->NewEntPgSelRow(m_wks, level, page));
        }
    }
    // A null page stands for the "New Page" row. It is asked for even when the worksheet was not
    // found or has no live page, so a page can still be chosen.
    AddRow(list, QrvUi()->NewEntPgSelRow(m_wks, level, nullptr));
}
