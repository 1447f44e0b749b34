// CRGuiMinBottomWks.cpp: the schedule preview pane: its grid per worksheet, the column layout
// round trip, page rows leaving, and its visitor slot.
#include "ui/CRGuiMinBottomWks.h"

#include "ui/CRGuiGRecMgrWks.h"
#include "ui/CRGuiGridQrv.h"
#include "ui/CRGuiVisitorQrv.h"
#include "widgets/CRGuiRoot.h"

#include "coordination/CQrvProject.h"
#include "datastore/CQrvSheet.h"
#include "datastore/CQrvSheetPage.h"

// Shows the pages of one worksheet in a grid that is thrown away and built again whenever the
// worksheet changes. SetSheet carries the whole exchange, and PageAdded goes through it as well to
// force a rebuild. The grid, m_sheet and m_shownId change together, and the layout is stored under
// m_shownId, so the old layout has to be saved before that id is replaced.
CRGuiMinBottomWks::CRGuiMinBottomWks(CQrvProject* project, const char* caption, int barColour, int frameColour,
                                     int textColour)
    : CRGuiMinBottom(caption, barColour, frameColour, textColour), m_project(project)
{
    m_typeName = "MinBottomWks";
}

CRGuiMinBottomWks::~CRGuiMinBottomWks()
{
    SaveColumns();
}

CRGuiGridQrv* CRGuiMinBottomWks::GetGrid() const
{
    return GetCount() ? dynamic_cast<CRGuiGridQrv*>(GetChild(0)) : nullptr;
}

CRGuiGRecMgrWks* CRGuiMinBottomWks::GetRecords() const
{
    CRGuiGridQrv* grid = GetGrid();
    return grid ? static_cast<CRGuiGRecMgrWks*>(grid->m_source) : nullptr;
}

CString CRGuiMinBottomWks::GetSheetId() const
{
    return m_shownId;
}

void CRGuiMinBottomWks::SaveColumns()
{
    CRGuiGridQrv* grid = GetGrid();
    if (grid && !m_shownId.IsEmpty())
        grid->SaveColumns(m_shownId, 0);
}

void CRGuiMinBottomWks::DropFocus()
{
    if (m_root)
        m_root->ClearFocusWithin(this);
}

void CRGuiMinBottomWks::SetSheet(CQrvSheet* sheet)
{
    if (sheet == m_sheet)
        return;
    // Must run while m_shownId still names the old grid's worksheet; later, the old widths would
    // be stored under the new SheetID.
    SaveColumns();
    DropFocus();
    m_sheet = sheet;
    m_shownId = sheet ? sheet->SheetID : CString();
    RemoveAll();
    if (sheet) {
        if (CRGuiGridQrv* grid = CreateWorksheetGrid(m_project, sheet->SheetID)) {
            Add(grid);
            grid->RestoreColumns(sheet->SheetID, 0);
        }
    }
    Relayout();
    if (CRGuiGridQrv* grid = GetGrid())
        grid->Refresh(0);
    Invalidate();
}

void CRGuiMinBottomWks::RemovePageRow(int pageNumber)
{
    DropFocus();
    CRGuiGRecMgrWks* records = GetRecords();
    const int rec = records ? records->FindPage(pageNumber) : -1;
    if (rec < 0)
        return;
    // GetGrid() cannot be null here, since a record index was only found by way of the grid.
    GetGrid()->RemoveRecord(rec);
    Invalidate();
}

void CRGuiMinBottomWks::PageAdded(CQrvSheetPage* page, BOOL fromThisWindow)
{
    if (!page)
        return;
    // An empty pane accepts a page of any worksheet from its own window; from another window the
    // SheetID must equal the one shown.
    if ((m_sheet || !fromThisWindow) && page->SheetID != m_shownId)
        return;
    CQrvSheet* sheet = page->Sheet;
    if (!sheet && m_project)
        sheet = m_project->GetSheet(page->SheetID);
    // SetSheet ignores the worksheet already shown, so going through null first forces the
    // rebuild, saving the layout and then restoring it.
    SetSheet(nullptr);
    SetSheet(sheet);
}

void CRGuiMinBottomWks::Accept(CRGuiVisitor* v)
{
    QrvAccept(v, this, &CRGuiVisitorQrv::VisitMinBottomWks);
}
