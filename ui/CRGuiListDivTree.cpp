// CRGuiListDivTree.cpp: filling the tree from the project's menu, expanding and collapsing
// rows, the page rows of a worksheet following the project, and the visitors the tree sends
// over its own window.
#include "ui/CRGuiListDivTree.h"

#include "ui/CRGuiImgStore.h"
#include "ui/CRGuiLRowDivTree.h"
#include "ui/CRGuiVisitorQrvAskSave.h"
#include "ui/CRGuiVisitorQrvPageNew.h"
#include "ui/CRGuiVisitorQrvPageSel.h"
#include "ui/CRGuiVisitorQrvWksSel.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvMenuNode.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"
#include "widgets/CRGuiRoot.h"

#include <cstring>

// Keeps the tree as one flat list of rows in display order: m_treeLevel gives the depth, and a
// row's subtree is the run of deeper rows that follows it. Expanding a row inserts its children
// behind it and collapsing removes that run. Rows go in through InsertRows and out through
// RemoveRow, which keep the indices and the selection right; after that LinkChildren must renew
// the parent and sibling data and Changed the layout. Selections, save questions and page requests
// leave as visitors sent through the root, depending on m_mode.
CRGuiListDivTree::CRGuiListDivTree(CQrvProject* project, int mode) : m_mode(mode), m_project(project)
{
    m_typeName = "ListDivTree";
    const COLORREF white = CRGuiImgStore::Get()->m_colors[0];
    m_bkColor = white;
    m_lineColor = white;
}

CRGuiLRowDivTree* CRGuiListDivTree::RowAt(int index) const
{
    // An index out of range gives null, so -1 can be passed for "no row" or the top level. The
    // cast relies on the list holding no other kind of row.
    return index >= 0 && index < GetCount() ? static_cast<CRGuiLRowDivTree*>(m_children[index]->child) : nullptr;
}

CRGuiLRowDivTree* CRGuiListDivTree::Fill()
{
    CQrvMenuNode* root = m_project ? m_project->LoadMenuTree() : nullptr;
    if (!root)
        return nullptr;
    // The menu's root gets no row itself; its children become the level 0 rows, inserted at the
    // top without clearing rows already there.
    InsertNodeRows(root, -1);
    Changed();
    return RowAt(0);
}

CRGuiLRowDivTree* CRGuiListDivTree::FillForDialog(const char* sheetID)
{
    CRGuiLRowDivTree* first = Fill();
    if (!first || !sheetID || !*sheetID || !m_project)
        return first;
    // The worksheet's divisions are opened down to its row (the path starts at the menu's
    // root, which has no row).
    CTypedPtrArray<CPtrArray, CQrvMenuNode*> path;
    m_project->GetMenuPath(sheetID, path);
    CRGuiLRowDivTree* row = nullptr;
    for (INT_PTR i = 1; i < path.GetSize(); ++i) {
        // Each step searches under the row found before it, starting at the top level. A step
        // without a match falls back to the first row.
        row = FindChildRow(row ? row->m_index : -1, path[i]->SheetID);
        if (!row)
            return first;
        // The last node of the path is left unexpanded; only the rows above it have to be open for
        // it to exist.
        if (i + 1 < path.GetSize() && !row->m_expanded)
            ExpandNode(row->m_index);
    }
    // Only a row whose node is an EndNode is returned; a path that ends at any other node yields
    // the first row.
    return row && row->m_node && row->m_node->EndNode ? row : first;
}

void CRGuiListDivTree::Changed()
{
    Relayout();
    Invalidate();
}

void CRGuiListDivTree::InsertRows(int at, const std::vector<CRGuiLRowDivTree*>& rows)
{
    if (rows.empty())
        return;
    if (at < 0)
        at = 0;
    if (at > GetCount())
        at = GetCount();
    const INT_PTR n = static_cast<INT_PTR>(rows.size());
    // Opens all n slots in one move and fills them below, so the rows behind are shifted once and
    // not once per new row.
    m_children.InsertAt(at, nullptr, n);
    for (INT_PTR i = 0; i < n; ++i) {
        auto* mem = new CRGuiMem;
        mem->child = rows[static_cast<size_t>(i)];
        m_children[at + i] = mem;
    }
    // The rows behind the new ones have moved too, so each is given its new index.
    for (int j = at; j < GetCount(); ++j)
        m_children[j]->child->SetParent(this, j);
    // The selection stays on the same row: with row 5 selected, inserting 3 rows at 2 makes it 8.
    // A selection of -1 stays -1.
    if (m_selected >= at)
        m_selected += static_cast<int>(n);
}

