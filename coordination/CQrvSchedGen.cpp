// CQrvSchedGen.cpp: the schedule layout engine and the text schedule writer (see
// CQrvSchedGen.h).
#include "coordination/CQrvSchedGen.h"

#include "coordination/CQrvSchedTbl.h"

// Turns a table source into positions for drawing and into rows of text for writing. SetTable
// drives the work: Layout fills the counts and edge arrays, and BuildModel copies the cell texts
// into rows that this class owns. DrawGrid and DrawCells read the edge arrays, while WriteText
// needs just the row model. Cell texts are fetched from the table again when drawn, so the table
// must still hold what Layout measured.
CQrvSchedGen::~CQrvSchedGen()
{
    FreeModel();
}

void CQrvSchedGen::FreeModel()
{
    for (INT_PTR i = m_model.GetSize() - 1; i >= 0; --i)
        delete m_model[i];
    // Emptying the list after the deletes lets SetTable and the destructor both come here without
    // freeing a row twice.
    m_model.RemoveAll();
}

void CQrvSchedGen::Generate()
{
    if (!m_table)
        return;
    DrawGrid();
    DrawCells();
}

void CQrvSchedGen::SetTable(CQrvSchedTbl* table)
{
    Reset();
    m_table = table;
    // Layout has to run before BuildModel, which loops over the counts that Layout stores.
    Layout();
    BuildModel();
}

void CQrvSchedGen::Reset()
{
    m_colCount = 0;
    m_rowCount = 0;
    m_titleHeight = 0;
    m_x.RemoveAll();
    m_widths.RemoveAll();
    m_y.RemoveAll();
    m_heights.RemoveAll();
}

void CQrvSchedGen::Layout()
{
    Reset();
    if (!m_table)
        return;
    m_colCount = m_table->GetColCount();
    m_rowCount = m_table->GetRowCount();
    if (m_colCount < 0)
        m_colCount = 0;
    if (m_rowCount < 0)
        m_rowCount = 0;
    // The extra entry holds the closing edge, so column c always spans m_x[c] to m_x[c + 1]. Even
    // a table without columns gets one edge.
    m_x.SetSize(m_colCount + 1);
    m_widths.SetSize(m_colCount + 1);
    m_y.SetSize(m_rowCount + 1);
    m_heights.SetSize(m_rowCount + 1);
    for (int c = 0; c <= m_colCount; ++c)
        m_widths[c] = 0;

    m_y[m_rowCount] = 0;
    // Rows are stacked from the bottom up because y grows upwards from 0. With a header 3 high and
    // one data row 2 high, m_y becomes 5, 2, 0.
    for (int r = m_rowCount - 1; r >= 0; --r) {
        m_heights[r] = 0;
        for (int c = 0; c < m_colCount; ++c) {
            int width = 0;
            int height = 0;
            MeasureText(m_table->GetCell(c, r), width, height);
            if (width > m_widths[c])
                m_widths[c] = width;
            if (height > m_heights[r])
                m_heights[r] = height;
        }
        m_y[r] = m_y[r + 1] + m_heights[r];
    }

    // Column edges are running sums: widths 4 and 6 give 0, 4, 10.
    m_x[0] = 0;
    for (int c = 0; c < m_colCount; ++c)
        m_x[c + 1] = m_x[c] + m_widths[c];

    int width = 0;
    // The title box takes its height from a single digit, so the title's own text never changes
    // it; the measured width is dropped.
    MeasureText("1", width, m_titleHeight);
}

void CQrvSchedGen::DrawGrid()
{
    if (m_x.IsEmpty() || m_y.IsEmpty())
        return;
    const int left = m_x[0];
    const int right = m_x[m_colCount];
    const int top = m_y[0];
    const int bottom = m_y[m_rowCount];
    const int titleTop = top + m_titleHeight;
    for (int i = 0; i <= m_colCount; ++i)
        DrawLine(m_x[i], top, m_x[i], bottom);
    for (int i = 0; i <= m_rowCount; ++i)
        DrawLine(left, m_y[i], right, m_y[i]);
    // Three sides are enough for the title box, since the top edge of the header row already
    // closes it below.
    DrawLine(left, top, left, titleTop);
    DrawLine(left, titleTop, right, titleTop);
    DrawLine(right, titleTop, right, top);
}

