// CQrvSchedGen.h: the schedule layout engine: it measures every cell of a table source
// through its writer's text metric, computes column widths, row heights and cumulative
// positions (integers in drawing units, y growing upwards with y = 0 at the table's bottom),
// draws the grid and the cell texts through the writer's two primitives, and builds the row
// model (title, header, data rows) without the columns that are empty in every data row.
// Writers derive from it and call SetTable in their constructors.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvSchedTbl;

// One row of the row model: its texts in column order.
typedef CStringArray CQrvSchedRow;
typedef CTypedPtrArray<CPtrArray, CQrvSchedRow*> CQrvSchedRows;

class CQrvSchedGen {
public:
    CQrvSchedGen() = default;
    CQrvSchedGen(const CQrvSchedGen&) = delete;
    CQrvSchedGen& operator=(const CQrvSchedGen&) = delete;
    // Frees the row model and the arrays; the table source is the caller's.
    virtual ~CQrvSchedGen();

    // Nothing without a table; else DrawGrid, then DrawCells.
    virtual void Generate();
    virtual CQrvSchedTbl* GetTable() { return m_table; }
    // Reset, keep the table (which must outlive the writer), Layout, then BuildModel.
    virtual void SetTable(CQrvSchedTbl* table);
    // The writer's metric: the text's width and height, truncated toward zero.
    virtual void MeasureText(const char* text, int& width, int& height) = 0;
    // The writer's primitives; the top edge lies above the bottom one.
    virtual void DrawText(int left, int top, int right, int bottom, const char* text) = 0;
    virtual void DrawLine(int x1, int y1, int x2, int y2) = 0;
    // Column edges, row edges, then the title box above the header row.
    virtual void DrawGrid();
    // Every cell's text in its box, then the title centred over the table (left-aligned when
    // it is wider than the table).
    virtual void DrawCells();
    // Counts and title height 0, the four arrays emptied (the row model stays).
    virtual void Reset();
    // Measures every cell and computes widths, heights and positions.
    virtual void Layout();

    // The row model: row 0 holds the title alone, row 1 the header texts, then one row per
    // data row; only the columns that have a non-empty text in some data row (every column
    // when no data row has a text in any column, so that the title and headings still show).
    void BuildModel();
    const CQrvSchedRows& GetModel() const { return m_model; }

    int GetColCount() const { return m_colCount; }
    int GetRowCount() const { return m_rowCount; }
    int GetTitleHeight() const { return m_titleHeight; }
    const CArray<int, int>& XPositions() const { return m_x; }
    const CArray<int, int>& YPositions() const { return m_y; }
    const CArray<int, int>& ColWidths() const { return m_widths; }
    const CArray<int, int>& RowHeights() const { return m_heights; }

protected:
    void FreeModel();

    CQrvSchedRows m_model; // owned rows
    int m_colCount = 0;
    int m_rowCount = 0;
    int m_titleHeight = 0;
    CArray<int, int> m_x;       // column count + 1: left edges, then the right edge
    CArray<int, int> m_widths;  // widest cell of each column
    CArray<int, int> m_y;       // row count + 1: top edges, then the bottom (0)
    CArray<int, int> m_heights; // tallest cell of each row
    CQrvSchedTbl* m_table = nullptr; // not owned
};

// The text schedule that the specification server takes: "<title> SCHEDULE~~T", then per
// data row one field "<header>:   <value>" marked "~~I" and the row's further fields marked
// "~~X", a line break before each marker except after the very last field; data rows without
// a single value add nothing. Its primitives and Generate do nothing.
class CGenScheduleInTextOnly : public CQrvSchedGen {
public:
    CGenScheduleInTextOnly(CQrvSchedTbl* table, const char* name);
    ~CGenScheduleInTextOnly() override = default;

    void Generate() override {}
    void MeasureText(const char*, int& width, int& height) override { width = height = 0; }
    void DrawText(int, int, int, int, const char*) override {}
    void DrawLine(int, int, int, int) override {}

    // Appends the text schedule to out (which is not emptied first).
    void WriteText(CString& out) const;

    CString m_name; // kept for the caller; not used
};
