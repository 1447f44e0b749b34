// SchedFixtures.h: a table source of fixed texts and a schedule writer that measures from a
// table of sizes and records every primitive it is asked to draw, for the schedule tests.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "coordination/CQrvSchedGen.h"
#include "coordination/CQrvSchedTbl.h"

namespace vt::testing {

// cells[row][column]; row 0 is the header row.
class FixedTable : public CQrvSchedTbl {
public:
    FixedTable(std::string titleText, std::vector<std::vector<std::string>> rows)
        : title(std::move(titleText)), cells(std::move(rows))
    {
    }
    CString GetCell(int column, int row) override
    {
        if (row < 0 || row >= static_cast<int>(cells.size()) || column < 0 ||
            column >= static_cast<int>(cells[row].size()))
            return CString();
        return CString(cells[row][column].c_str());
    }
    int GetColCount() override { return cells.empty() ? 0 : static_cast<int>(cells[0].size()); }
    CString GetSchedFile() override { return CString(file.c_str()); }
    void SetSchedFile(const char* path) override { file = path ? path : ""; }
    int GetRowCount() override { return static_cast<int>(cells.size()); }
    CString GetTitle() override { return CString(title.c_str()); }

    std::string title;
    std::vector<std::vector<std::string>> cells;
    std::string file;
};

struct Size {
    int width;
    int height;
};

// Measures each text from `sizes` (texts not listed: 0 x 0) and records the primitives as
// "line x1,y1 x2,y2" and "text l,t,r,b <text>".
class RecordingSchedGen : public CQrvSchedGen {
public:
    RecordingSchedGen(CQrvSchedTbl* table, std::map<std::string, Size> measures) : sizes(std::move(measures))
    {
        SetTable(table);
    }
    void MeasureText(const char* text, int& width, int& height) override
    {
        auto it = sizes.find(text ? text : "");
        width = it == sizes.end() ? 0 : it->second.width;
        height = it == sizes.end() ? 0 : it->second.height;
    }
    void DrawText(int left, int top, int right, int bottom, const char* text) override
    {
        drawn.push_back("text " + std::to_string(left) + "," + std::to_string(top) + "," + std::to_string(right) +
                        "," + std::to_string(bottom) + " " + (text ? text : ""));
    }
    void DrawLine(int x1, int y1, int x2, int y2) override
    {
        drawn.push_back("line " + std::to_string(x1) + "," + std::to_string(y1) + " " + std::to_string(x2) + "," +
                        std::to_string(y2));
    }

    std::map<std::string, Size> sizes;
    std::vector<std::string> drawn;
};

// The row model as lines of "|"-joined texts.
inline std::vector<std::string> ModelLines(const CQrvSchedGen& gen)
{
    std::vector<std::string> out;
    for (INT_PTR i = 0; i < gen.GetModel().GetSize(); ++i) {
        std::string line;
        const CQrvSchedRow* row = gen.GetModel()[i];
        for (INT_PTR j = 0; j < row->GetSize(); ++j)
            line += (j ? "|" : "") + row->GetAt(j).str();
        out.push_back(line);
    }
    return out;
}

template <class A>
std::vector<int> Ints(const A& array)
{
    std::vector<int> out;
    for (INT_PTR i = 0; i < array.GetSize(); ++i)
        out.push_back(array[i]);
    return out;
}

} // namespace vt::testing
