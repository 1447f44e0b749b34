// CBubbleSchedTbl.h: the keynote chart as a table source of the schedule layout engine: a heading
// row "KeyID", "Description", "Note Text", then one row per distinct keynote label of the working
// drawing's current space (its keynote id, note text and label text), in the order of the
// space; the first label of a triple wins. The title is "MyTitle", the file "MYTITLE".
#pragma once

#include <array>
#include <vector>

#include "coordination/CQrvSchedTbl.h"
#include "platform/arx/AcGePoint3d.h"

class CBubbleSchedTbl : public CQrvSchedTbl {
public:
    // Collects the rows from the working drawing.
    CBubbleSchedTbl();
    ~CBubbleSchedTbl() override = default;

    // Empty outside the table.
    CString GetCell(int column, int row) override;
    int GetColCount() override { return m_rows.empty() ? 0 : static_cast<int>(m_rows.back().size()); }
    CString GetSchedFile() override { return "MYTITLE"; }
    void SetSchedFile(const char*) override {}
    int GetRowCount() override { return static_cast<int>(m_rows.size()); }
    CString GetTitle() override { return "MyTitle"; }

private:
    std::vector<std::array<CString, 3>> m_rows;
};

// The keynote chart of the working drawing written as a table at the point.
void WriteKeynoteChart(const AcGePoint3d& at);