void CRGuiListDivTree::RemoveRow(int index)
{
    CRGuiLRowDivTree* row = RowAt(index);
    if (!row)
        return;
    // The focus must leave the row while the row is still in the list.
    if (m_root)
        m_root->ClearFocusWithin(row);
    // Removing the selected row clears the selection; removing row 4 while 7 is selected makes it
    // 6. Relinking and layout are left to the caller, so that several rows can go in one pass.
    if (m_selected == index)
        m_selected = -1;
    else if (m_selected > index)
        --m_selected;
    RemoveAt(index);
}

// Returns the index just past the subtree. For levels 0, 1, 2, 1, 0 the end of row 0 is 4 and that
// of row 1 is 3; a negative index stands for the whole tree. Any other index must name an existing
// row.
int CRGuiListDivTree::SubtreeEnd(int index) const
{
    if (index < 0)
        return GetCount();
    const int level = RowAt(index)->m_treeLevel;
    int end = index + 1;
    while (end < GetCount() && RowAt(end)->m_treeLevel > level)
        ++end;
    return end;
}

void CRGuiListDivTree::InsertNodeRows(CQrvMenuNode* node, int parent)
{
    if (!node)
        return;
    int level = 0;
    if (CRGuiLRowDivTree* p = RowAt(parent)) {
        level = p->m_treeLevel + 1;
        p->m_expanded = TRUE;
    } else {
        // A parent index without a row is treated as the top level, so that the insert position
        // below becomes 0.
        parent = -1;
    }
    std::vector<CRGuiLRowDivTree*> rows;
    for (INT_PTR i = 0; i < node->Children.GetSize(); ++i) {
        CQrvMenuNode* child = node->Children[i];
        // The count is renewed before PageCnt is tested, since schedules and specifications leave
        // out nodes without pages.
        if (m_project)
            m_project->RecountMenuNode(child);
        if ((m_mode == MODE_SCHEDULES || m_mode == MODE_SPECS) && child->PageCnt <= 0)
            continue;
        rows.push_back(new CRGuiLRowDivTree(child, level));
    }
    InsertRows(parent + 1, rows);
    LinkChildren(parent);
}

void CRGuiListDivTree::LinkChildren(int index)
{
    CRGuiLRowDivTree* parent = RowAt(index);
    // For the top level this is -1, which no row's level reaches, so the loop runs to the end of
    // the list.
    const int level = parent ? parent->m_treeLevel : -1;
    int count = 0;
    for (int j = index + 1; j < GetCount(); ++j) {
        CRGuiLRowDivTree* row = RowAt(j);
        if (row->m_treeLevel <= level)
            break;
        // Deeper rows are passed over: they belong to the children and keep their own numbering.
        if (row->m_treeLevel == level + 1) {
            row->m_parentRow = parent;
            row->m_childIndex = count++;
        }
    }
    if (parent)
        parent->m_childCount = count;
}

CRGuiLRowDivTree* CRGuiListDivTree::FindChildRow(int index, const char* sheetID)
{
    // The rows directly under `index` (the top level for -1), up to the end of its subtree.
    const int level = index >= 0 && RowAt(index) ? RowAt(index)->m_treeLevel + 1 : 0;
    for (int j = index + 1; j < GetCount(); ++j) {
        CRGuiLRowDivTree* row = RowAt(j);
        if (row->m_treeLevel < level)
            break;
        // Deeper rows are skipped, so a match further down the subtree does not count as a child.
        if (row->m_treeLevel == level && row->m_node && row->m_node->SheetID == sheetID)
            return row;
    }
    return nullptr;
}

namespace {

// Tells the rows that stay at the end of a worksheet. Deleted pages count as well: under an
// expanded group they are the last rows of the subtree, and InsertChildRow's backward walk has to
// get past them.
BOOL IsTrailing(const CRGuiLRowDivTree* row)
{
    return row->m_kind == CRGuiLRowDivTree::KIND_NEWPAGE || row->m_kind == CRGuiLRowDivTree::KIND_DELETED ||
           (row->m_kind == CRGuiLRowDivTree::KIND_PAGE && row->m_page && row->m_page->DltState == QRV_PAGE_DELETED);
}

} // namespace

void CRGuiListDivTree::InsertChildRow(int parent, CRGuiLRowDivTree* row, BOOL beforeTrailing, BOOL select)
{
    if (!row)
        return;
    int at = SubtreeEnd(parent);
    if (beforeTrailing) {
        // With the worksheet at 4, pages at 5 and 6, "New Page" at 7, the group at 8 and a deleted
        // page at 9, at walks from 10 back to 7.
        while (at - 1 > parent && IsTrailing(RowAt(at - 1)))
            --at;
    }
    InsertRows(at, {row});
    if (select) {
        SetSelected(at);
        EnsureRowVisible(at);
    }
    LinkChildren(parent);
    Changed();
}

