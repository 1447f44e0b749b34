// CRGuiGridCellCtx.cpp: the record, page and edit state of a worksheet grid cell.
#include "ui/CRGuiGridCellCtx.h"

#include "ui/CRGuiGRecMgrWks.h"
#include "widgets/CRGuiGRow.h"
#include "widgets/CRGuiGrid.h"

#include "datastore/CQrvPropVal.h"
#include "datastore/CQrvSheetPage.h"

// Works out what a worksheet grid cell shows by going from the cell to its row, the grid and the
// grid's record source. It stops at the first missing link, leaving the remaining fields at their
// defaults. The page under edit is set only when the grid's parent is editing this same record;
// reads prefer that page and writes go nowhere else.
CRGuiGridCellCtx::CRGuiGridCellCtx(const CRGui* cell)
{
    auto* row = cell ? dynamic_cast<CRGuiGRow*>(cell->m_parent) : nullptr;
    if (!row || !row->m_grid)
        return;
    column = cell->m_index;
    line = row->m_index;
    source = dynamic_cast<CRGuiGRecMgrWks*>(row->m_grid->m_source);
    if (!source)
        return;
    record = source->GetTopRecord() + line;
    recordPage = source->GetPageAt(record);
    if (!recordPage)
        return;
    if (auto* host = dynamic_cast<CRGuiGridEditHost*>(row->m_grid->m_parent)) {
        if (host->GetEditedRecord() == record)
            editPage = host->GetEditedPage();
    }
}

CQrvPropVal* CRGuiGridCellCtx::GetValue(const char* defId) const
{
    CQrvSheetPage* page = editPage ? editPage : recordPage;
    return page && defId ? page->PropValGetAdd(defId, FALSE) : nullptr;
}

CQrvPropVal* CRGuiGridCellCtx::GetValueForEdit(const char* defId) const
{
    return editPage && defId ? editPage->PropValGetAdd(defId, TRUE) : nullptr;
}

BOOL CRGuiGridCellCtx::IsReadOnly(const char* defId) const
{
    // Decided before looking at the value, so a stored page is read-only whatever its values are
    // marked.
    if (!editPage)
        return TRUE;
    const CQrvPropVal* value = GetValue(defId);
    return !value || value->RdOnly;
}

BOOL QrvCellReadOnlySet(CRGui* cell, BOOL readOnly)
{
    // Both sides are reduced to TRUE or FALSE, so two different nonzero values do not count as a
    // change.
    readOnly = readOnly ? TRUE : FALSE;
    if ((cell->m_readOnly ? TRUE : FALSE) == readOnly)
        return FALSE;
    cell->SetReadOnly(readOnly);
    return TRUE;
}