void CQrvSchedGen::DrawCells()
{
    if (!m_table || m_x.IsEmpty() || m_y.IsEmpty())
        return;
    for (int r = 0; r < m_rowCount; ++r) {
        for (int c = 0; c < m_colCount; ++c)
            DrawText(m_x[c], m_y[r], m_x[c + 1], m_y[r + 1], m_table->GetCell(c, r));
    }
    const int left = m_x[0];
    const int right = m_x[m_colCount];
    const int top = m_y[0];
    const CString title = m_table->GetTitle();
    int width = 0;
    int height = 0;
    MeasureText(title, width, height);
    // A table 100 wide with a title of 60 leaves 20 on the left. A title of 130 gives -15, and the
    // text then starts at the left edge.
    const int spare = (right - left - width) / 2;
    DrawText(spare > 0 ? left + spare : left, top + m_titleHeight, right, top, title);
}

void CQrvSchedGen::BuildModel()
{
    FreeModel();
    if (!m_table)
        return;
    // A column takes part when some data row has a text in it. When no data row has a text in
    // any column (headings only, or pages that hold no value yet) every column takes part, so
    // that the schedule still shows its title over its headings, and its empty rows.
    CArray<int, int> kept;
    for (int c = 0; c < m_colCount; ++c) {
        for (int r = 1; r < m_rowCount; ++r) {
            if (!m_table->GetCell(c, r).IsEmpty()) {
                // Stopping at the first text found adds each column once and keeps the indices in
                // table order.
                kept.Add(c);
                break;
            }
        }
    }
    if (kept.IsEmpty()) {
        for (int c = 0; c < m_colCount; ++c)
            kept.Add(c);
    }
    auto* titleRow = new CQrvSchedRow;
    titleRow->Add(m_table->GetTitle());
    m_model.Add(titleRow);
    for (int r = 0; r < m_rowCount; ++r) {
        auto* row = new CQrvSchedRow;
        // Header and data rows go through the same kept list, so equal positions belong together:
        // with columns 0 and 2 kept, position 1 is table column 2 in every row.
        for (INT_PTR k = 0; k < kept.GetSize(); ++k)
            row->Add(m_table->GetCell(kept[k], r));
        m_model.Add(row);
    }
}

CGenScheduleInTextOnly::CGenScheduleInTextOnly(CQrvSchedTbl* table, const char* name) : m_name(name ? name : "")
{
    // During construction the virtual calls reach this class's MeasureText, so every width and
    // height here is 0 and the row model alone carries content.
    SetTable(table);
}

void CGenScheduleInTextOnly::WriteText(CString& out) const
{
    if (m_model.IsEmpty())
        return;
    out.AppendFormat("%s SCHEDULE~~T", m_model[0]->GetSize() > 0 ? m_model[0]->GetAt(0).GetString() : "");
    if (m_model.GetSize() < 2)
        return;
    // The text lists values: data rows without any (whose model keeps every column for the
    // drawn table's headings) add nothing to it.
    bool anyValue = false;
    // Data starts at index 2, after the title and header rows.
    for (INT_PTR i = 2; i < m_model.GetSize() && !anyValue; ++i)
        for (INT_PTR j = 0; j < m_model[i]->GetSize() && !anyValue; ++j)
            anyValue = !m_model[i]->GetAt(j).IsEmpty();
    if (!anyValue)
        return;
    const CQrvSchedRow* header = m_model[1];
    const INT_PTR lastRow = m_model.GetSize() - 1;
    for (INT_PTR i = 2; i <= lastRow; ++i) {
        const CQrvSchedRow* row = m_model[i];
        const INT_PTR cells = row->GetSize();
        for (INT_PTR j = 0; j < cells; ++j) {
            const char* heading = j < header->GetSize() ? header->GetAt(j).GetString() : "";
            const char* value = row->GetAt(j).GetString();
            const bool last = i == lastRow && j == cells - 1;
            // The closing field drops the line break but keeps its marker by position. Headings A
            // and B over values 1 and 2 give "A:   1", a break, then "~~IB:   2~~X"; a lone column
            // ends in "~~I".
            if (last)
                out.AppendFormat(cells == 1 ? "%s:   %s~~I" : "%s:   %s~~X", heading, value);
            else
                out.AppendFormat(j == 0 ? "%s:   %s\n~~I" : "%s:   %s\n~~X", heading, value);
        }
    }
}
