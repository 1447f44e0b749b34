// CRGuiGrid.h: the table widget: a header of captions over a page of rows of cell widgets, a
// vertical bar that pages through the records of a record source and a horizontal bar that
// scrolls by whole columns. Cells exist only for the visible page (rows x displayed
// columns), whatever the number of records: scrolling re-binds them through the source's top
// record and a refresh.
//
// Selection, the CSV drag of a selection, column resizing and the column menus, and the
// column state exchange are in CRGuiGridSel.cpp.
#pragma once

#include "widgets/CRGuiCont.h"
#include "widgets/CRGuiGRecMgr.h"
#include "widgets/CRGuiGRow.h"
#include "widgets/CRGuiGridCol.h"

class CRCsv;
class CRGuiHScroll;
class CRGuiVScroll;

// The command id a grid posts to its parent window on every focus change inside it.
#define RGUI_GRID_FOCUS_COMMAND 33000

class CRGuiGrid : public CRGuiCont {
public:
    CRGuiGrid();
    // Deletes the scroll models, display entries, columns and the record source, then rows.
    ~CRGuiGrid() override;

    void GetBkColor(CRGui* who, COLORREF* colour) override;
    void ExchangeCnfg(const char* path, CRGuiCnfg* store, BOOL save) override;
    void Draw(const RECT* clip) override;
    BOOL IsRectVisible(const RECT* rect = nullptr) override;
    void EnsureVisible(const RECT* rect = nullptr) override;
    BOOL OnCommand(int code, INT_PTR arg, INT_PTR data) override;
    void OnFocusChange(const CRGuiPath& oldFocus, const CRGuiPath& newFocus) override;
    BOOL OnMouse(int event, UINT flags, int x, int y) override;
    BOOL Refresh(int flags) override;
    void CalcSize(int cx, int cy) override;

    virtual void LayoutRows();
    virtual void DrawHeader(const RECT* clip);
    virtual BOOL OnHeaderMouse(int event, UINT flags, int x, int y);
    virtual void DrawBack(RECT* rect, BOOL focus);
    virtual int GetMarginY();
    virtual int GetMarginX();

    // Columns.
    void AddColumn(const char* caption, CRGui* cellTemplate, const char* title);
    void TruncateDisplay(int n);
    // One record per display entry; the caller deletes the array (delete[]).
    CRGuiGridColFormat* GetColumnLayout(int* count);

    // Cells and focus.
    CRGuiGRow* GetRow(int row);
    // Null outside the page or the display entries.
    CRGui* GetCell(int col, int row);
    BOOL GetFocusCell(int* col, int* row, int* rec);
    // Nothing for a column or record out of range.
    void SetFocusCell(int col, int rec);
    // Nothing for a record out of range.
    void RemoveRecord(int rec);
    void Reload(int row);

    // Selection (CRGuiGridSel.cpp).
    BOOL GetSelection(RECT* out);
    void SetSelection(const RECT* r);
    BOOL IsRowSelected(int line);
    // The selection clamped to the current records and display entries; FALSE when none.
    BOOL GetClampedSelection(RECT* out);
    void BuildSelectionCsv(CRCsv& csv);

    int GetRecordCount() const { return m_source ? m_source->GetRecordCount() : 0; }
    int GetTopRecord() const { return m_source ? m_source->GetTopRecord() : 0; }
    int GetDisplayCount() const { return static_cast<int>(m_display.GetSize()); }
    int GetColumnCount() const { return static_cast<int>(m_columns.GetSize()); }
    int GetRowCount() const { return GetCount(); }

    int m_dataWidth = 0;
    int m_draggedEdge = -1;
    int m_firstColumn = 0;
    int m_scrollX = 0;
    int m_totalWidth = 0;
    int m_anchorCol = -1, m_anchorRec = -1;
    int m_rowNumberWidth = 16; // as set, dragged, saved and restored; 0: no row numbers
    int m_rowNumberFit = 0;    // what the number of the last record needs
    int m_rowHeight = 0;
    BOOL m_hBarShown = FALSE;
    BOOL m_suppressFocus = FALSE;
    BOOL m_vBarShown = FALSE;
    BOOL m_refreshPending = FALSE;
    RECT m_headerRect{}, m_hBarRect{}, m_vBarRect{}, m_bodyRect{};
    RECT m_selection = {0, 0, -1, -1};
    CRGuiHScroll* m_hScroll = nullptr;
    CRGuiVScroll* m_vScroll = nullptr;
    CTypedPtrArray<CPtrArray, CRGuiGridCol*> m_columns;
    CTypedPtrArray<CPtrArray, CRGuiGridColDsp*> m_display;
    CRGuiGRecMgr* m_source = nullptr;

    // Geometry and paging, public for the rows and the tests.
    void CalcRects();
    int GetSpan() const { return m_dataWidth - RowNumberWidth(); }
    // The row-number column as shown: as set, but wide enough for the number of the last
    // record (a narrower column would show only some of its digits).
    int RowNumberWidth() const
    {
        return m_rowNumberWidth > 0 && m_rowNumberFit > m_rowNumberWidth ? m_rowNumberFit : m_rowNumberWidth;
    }
    void FitRowNumbers();
    void ComputeColumnOffsets();
    void UpdateHScroll();
    void BuildRows();
    void BuildCells(CRGuiGRow* row);
    BOOL IsColumnVisible(int k, int first = -1);
    int FitFromRight(int i);
    void SetFirstColumn(int i);
    BOOL EnsureColumnVisible(int k);
    int ColumnFromScrollPos();
    void FocusCellNear(int k, int line, BOOL force);
    // The cell's display column and line, from its place in a row; FALSE for another widget.
    BOOL LocateCell(CRGui* w, int* col, int* line);

protected:
    void ScrollVertically();
    void ScrollHorizontally();
    BOOL PageDown();
    BOOL PageUp();
    // CRGuiGridSel.cpp.
    BOOL ExtendSelection(int x, int y);
    BOOL StartSelectionDrag(int x, int y);
    BOOL GetSelectionRect(RECT* out);
    void InvalidateSelection();
    int ColumnAt(int x);
    void Resize(int x);
    BOOL OpenMenus(const POINT* p);
    void ShowColumnMenu(int x, int y);
    void ShowAddColumnMenu(int x, int y);
    void DropFocus(int* col, int* row);
    void RebuildColumns(int col, int row);
    void Repaint();
};