// Removes everything below the row but leaves m_expanded as it is.
void CRGuiListDivTree::CollapseRow(int index)
{
    CRGuiLRowDivTree* row = RowAt(index);
    if (!row)
        return;
    // Backwards, so that only the rows after the subtree are renumbered.
    for (int j = SubtreeEnd(index) - 1; j > index; --j)
        RemoveRow(j);
    row->m_childCount = 0;
    Changed();
}

BOOL CRGuiListDivTree::ExpandNode(int index)
{
    CRGuiLRowDivTree* row = RowAt(index);
    if (!row || !row->m_node)
        return FALSE;
    // Inserts without looking for rows already there, so the row must not be expanded yet;
    // FillForDialog tests m_expanded before calling.
    InsertNodeRows(row->m_node, index);
    LinkChildren(index);
    Changed();
    return TRUE;
}

BOOL CRGuiListDivTree::ExpandWorksheet(int index)
{
    CRGuiLRowDivTree* row = RowAt(index);
    if (!row)
        return FALSE;
    // The worksheet is looked up by its id and may not exist in the project; the row then opens to
    // "New Page" alone.
    CQrvSheet* sheet = m_project ? m_project->GetSheet(row->GetSheetId()) : nullptr;
    const int level = row->m_treeLevel + 1;
    std::vector<CRGuiLRowDivTree*> rows;
    int deleted = 0;
    if (sheet) {
        // Two more than the pages, for "New Page" and the "Deleted Pages" group.
        rows.reserve(static_cast<size_t>(sheet->PageCount()) + 2);
        for (int i = 0; i < sheet->PageCount(); ++i) {
            CQrvSheetPage* page = sheet->PageAt(i);
            // A page in neither state gets no row and is not counted for the group.
            if (page->DltState == QRV_PAGE_LIVE)
                rows.push_back(new CRGuiLRowDivTree(page, level));
            else if (page->DltState == QRV_PAGE_DELETED)
                ++deleted;
        }
    }
    rows.push_back(new CRGuiLRowDivTree(level));
    if (deleted > 0)
        rows.push_back(new CRGuiLRowDivTree(sheet, level));
    row->m_expanded = TRUE;
    InsertRows(index + 1, rows);
    LinkChildren(index);
    Changed();
    // Announces the worksheet without a page, after the rows are in place; SelectPage does nothing
    // outside the worksheet mode.
    SelectPage(sheet, nullptr, row->m_node);
    return TRUE;
}

BOOL CRGuiListDivTree::ExpandDeletedPages(int index)
{
    CRGuiLRowDivTree* row = RowAt(index);
    if (!row || !row->m_sheet)
        return FALSE;
    CQrvSheet* sheet = row->m_sheet;
    std::vector<CRGuiLRowDivTree*> rows;
    for (int i = 0; i < sheet->PageCount(); ++i) {
        CQrvSheetPage* page = sheet->PageAt(i);
        if (page->DltState == QRV_PAGE_DELETED)
            rows.push_back(new CRGuiLRowDivTree(page, row->m_treeLevel + 1));
    }
    row->m_expanded = TRUE;
    InsertRows(index + 1, rows);
    LinkChildren(index);
    Changed();
    SelectPage(sheet, nullptr, nullptr);
    return TRUE;
}

void CRGuiListDivTree::ExpandPath(const char* sheetID)
{
    // Only these two modes hide nodes without pages, so only there can a node that gained a page
    // lack its row.
    if ((m_mode != MODE_SCHEDULES && m_mode != MODE_SPECS) || !m_project)
        return;
    CTypedPtrArray<CPtrArray, CQrvMenuNode*> path;
    m_project->GetMenuPath(sheetID, path);
    int current = -1;
    for (INT_PTR i = 1; i < path.GetSize(); ++i) {
        CQrvMenuNode* node = path[i];
        if (CRGuiLRowDivTree* found = FindChildRow(current, node->SheetID)) {
            // Under a collapsed row nothing is inserted, since expanding it builds its rows from
            // the menu anyway.
            if (!found->m_expanded)
                return;
            current = found->m_index;
            continue;
        }
        // Among the rows directly under `current`, before the first sibling later in the menu.
        const int level = static_cast<int>(i) - 1;
        const int end = SubtreeEnd(current);
        int at = end;
        for (int j = current + 1; j < end; ++j) {
            CRGuiLRowDivTree* row = RowAt(j);
            if (row->m_treeLevel == level && row->m_node && row->m_node->Index > node->Index) {
                at = j;
                break;
            }
        }
        // Recounts before the row is made, as InsertNodeRows does.
        m_project->RecountMenuNode(node);
        InsertRows(at, {new CRGuiLRowDivTree(node, level)});
        LinkChildren(current);
        Changed();
        // One row is enough: it comes in collapsed, and the rest of the path appears when it is
        // expanded.
        return;
    }
}

