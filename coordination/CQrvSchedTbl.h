// CQrvSchedTbl.h: the table source of a schedule (a title, a header row and data rows of
// text), and its worksheet implementation: the worksheet's property definitions marked for
// schedules as columns and its pages that are not deleted as rows.
#pragma once

#include "platform/mfc/CArray.h"
#include "platform/mfc/CString.h"
#include "platform/win32/types.h"

class CQrvProject;
class CQrvPropDefn;
class CQrvSheet;

class CQrvSchedTbl {
public:
    CQrvSchedTbl() = default;
    CQrvSchedTbl(const CQrvSchedTbl&) = delete;
    CQrvSchedTbl& operator=(const CQrvSchedTbl&) = delete;
    virtual ~CQrvSchedTbl() = default;

    // The text of a cell; row 0 is the header row. Empty outside the table.
    virtual CString GetCell(int column, int row) = 0;
    virtual int GetColCount() = 0;
    // The drawing file the schedule was last written to, and remembering a new one.
    virtual CString GetSchedFile() = 0;
    virtual void SetSchedFile(const char* path) = 0;
    // The number of rows, the header row included.
    virtual int GetRowCount() = 0;
    virtual CString GetTitle() = 0;
};

// One worksheet of an open project as a schedule, read once at construction: later changes
// to the worksheet are not seen. A worksheet the project cannot give makes an empty table
// (no columns, the header row only, an empty title).
class CQrvSchedTblWks : public CQrvSchedTbl {
public:
    CQrvSchedTblWks(CQrvProject* project, const char* sheetID);
    ~CQrvSchedTblWks() override = default;

    // Row 0: the definition's Name. Row r > 0: the value of the r-th kept page for the
    // definition (empty when the page has none); a boolean definition shows "Yes" for a text
    // beginning with "t" or "T" and "No" for one beginning with "f" or "F", any other text
    // unchanged.
    CString GetCell(int column, int row) override;
    int GetColCount() override { return static_cast<int>(m_columns.GetSize()); }
    // The worksheet's SchedFile.
    CString GetSchedFile() override;
    // The project stores the path as the worksheet's SchedFile and writes the worksheet.
    void SetSchedFile(const char* path) override;
    int GetRowCount() override { return static_cast<int>(m_rows.GetSize()) + 1; }
    // The worksheet's Name.
    CString GetTitle() override;

private:
    CQrvProject* m_project; // not owned
    CQrvSheet* m_sheet;     // not owned; null when the project has no such worksheet
    CString m_sheetID;
    CTypedPtrArray<CPtrArray, CQrvPropDefn*> m_columns; // not owning, by Order
    CArray<int, int> m_rows;                             // page-list indices of live pages
};
