// CRGuiListDivTree.h: the division tree: the project's menu tree of divisions and worksheets
// as a list of CRGuiLRowDivTree rows, expanded level by level. The hierarchy is implied by the
// rows' levels: a row's subtree is the run of following rows with a greater level.
//
// The mode, fixed at construction, decides which rows are shown and what a click on a
// worksheet does:
//   0 catalogue menu       every node; selects the worksheet (adding it to the project)
//   1 schedule menu        nodes with pages; selects the worksheet
//   2 division dialog      every node; closes the dialog as OK
//   3 specification menu   nodes with pages; selects the worksheet
//   4 worksheet menu       every node; expands into the pages, "New Page", "Deleted Pages"
// The tree talks to the other panels of its window only through the application visitors it
// sends over its own root; the project's broadcast visitors keep its rows up to date.
#pragma once

#include "widgets/CRGuiList.h"

#include "platform/mfc/CString.h"

#include <vector>

class CQrvMenuNode;
class CQrvProject;
class CQrvSheet;
class CQrvSheetPage;
class CRGuiLRowDivTree;

class CRGuiListDivTree : public CRGuiList {
public:
    enum { MODE_CATALOGUE = 0, MODE_SCHEDULES = 1, MODE_DIALOG = 2, MODE_SPECS = 3, MODE_WORKSHEETS = 4 };

    CRGuiListDivTree(CQrvProject* project, int mode);

    // The top-level rows of the project's menu tree; the first row or null.
    CRGuiLRowDivTree* Fill();
    // The same for the division tree dialog, opened on the worksheet `sheetID`: its divisions
    // are expanded down to it and its row is the answer (the first row when the menu has no
    // such worksheet).
    CRGuiLRowDivTree* FillForDialog(const char* sheetID = nullptr);
    // Rows for the children of node after row `parent` (one level deeper, parent marked
    // expanded), or at the top level for -1. Modes 1 and 3 skip nodes without live pages.
    void InsertNodeRows(CQrvMenuNode* node, int parent);
    // Parent row, child index and child count of the rows directly under row `index`.
    void LinkChildren(int index);
    // The first following row on the level of row `index` (level 0 for -1) whose node has
    // that SheetID; the search stops at a row of a lower level.
    CRGuiLRowDivTree* FindChildRow(int index, const char* sheetID);
    // Inserts `row` as the last child of row `parent` (above the trailing "New Page",
    // "Deleted Pages" and deleted page rows when asked), selecting it when asked.
    void InsertChildRow(int parent, CRGuiLRowDivTree* row, BOOL beforeTrailing, BOOL select);
    // Removes the whole subtree of row `index`; its child count becomes 0.
    void CollapseRow(int index);
    BOOL ExpandNode(int index);
    BOOL ExpandWorksheet(int index);
    BOOL ExpandDeletedPages(int index);
    // Modes 1 and 3: shows the row of a worksheet that was hidden for lack of pages (or of
    // its highest hidden ancestor) in menu order.
    void ExpandPath(const char* sheetID);
    // The page of that number leaves the live rows of the worksheet row's subtree: a live
    // page moves to "Deleted Pages", a deleted one goes for good.
    void RemovePageRow(int page, int sheetRow);
    // A restored page gets its row back among the live pages.
    void UndeletePageRow(CQrvSheetPage* page, int sheetRow, BOOL select);
    void SetSelected(int index);
    // Mode 4: whether the window's page editor lets the selection change; other modes TRUE.
    BOOL AskSave();
    void SelectPage(CQrvSheet* sheet, CQrvSheetPage* page, CQrvMenuNode* node);
    void SelectWorksheet(CQrvSheet* sheet);
    // Mode 4: the window's page editors start a new page in the worksheet of the "New Page"
    // row `index`.
    void NewPage(int index);

    CRGuiLRowDivTree* RowAt(int index) const;
    int GetMode() const { return m_mode; }
    CQrvProject* GetProject() const { return m_project; }

    int GetHeaderHeight() override { return 0; }
    int GetMarginY() override { return 2; }
    int GetMarginX() override { return 2; }
    void DrawBack(RECT* rect, BOOL focusWithin) override;
    void Accept(CRGuiVisitor* v) override;

    int m_selected = -1;
    int m_mode;
    CString m_curSheetId; // SheetID of the focused worksheet row; empty otherwise
    CQrvProject* m_project;

private:
    // Inserts the rows at `at` in one step (children renumbered once).
    void InsertRows(int at, const std::vector<CRGuiLRowDivTree*>& rows);
    // Removes row `index` (losing the focus first) and keeps the selected index in step.
    void RemoveRow(int index);
    // One past the last row of row `index`'s subtree.
    int SubtreeEnd(int index) const;
    void Changed();
};
