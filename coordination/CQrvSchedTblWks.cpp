// CQrvSchedTblWks.cpp: a worksheet presented as a schedule table (see CQrvSchedTbl.h).
#include "coordination/CQrvSchedTbl.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvPropDefn.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"

// Shows a worksheet as a grid of text. The constructor picks the columns and rows once, keeping
// definition pointers and page indices instead of copies, and GetCell follows them to the values
// on each call. The worksheet must therefore outlive this object, and its page list must keep its
// order meanwhile.
CQrvSchedTblWks::CQrvSchedTblWks(CQrvProject* project, const char* sheetID)
    : m_project(project), m_sheet(project ? project->GetSheet(sheetID) : nullptr), m_sheetID(sheetID ? sheetID : "")
{
    if (!m_sheet)
        return;
    CTypedPtrArray<CPtrArray, CQrvPropDefn*> ordered;
    m_sheet->PropDefnListGet(ordered);
    for (INT_PTR i = 0; i < ordered.GetSize(); ++i) {
        if (ordered[i]->SchedIncl)
            m_columns.Add(ordered[i]);
    }
    for (int i = 0; i < m_sheet->PageCount(); ++i) {
        if (m_sheet->PageAt(i)->DltState == QRV_PAGE_LIVE)
            m_rows.Add(i);
    }
}

CString CQrvSchedTblWks::GetCell(int column, int row)
{
    // Without a worksheet there are no columns, so this check also returns before m_sheet is used.
    if (column < 0 || column >= GetColCount() || row < 0 || row >= GetRowCount())
        return CString();
    const CQrvPropDefn* defn = m_columns[column];
    if (row == 0)
        return defn->Name;
    // Row 0 is the header, hence the shift by one. If the second of three pages is deleted, m_rows
    // holds 0 and 2, and row 2 reads page 2.
    CQrvSheetPage* page = m_sheet->PageAt(m_rows[row - 1]);
    if (!page)
        return CString();
    CQrvPropVal* value = nullptr;
    if (!page->Values.Lookup(defn->DefID, value) || !value)
        return CString();
    const CString& text = value->Value;
    if (defn->DataType == QRV_DT_BOOLEAN && !text.IsEmpty()) {
        const char first = text[0];
        if (first == 't' || first == 'T')
            return CString("Yes");
        if (first == 'f' || first == 'F')
            return CString("No");
    }
    return text;
}

CString CQrvSchedTblWks::GetSchedFile()
{
    return m_sheet ? m_sheet->SchedFile : CString();
}

void CQrvSchedTblWks::SetSchedFile(const char* path)
{
    if (m_project && m_sheet)
        m_project->SetSheetSchedFile(m_sheetID, path);
}

CString CQrvSchedTblWks::GetTitle()
{
    return m_sheet ? m_sheet->Name : CString();
}