// Takes a page's row away and brings the "Deleted Pages" group into line. A live page moves to the
// group, which is created if needed; a page that was already deleted disappears, and the group
// with it if it was the last one.
void CRGuiListDivTree::RemovePageRow(int page, int sheetRow)
{
    CRGuiLRowDivTree* sheetRowPtr = RowAt(sheetRow);
    if (!sheetRowPtr)
        return;
    CQrvSheet* sheet = sheetRowPtr->GetSheet();
    int end = SubtreeEnd(sheetRow);
    int group = -1;
    for (int j = sheetRow + 1; j < end; ++j) {
        if (RowAt(j)->m_kind == CRGuiLRowDivTree::KIND_DELETED) {
            group = j;
            break;
        }
    }
    CQrvSheetPage* removed = nullptr;
    BOOL wasDeleted = FALSE;
    for (int j = sheetRow + 1; j < end;) {
        CRGuiLRowDivTree* row = RowAt(j);
        if (row->m_kind == CRGuiLRowDivTree::KIND_PAGE && row->m_page && row->m_page->Page == page) {
            removed = row->m_page;
            // Position decides: a page row below the group row was shown as deleted.
            wasDeleted = group >= 0 && j > group;
            RemoveRow(j);
            // The next row has moved into slot j, so j is not advanced, while the end and a group
            // further down shift up by one: removing row 5 turns a group at 8 into 7.
            --end;
            if (group > j)
                --group;
            continue;
        }
        ++j;
    }
    if (!removed && sheet) {
        // The row of a deleted page under a collapsed group: the page itself tells.
        for (int i = 0; i < sheet->PageCount(); ++i) {
            CQrvSheetPage* p = sheet->PageAt(i);
            if (p->Page == page) {
                removed = p;
                wasDeleted = p->DltState == QRV_PAGE_DELETED;
                break;
            }
        }
    }
    if (!removed) {
        Changed();
        return;
    }
    if (!wasDeleted) {
        if (group < 0) {
            // The new group comes in collapsed, so the page itself needs no row yet.
            InsertRows(end, {new CRGuiLRowDivTree(sheet, sheetRowPtr->m_treeLevel + 1)});
        } else if (RowAt(group)->m_expanded) {
            CRGuiLRowDivTree* newRow = new CRGuiLRowDivTree(removed, RowAt(group)->m_treeLevel + 1);
            const int groupEnd = SubtreeEnd(group);
            int at = groupEnd;
            for (int j = group + 1; j < groupEnd; ++j) {
                // Deleted pages are kept in byte order of their captions, not by page number; a
                // caption equal to the new one stays in front of it.
                if (std::strcmp(RowAt(j)->m_caption, newRow->m_caption) > 0) {
                    at = j;
                    break;
                }
            }
            InsertRows(at, {newRow});
            LinkChildren(group);
        }
    } else if (group >= 0 && (!sheet || sheet->PagesDltCount() <= 1)) {
        // A count of 1 is enough to end the group, as that one may be the page being removed.
        // Working backwards takes the group's own row last.
        for (int j = SubtreeEnd(group) - 1; j >= group; --j)
            RemoveRow(j);
    }
    LinkChildren(sheetRow);
    Changed();
}

void CRGuiListDivTree::UndeletePageRow(CQrvSheetPage* page, int sheetRow, BOOL select)
{
    CRGuiLRowDivTree* sheetRowPtr = RowAt(sheetRow);
    if (!sheetRowPtr || !page)
        return;
    const int end = SubtreeEnd(sheetRow);
    int at = -1, group = -1;
    for (int j = sheetRow + 1; j < end; ++j) {
        CRGuiLRowDivTree* row = RowAt(j);
        if (row->m_kind == CRGuiLRowDivTree::KIND_DELETED) {
            group = j;
            // The group closes the search: a live page must stand in front of it even if no later
            // page or "New Page" row was found.
            if (at < 0)
                at = j;
            break;
        }
        // The page goes back in number order: page 3 among 1, 2 and 5 lands before 5, and page 6
        // before "New Page".
        if (at < 0 && ((row->m_kind == CRGuiLRowDivTree::KIND_PAGE && row->m_page && row->m_page->Page > page->Page) ||
                       row->m_kind == CRGuiLRowDivTree::KIND_NEWPAGE))
            at = j;
    }
    if (at < 0)
        at = end;
    InsertRows(at, {new CRGuiLRowDivTree(page, sheetRowPtr->m_treeLevel + 1)});
    // The insertion pushed the group down by one, so its remembered index follows.
    if (group >= at)
        ++group;
    if (group >= 0) {
        CQrvSheet* sheet = page->Sheet ? page->Sheet : sheetRowPtr->GetSheet();
        // The count is read from the sheet, so the page's state must already be changed before
        // this call for the emptied group to go.
        if (!sheet || sheet->PagesDltCount() == 0) {
            for (int j = SubtreeEnd(group) - 1; j >= group; --j)
                RemoveRow(j);
        } else if (RowAt(group)->m_expanded) {
            const int groupEnd = SubtreeEnd(group);
            for (int j = group + 1; j < groupEnd; ++j) {
                CRGuiLRowDivTree* row = RowAt(j);
                if (row->m_kind == CRGuiLRowDivTree::KIND_PAGE && row->m_page && row->m_page->Page == page->Page) {
                    // Without this the page would be listed twice, once as live and once as
                    // deleted.
                    RemoveRow(j);
                    break;
                }
            }
            LinkChildren(group);
        }
    }
    if (select) {
        // The index still holds: the removals above took place at the group or below it, behind
        // the inserted row.
        SetSelected(at);
        EnsureRowVisible(at);
    }
    LinkChildren(sheetRow);
    Changed();
}

void CRGuiListDivTree::SetSelected(int index)
{
    // Both rows are repainted, the old one to lose the mark and the new one to gain it. Nothing is
    // scrolled or announced here.
    if (CRGuiLRowDivTree* old = RowAt(m_selected))
        old->Invalidate();
    m_selected = index;
    if (CRGuiLRowDivTree* row = RowAt(index))
        row->Invalidate();
}

BOOL CRGuiListDivTree::AskSave()
{
    // Outside the worksheet mode, or without a root, there is nobody to ask and the caller may go
    // on.
    if (m_mode != MODE_WORKSHEETS || !m_root)
        return TRUE;
    CRGuiVisitorQrvAskSave visitor(this);
    m_root->Accept(&visitor);
    return visitor.m_answer;
}

void CRGuiListDivTree::SelectPage(CQrvSheet* sheet, CQrvSheetPage* page, CQrvMenuNode* node)
{
    if (m_mode != MODE_WORKSHEETS || !m_root)
        return;
    CRGuiVisitorQrvPageSel visitor(this, page, sheet, node);
    m_root->Accept(&visitor);
}

void CRGuiListDivTree::SelectWorksheet(CQrvSheet* sheet)
{
    if ((m_mode != MODE_CATALOGUE && m_mode != MODE_SCHEDULES && m_mode != MODE_SPECS) || !m_root)
        return;
    CRGuiVisitorQrvWksSel visitor(this, m_project, sheet);
    m_root->Accept(&visitor);
}

void CRGuiListDivTree::NewPage(int index)
{
    CRGuiLRowDivTree* row = RowAt(index);
    if (m_mode != MODE_WORKSHEETS || !row || !m_root)
        return;
    CRGuiVisitorQrvPageNew visitor(this);
    int sheetRow = index - 1;
    // Walks up to the nearest row one level higher, which is the worksheet that "New Page" belongs
    // to.
    while (sheetRow >= 0 && RowAt(sheetRow)->m_treeLevel != row->m_treeLevel - 1)
        --sheetRow;
    if (CRGuiLRowDivTree* worksheet = RowAt(sheetRow)) {
        // A worksheet that is not selected is announced first, so the page request follows its
        // selection.
        if (sheetRow != m_selected)
            SelectPage(worksheet->GetSheet(), nullptr, worksheet->m_node);
    }
    m_root->Accept(&visitor);
}

void CRGuiListDivTree::DrawBack(RECT* rect, BOOL)
{
    if (!m_root)
        return;
    const COLORREF white = CRGuiImgStore::Get()->m_colors[0];
    m_root->DrawFrame(rect, white);
    RECT inner = *rect;
    ::InflateRect(&inner, -1, -1);
    m_root->DrawFrame(&inner, white);
}

void CRGuiListDivTree::Accept(CRGuiVisitor* v)
{
    // Passes the visitor on to its method for this kind of list.
    QrvAccept(v, this, &CRGuiVisitorQrv::VisitListDivTree);
}
